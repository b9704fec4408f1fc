// The cancellation event and the number-range invalidation: SEFAZ's layouts,
// signed, and the component's own checks of their fields.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "platform/nfe/SchemaValidator.h"
#include "platform/nfe/XmlDocument.h"
#include "platform/nfe/XmlSigner.h"
#include "platform/nfe/tests/NfeTestSupport.h"
#include "testing/nfce/NfceBuilder.h"

using namespace nfetest;

namespace {

// The check digits 81 are right for this number; the refusal cases below spoil them.
const QString kCnpj = QStringLiteral("11222333000181");
const QString kProt = QStringLiteral("135260000012345");

// Appends one cancellation whose default values are all acceptable, so a caller can spoil a single
// field. It does not empty the list first; that is left to the caller.
void addCancellation(TACBrNFe &nfe, const QString &key, const QString &cnpj = kCnpj,
    const QString &prot = kProt, const QString &just = QStringLiteral("Cancelado pelo Cliente p Operadora"))
{
    TEventoItem &e = nfe.EventoNFe.Evento.Add();
    e.InfEvento.CNPJ = cnpj;
    e.InfEvento.chNFe = key;
    e.InfEvento.dhEvento = QDateTime(QDate(2026, 12, 21), QTime(10, 30, 0), Qt::OffsetFromUTC, -10800);
    e.InfEvento.tpEvento = teCancelamento;
    e.InfEvento.detEvento.nProt = prot;
    e.InfEvento.detEvento.xJust = just;
}

} // namespace

TEST(Cancelamento, EventIsSchemaValidAndSigned)
{
    auto nfe = component();
    const QString key = NfceBuilder().chave();
    nfe->EventoNFe.Evento.Clear();
    addCancellation(*nfe, key);
    // Builds the batch and signs its events. The argument is the batch number, found again in
    // idLote below. Evento[0].XML is read after this call because it is filled here.
    const QByteArray lote = nfe->EventoNFe.GerarXML(1);

    EXPECT_EQ(nfe->ValidarSchema(lote, nfe::SchemaValidator::arquivoEnvEventoCancelamento()), QString());
    // The event's own XML has no declaration, so ours is put in front to make it a document that
    // can be validated and verified alone.
    const QByteArray evento = QByteArray(nfe::kXmlDeclaration) + nfe->EventoNFe.Evento[0].XML;
    EXPECT_EQ(nfe->ValidarSchema(evento, nfe::SchemaValidator::arquivoEventoCancelamento()), QString());
    const CommandResult r = xmlsecVerify(evento, "infEvento");
    EXPECT_EQ(r.code, 0) << r.output.toStdString();
    EXPECT_TRUE(
        nfe::XmlSigner::verify(lote, { TestPki::shared().caCertPem, TestPki::shared().intermediateCaCertPem })
            .ok);

    const QString text = QString::fromUtf8(lote);
    // The Id is "ID", the event type 110111, the 44 digits of the key and the sequence number in
    // two digits: 2 + 6 + 44 + 2 = 54 characters.
    EXPECT_TRUE(text.contains("<infEvento Id=\"ID110111" + key + "01\">"));
    EXPECT_TRUE(text.contains("<cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ>"));
    EXPECT_TRUE(text.contains("<dhEvento>2026-12-21T10:30:00-03:00</dhEvento><tpEvento>110111</"
                              "tpEvento><nSeqEvento>1</nSeqEvento>"));
    EXPECT_TRUE(text.contains("<descEvento>Cancelamento</descEvento><nProt>" + kProt
        + "</nProt><xJust>Cancelado pelo Cliente p Operadora</xJust>"));
    EXPECT_TRUE(text.contains("<idLote>1</idLote>"));

    // A changed justification breaks the signature.
    QByteArray tampered = evento;
    // One character changes and the length stays the same. The XML is still well-formed, so it is
    // the digest that fails.
    tampered.replace("p Operadora", "p Operador!");
    EXPECT_NE(xmlsecVerify(tampered, "infEvento").code, 0);
}

TEST(Cancelamento, FieldsSefazWouldRefuseAreRefusedHere)
{
    auto nfe = component();
    const QString key = NfceBuilder().chave();
    QString badKey = key;
    // Position 43 is the check digit, the last of the 44. It becomes 1 if it was 0 and 0
    // otherwise, so it is sure to differ while the other digits stay right.
    badKey[43] = badKey.at(43) == u'0' ? u'1' : u'0';
    // Each row has one bad field among good ones, so the message can come from that field alone.
    // The short justification has 10 characters as typed and 5 once trimmed.
    const struct
    {
        const char *name;
        QString key, cnpj, prot, just, expected;
    } cases[] = {
        { "check digit", badKey, kCnpj, kProt, "Cancelado pelo Cliente", "Chave de acesso inválida" },
        { "cnpj", key, "11222333000182", kProt, "Cancelado pelo Cliente", "CNPJ: 11222333000182, inválido." },
        { "protocol", key, kCnpj, "12345", "Cancelado pelo Cliente", "Protocolo" },
        { "justification", key, kCnpj, kProt, "  curta   ", "Justificativa" },
    };
    for (const auto &c : cases) {
        // Without this the bad event of the row before would still be in the list and could raise
        // its own error first.
        nfe->EventoNFe.Evento.Clear();
        addCancellation(*nfe, c.key, c.cnpj, c.prot, c.just);
        const QString m = errorOf([&] { nfe->EventoNFe.GerarXML(1); });
        EXPECT_TRUE(m.contains(c.expected)) << c.name << ": " << m.toStdString();
    }
}

TEST(Inutilizacao, RequestIsSchemaValidAndSigned)
{
    auto nfe = component();
    // The state sets the code 35 that opens the Id's digits and fills cUF.
    nfe->Configuracoes.WebServices.UF = QStringLiteral("SP");
    const QByteArray xml
        = nfe->GerarInutilizacao(kCnpj, "Rejeitada pelo Fisco - SEFAZ", 26, 65, 8, 1523, 1530);
    EXPECT_TRUE(xml.startsWith(nfe::kXmlDeclaration));
    EXPECT_EQ(nfe->ValidarSchema(xml, nfe::SchemaValidator::arquivoInutilizacao()), QString());
    const CommandResult r = xmlsecVerify(xml, "infInut");
    EXPECT_EQ(r.code, 0) << r.output.toStdString();
    // "ID", state 35, year 26, the CNPJ, model 65, then the series padded to 3 digits (008) and
    // both numbers padded to 9 (000001523 and 000001530): 2 + 2 + 2 + 14 + 2 + 3 + 9 + 9 = 43. In
    // the elements below, the series and the numbers stand without padding.
    const QString id = "ID35261122233300018165008000001523000001530";
    EXPECT_EQ(id.size(), 43);
    EXPECT_EQ(nfe->InutNFe.ID, id);
    EXPECT_TRUE(QString::fromUtf8(xml).contains("<infInut Id=\"" + id
        + "\"><tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ><cUF>35</cUF><ano>26</ano>"
          "<CNPJ>11222333000181</CNPJ><mod>65</mod><serie>8</serie><nNFIni>1523</nNFIni><nNFFin>1530</nNFFin>"
          "<xJust>Rejeitada pelo Fisco - SEFAZ</xJust></infInut>"));
}

TEST(Inutilizacao, ComponentChecksCnpjAndJustification)
{
    auto nfe = component();
    // The same CNPJ root with the wrong check digits 00 in place of 81.
    const QString badCnpj = errorOf(
        [&] { nfe->GerarInutilizacao("11222333000100", "Rejeitada pelo Fisco - SEFAZ", 26, 65, 1, 1, 2); });
    EXPECT_TRUE(badCnpj.startsWith("CNPJ: ")) << badCnpj.toStdString();
    EXPECT_TRUE(badCnpj.endsWith(", inválido.")) << badCnpj.toStdString();
    // This text has 16 characters as typed but 9 once trimmed, so it is refused only if the blanks
    // at the ends are taken off before counting.
    EXPECT_TRUE(errorOf([&] {
        nfe->GerarInutilizacao(kCnpj, "   Rejeitada    ", 26, 65, 1, 1, 2);
    }).contains("15 caracteres"));
    // Fifteen characters after trimming are enough.
    EXPECT_NO_THROW(nfe->GerarInutilizacao(kCnpj, "  123456789012345  ", 26, 65, 1, 1, 2));
    // Blanks inside count and are sent as typed; a line break becomes a blank.
    const QByteArray spaced = nfe->GerarInutilizacao(kCnpj, " Rejeitada\n     x ", 26, 65, 1, 1, 2);
    // Trimmed, the text has 9 + 1 + 5 + 1 = 16 characters, the line break included, and so passes.
    // Had the blanks been folded into one, "Rejeitada x" would have 11 and be refused.
    EXPECT_TRUE(spaced.contains("<xJust>Rejeitada      x</xJust>")) << spaced.toStdString();
    EXPECT_EQ(nfe->ValidarSchema(spaced, nfe::SchemaValidator::arquivoInutilizacao()), QString());
    // Accents go when RetirarAcentos is on.
    nfe->Configuracoes.Geral.RetirarAcentos = true;
    // The accents are removed from the text that is sent; the caller passes it as typed.
    const QByteArray xml = nfe->GerarInutilizacao(kCnpj, "Numeração pulada por falha", 26, 65, 1, 1, 2);
    EXPECT_TRUE(xml.contains("<xJust>Numeracao pulada por falha</xJust>"));
}
