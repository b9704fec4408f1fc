// Documents: building, signing, loading, regenerating and writing NFC-e.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>

#include "platform/nfe/Certificado.h"
#include "platform/nfe/ChaveAcesso.h"
#include "platform/nfe/SchemaValidator.h"
#include "platform/nfe/XmlDocument.h"
#include "platform/nfe/XmlSigner.h"
#include "platform/nfe/tests/NfeTestSupport.h"
#include "testing/limites/LimiteTamanhoArquivo.h"
#include "testing/nfce/NfceBuilder.h"

using namespace nfetest;

namespace {

// Gives the text between the first `open` and the first `close` after it, or an empty text when
// either is missing. `open` may be the start of a tag: "<Signature" also returns the attributes.
// "</Signature>" does not stop at "</SignatureValue>", because the closing bracket is part of the
// search.
QString between(const QByteArray &xml, const QString &open, const QString &close)
{
    const QString s = QString::fromUtf8(xml);
    const qsizetype a = s.indexOf(open);
    const qsizetype b = s.indexOf(close, a + open.size());
    return a < 0 || b < 0 ? QString() : s.mid(a + open.size(), b - a - open.size());
}

// An authorisation (cStat 100) for the given key. It declares no namespace of its own, and the
// caller passes the digest so that the protocol can speak of the document it is attached to.
QByteArray protocolo(const QString &key, const QString &digVal)
{
    return (
        "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic><chNFe>"
        + key.toLatin1()
        + "</chNFe><dhRecbto>2026-12-21T10:20:00-03:00</dhRecbto><nProt>135260000012345</nProt>" + "<digVal>"
        + digVal.toLatin1() + "</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
        + "</infProt></protNFe>");
}

// The text in UTF-16 with its byte-order mark: the same document, other bytes.
QByteArray utf16(const QByteArray &utf8)
{
    // utf16() gives the host's byte order, so the FF FE mark fits a little-endian machine. The
    // length 2 is given for the mark, and each UTF-16 unit takes two bytes.
    const QString text = QString::fromUtf8(utf8);
    return QByteArray("\xFF\xFE", 2)
        + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// googletest makes a new fixture for each test, so a test may change the component's
// configuration, clear its list or fill the directory without touching the others. `builder` stays
// at hand because it knows the key of `signedXml`. A failed assertion in SetUp keeps the test body
// from running.
class Documentos : public ::testing::Test
{
protected:
    void SetUp() override
    {
        nfe = component();
        ASSERT_TRUE(dir.isValid());
        signedXml = builder.build(*nfe);
        ASSERT_FALSE(signedXml.isEmpty());
    }

    QString file(const QString &name) const { return dir.path() + u'/' + name; }

    std::unique_ptr<TACBrNFe> nfe;
    QTemporaryDir dir;
    NfceBuilder builder;
    QByteArray signedXml;
};

} // namespace

TEST_F(Documentos, BuiltDocumentIsSchemaValidAndVerifiesWithXmlsec1)
{
    EXPECT_TRUE(signedXml.startsWith(R"(<?xml version="1.0" encoding="UTF-8"?><NFe )"));
    // ValidarSchema returns the complaint as text, so an empty text means that there was none.
    EXPECT_EQ(nfe->ValidarSchema(signedXml, nfe::SchemaValidator::arquivoNFe()), QString());
    // The second argument names the element whose Id the signature's Reference points to.
    const CommandResult r = xmlsecVerify(signedXml, "infNFe");
    EXPECT_EQ(r.code, 0) << r.output.toStdString();

    // The signature profile SEFAZ asks for, on one line, with only our certificate.
    const QString sig = between(signedXml, "<Signature", "</Signature>");
    EXPECT_FALSE(sig.contains(u'\n'));
    EXPECT_TRUE(sig.contains("REC-xml-c14n-20010315"));
    EXPECT_TRUE(sig.contains("xmldsig#rsa-sha1"));
    EXPECT_TRUE(sig.contains("xmldsig#enveloped-signature"));
    EXPECT_TRUE(sig.contains("xmldsig#sha1"));
    // One certificate means that the intermediate CA's is not sent along.
    EXPECT_EQ(sig.count("<X509Certificate>"), 1);
    EXPECT_TRUE(sig.contains("URI=\"#NFe" + builder.chave() + "\""));

    // The contingency QR code: key|2|tpAmb|day|vNF|digVal in hex|idCSC|hash.
    const QString qr = between(signedXml, "<qrCode>", "</qrCode>");
    const QString digest = between(signedXml, "<DigestValue>", "</DigestValue>");
    EXPECT_TRUE(
        qr.startsWith("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=" + builder.chave() + "|2|2|"))
        << qr.toStdString();
    // The hex is made from the base64 text of the digest, not from the bytes it stands for: a
    // SHA-1 digest is 20 bytes, 28 base64 characters and so 56 hex digits here.
    EXPECT_TRUE(qr.contains(QString::fromLatin1(digest.toLatin1().toHex().toUpper()) + "|1|"))
        << qr.toStdString();
    // The text after "?p=" is split at its last bar. The hash is the SHA-1 of all that comes
    // before that bar with the CSC appended directly, written as 40 upper-case hex digits.
    const QString p = qr.mid(qr.indexOf("?p=") + 3);
    const QString withoutHash = p.left(p.lastIndexOf(u'|'));
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(
        (withoutHash + nfe->Configuracoes.Geral.CSC).toUtf8(), QCryptographicHash::Sha1)
                                                 .toHex()
                                                 .toUpper());
    EXPECT_EQ(p.mid(p.lastIndexOf(u'|') + 1), hash);
}

TEST_F(Documentos, ValueChangedAfterSigningFailsVerification)
{
    QByteArray tampered = signedXml;
    const QString vNF = between(signedXml, "<vNF>", "</vNF>");
    tampered.replace(QByteArray("<vNF>" + vNF.toLatin1() + "</vNF>"), QByteArray("<vNF>0.01</vNF>"));
    // Without this check a replacement that found nothing would leave the document intact, and the
    // failures expected below would have another meaning.
    ASSERT_NE(tampered, signedXml);
    EXPECT_NE(xmlsecVerify(tampered, "infNFe").code, 0);
    const auto changed = nfe::XmlSigner::verify(
        tampered, { TestPki::shared().caCertPem, TestPki::shared().intermediateCaCertPem });
    EXPECT_FALSE(changed.ok);
    EXPECT_TRUE(changed.error.contains("alterado")) << changed.error.toStdString();
    // The same CAs accept the untouched document, so the refusal above comes from the changed
    // value and not from the chain.
    EXPECT_TRUE(nfe::XmlSigner::verify(
        signedXml, { TestPki::shared().caCertPem, TestPki::shared().intermediateCaCertPem })
                    .ok);
    // A signature by a certificate the CA did not issue is refused too.
    const auto untrusted = nfe::XmlSigner::verify(signedXml, { TestPki::shared().otherCaCertPem });
    // The content is intact here and just the list of CAs differs, so the error has to speak of
    // trust and not of a changed document.
    EXPECT_FALSE(untrusted.ok);
    EXPECT_TRUE(untrusted.error.contains("não confiável")) << untrusted.error.toStdString();
}

TEST_F(Documentos, ADocumentWithoutItsSignedElementIsNoCertificateFailure)
{
    QFile pfx(TestPki::shared().storePfx);
    ASSERT_TRUE(pfx.open(QIODevice::ReadOnly));
    const auto cert = nfe::Certificado::fromPkcs12(pfx.readAll(), TestPki::shared().storePassword.toUtf8());
    const QString error = nfetest::errorOf([&] {
        nfe::XmlSigner::signDocument("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"/>", "infNFe", cert);
    });
    // This check gives the two below their meaning: an empty text, from no error at all, would
    // pass both of them.
    EXPECT_TRUE(error.contains("infNFe")) << error.toStdString();
    // The roads stop the program on these two phrases, which mean a certificate problem.
    EXPECT_FALSE(error.contains("não encontrado")) << error.toStdString();
    EXPECT_FALSE(error.contains("Data de Validade do Certificado")) << error.toStdString();
}

TEST_F(Documentos, LoadThenSaveWithoutChangesKeepsTheBytes)
{
    // A document as a terminal writes it (indented, its own spacing) and ours.
    QByteArray spaced = signedXml;
    // The blank after the name keeps infNFeSupl from matching. The new white space falls between
    // NFe and infNFe, and the digest covers infNFe alone.
    spaced.replace("<infNFe ", "\n  <infNFe "); // outside the signed element: still valid
    for (const QByteArray &original : { signedXml, spaced }) {
        ASSERT_TRUE(writeFile(file("in.xml"), original));
        nfe->NotasFiscais.Clear();
        nfe->NotasFiscais.LoadFromFile(file("in.xml"));
        // Regenerating a document whose fields have not changed must not write or sign it anew; a
        // rebuilt one would lose the spacing of the second case.
        nfe->NotasFiscais.GerarNFe();
        nfe->NotasFiscais.GravarXML(file("out.xml"));
        EXPECT_EQ(readFile(file("out.xml")), original);
    }

    // Another declaration gives way to ours; the NFe element stays as signed.
    const QByteArray ours(nfe::kXmlDeclaration);
    // Everything after our declaration. This holds because signedXml begins with exactly those
    // bytes.
    const QByteArray element = signedXml.mid(ours.size());
    // The quotes, the case of the encoding and the line break differ from ours, and a line break
    // follows the element. None of this may reach the saved file.
    ASSERT_TRUE(writeFile(file("in.xml"), "<?xml version='1.0' encoding='utf-8'?>\r\n" + element + "\r\n"));
    nfe->NotasFiscais.Clear();
    nfe->NotasFiscais.LoadFromFile(file("in.xml"));
    nfe->NotasFiscais.GravarXML(file("out.xml"));
    EXPECT_EQ(readFile(file("out.xml")), ours + element);
}

TEST_F(Documentos, ADocumentThatDoesNotFitIsNotSavedCut)
{
    // Older content under the same name: the failed save must neither cut it nor replace it.
    ASSERT_TRUE(writeFile(file("out.xml"), "antigo"));
    nfe->NotasFiscais.Clear();
    nfe->NotasFiscais.LoadFromString(signedXml);
    {
        // The limit object lives for this block alone, so the files are looked at after it is
        // gone. 100 bytes are far fewer than a signed document needs.
        LimiteTamanhoArquivo limite(100); // as on a full disk
        ASSERT_TRUE(limite.ativo());
        EXPECT_THROW(nfe->NotasFiscais.GravarXML(file("out.xml")), EACBrNFeException);
    }
    EXPECT_EQ(readFile(file("out.xml")), "antigo");
    // Hidden files are counted too, so a temporary file left behind by the failed save would show
    // up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(Documentos, NFeAndNfeProcBothLoad)
{
    // Emptied first, so that Items[0] is surely the document loaded here.
    nfe->NotasFiscais.Clear();
    nfe->NotasFiscais.LoadFromString(signedXml);
    NotaFiscal &n = nfe->NotasFiscais.Items[0];
    EXPECT_EQ(n.NFe.infNFe.ID, "NFe" + builder.chave());
    EXPECT_EQ(n.NFe.Ide.tpEmis, teOffLine);
    EXPECT_EQ(n.NFe.Ide.tpAmb, taHomologacao);
    EXPECT_TRUE(n.NFe.Ide.dhCont.isValid());
    EXPECT_FALSE(n.NFe.Ide.xJust.isEmpty());
    // The offset written in the document is kept, -3 hours or -10800 seconds, and the time is not
    // turned into UTC or the machine's zone.
    EXPECT_EQ(n.NFe.Ide.dEmi.offsetFromUtc(), -3 * 3600);
    ASSERT_EQ(n.NFe.pag.size(), 1);
    EXPECT_EQ(n.NFe.pag[0].tPag, fpDinheiro);
    EXPECT_FALSE(n.Processada);

    // With a protocol attached, GravarXML writes the nfeProc, which loads back.
    const QString digest = between(signedXml, "<DigestValue>", "</DigestValue>");
    // The digest is the document's own, so the protocol belongs to exactly these signed bytes.
    n.AnexarProtocolo(protocolo(builder.chave(), digest));
    EXPECT_TRUE(n.Processada);
    n.GravarXML(file("proc.xml"));
    const QByteArray proc = readFile(file("proc.xml"));
    EXPECT_TRUE(proc.startsWith(
        R"(<?xml version="1.0" encoding="UTF-8"?><nfeProc versao="4.00" xmlns="http://www.portalfiscal.inf.br/nfe"><NFe )"));
    EXPECT_EQ(nfe->ValidarSchema(proc, "procNFe_v4.00.xsd"), QString());
    // The signature survives the wrapping because nfeProc declares the same default namespace as
    // NFe, so the canonical form of infNFe does not change.
    EXPECT_EQ(xmlsecVerify(proc, "infNFe").code, 0);

    nfe->NotasFiscais.Clear();
    nfe->NotasFiscais.LoadFromFile(file("proc.xml"));
    // Taken from the list again, since `n` referred to an item from before the Clear.
    NotaFiscal &p = nfe->NotasFiscais.Items[0];
    EXPECT_EQ(p.NFe.infNFe.ID, "NFe" + builder.chave());
    EXPECT_EQ(p.NFe.procNFe.nProt, "135260000012345");
    EXPECT_EQ(p.NFe.procNFe.cStat, 100);
    EXPECT_TRUE(p.Processada);
    // Nothing was changed after loading, so the second file has to equal the first byte for byte,
    // protocol included.
    p.GravarXML(file("proc2.xml"));
    EXPECT_EQ(readFile(file("proc2.xml")), proc);
}

TEST_F(Documentos, NormalEmissionGivesTheTwinKeyAndANewSignature)
{
    nfe->NotasFiscais.Clear();
    nfe->NotasFiscais.LoadFromString(signedXml);
    NotaFiscal &n = nfe->NotasFiscais.Items[0];
    // The ID is "NFe" followed by the 44 digits of the key, so the key starts at position 3.
    const QString oldKey = n.NFe.infNFe.ID.mid(3);
    // The time and the justification belong to contingency and are cleared together with the
    // emission type; the checks below expect neither element in the new XML.
    n.NFe.Ide.tpEmis = teNormal;
    n.NFe.Ide.dhCont = QDateTime();
    n.NFe.Ide.xJust.clear();
    nfe->NotasFiscais.GerarNFe();
    const QByteArray out = n.XML();

    const QString newKey = n.NFe.infNFe.ID.mid(3);
    EXPECT_EQ(newKey, nfe::chaveGemea(oldKey));
    // The emission type is the 35th digit of the key: state 2, year and month 4, CNPJ 14, model 2,
    // series 3 and number 9 make 34 digits before it. Changing it changes the check digit too,
    // which is why cDV is compared as well.
    EXPECT_EQ(newKey.at(34), u'1');
    EXPECT_TRUE(nfe::chaveValida(newKey));
    EXPECT_EQ(between(out, "<cDV>", "</cDV>"), newKey.right(1));
    EXPECT_FALSE(out.contains("<dhCont>"));
    EXPECT_FALSE(out.contains("<xJust>"));
    EXPECT_EQ(nfe->ValidarSchema(out, nfe::SchemaValidator::arquivoNFe()), QString());
    const CommandResult r = xmlsecVerify(out, "infNFe");
    EXPECT_EQ(r.code, 0) << r.output.toStdString();
    // The online QR code has five fields and no digest.
    const QString qr = between(out, "<qrCode>", "</qrCode>");
    EXPECT_EQ(qr.mid(qr.indexOf("?p=") + 3).count(u'|'), 4) << qr.toStdString();
    // After the key come the QR code version 2, tpAmb 2 and the CSC id 1, then the hash.
    // Contingency has eight fields, as it adds the day, the total and the digest.
    EXPECT_TRUE(qr.contains(newKey + "|2|2|1|"));
    // Back to contingency gives the first key again.
    n.NFe.Ide.tpEmis = teOffLine;
    n.NFe.Ide.dhCont = n.NFe.Ide.dEmi;
    n.NFe.Ide.xJust = QStringLiteral("Sem comunicacao com a SEFAZ");
    // Neither the date nor the numbers changed in between, so restoring the emission type is
    // enough to bring the old key back.
    n.GerarXML();
    EXPECT_EQ(n.NFe.infNFe.ID.mid(3), oldKey);
    EXPECT_EQ(nfe->ValidarSchema(n.XML(), nfe::SchemaValidator::arquivoNFe()), QString());
}

TEST_F(Documentos, ChangedDatesPaymentAndAccentsAreWrittenBack)
{
    // A builder of its own, as this test needs other items, payment and date than the fixture's
    // document.
    NfceBuilder b;
    auto items = QList<NfceBuilder::Item> { { "1", "X", "21069090", 1000, 500 },
        { "2", "AÇÚCAR MASCAVO", "17019900", 1000, 700 } };
    b.itens(items)
        .pagamentos({ { "17", 0 } })
        .emissao(QDateTime(QDate(2026, 11, 30), QTime(23, 50, 0), Qt::OffsetFromUTC, -10800));
    // Off while the original is built and on afterwards: the accents have to be in the loaded
    // document for their removal on rewriting to be seen.
    nfe->Configuracoes.Geral.RetirarAcentos = false;
    const QByteArray original = b.build(*nfe);
    EXPECT_TRUE(original.contains("AÇÚCAR MASCAVO"));
    nfe->Configuracoes.Geral.RetirarAcentos = true;

    nfe->NotasFiscais.Clear();
    nfe->NotasFiscais.LoadFromString(original);
    NotaFiscal &n = nfe->NotasFiscais.Items[0];
    EXPECT_EQ(n.NFe.pag[0].tPag, fpPagamentoInstantaneo);
    n.NFe.pag[0].tPag = fpTransfBancario;
    // SEFAZ refused the date as too old: now is 1 December, 10:00 in Brasília.
    const QDateTime now(QDate(2026, 12, 1), QTime(13, 0, 0), Qt::UTC);
    // The time is given in UTC and has to be written in the document's offset: 13:00 UTC becomes
    // 10:00-03:00.
    n.NFe.Ide.dEmi = now;
    nfe->NotasFiscais.GerarNFe();
    const QByteArray out = n.XML();
    EXPECT_TRUE(out.contains("<tPag>18</tPag>"));
    EXPECT_TRUE(out.contains("<dhEmi>2026-12-01T10:00:00-03:00</dhEmi>")) << out.toStdString();
    EXPECT_TRUE(out.contains("ACUCAR MASCAVO"));
    // The month of dhEmi is part of the key.
    EXPECT_EQ(n.NFe.infNFe.ID.mid(5, 4), "2612");
    // So are the new key and the day of the QR code.
    const QString qr = between(out, "<qrCode>", "</qrCode>");
    // The document is still in contingency, so the day follows tpAmb: 01, where the original date
    // had 30.
    EXPECT_TRUE(qr.contains("?p=" + n.NFe.infNFe.ID.mid(3) + "|2|2|01|")) << qr.toStdString();
    EXPECT_EQ(nfe->ValidarSchema(out, nfe::SchemaValidator::arquivoNFe()), QString());
    EXPECT_EQ(xmlsecVerify(out, "infNFe").code, 0);
}

TEST_F(Documentos, BadFilesAreRefusedWithAClearError)
{
    // Well-formed and in the NF-e namespace, but with another root element, which the error has to
    // name.
    const QByteArray evento
        = R"(<?xml version="1.0" encoding="UTF-8"?><procEventoNFe xmlns="http://www.portalfiscal.inf.br/nfe" versao="1.00"><evento versao="1.00"/></procEventoNFe>)";
    // `expected` is a piece of the message, not the whole of it. It is held as UTF-8 bytes and
    // decoded before the comparison because of its accents.
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *expected;
    } cases[] = {
        { "not xml", "CT;0001;12,50;dinheiro\r\n", "XML inválido" },
        { "empty", "", "vazio" },
        { "truncated", signedXml.left(signedXml.size() / 2), "XML inválido" },
        { "doctype",
            R"(<?xml version="1.0"?><!DOCTYPE NFe [<!ENTITY a "aaaa">]><NFe xmlns="http://www.portalfiscal.inf.br/nfe">&a;</NFe>)",
            "DOCTYPE" },
        { "external entity",
            R"(<?xml version="1.0"?><!DOCTYPE r [<!ENTITY x SYSTEM "file:///etc/passwd">]><r>&x;</r>)",
            "DOCTYPE" },
        // No "<!DOCTYPE" in these bytes: the parsed document itself is checked.
        { "doctype in utf-16",
            utf16(
                R"(<?xml version="1.0" encoding="UTF-16"?><!DOCTYPE r [<!ENTITY x SYSTEM "file:///etc/passwd">]><r>&x;</r>)"),
            "DOCTYPE" },
        { "event", evento, "procEventoNFe" },
        // The key names files and folders: no other text gets that far.
        { "key not 44 digits",
            QByteArray(signedXml).replace(
                QByteArray("Id=\"NFe" + builder.chave().toLatin1()), "Id=\"NFe../../x"),
            "Chave de acesso inválida" },
        { "other namespace", R"(<NFe xmlns="urn:outro"><infNFe versao="4.00"/></NFe>)", "não é uma NF-e" },
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(writeFile(file("bad.xml"), c.bytes));
        nfe->NotasFiscais.Clear();
        try {
            nfe->NotasFiscais.LoadFromFile(file("bad.xml"));
            ADD_FAILURE() << c.name << " was loaded";
        } catch (const EACBrNFeException &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.expected)))
                << c.name << ": " << e.message().toStdString();
            // The message also names the file, so that the bad one can be found among many.
            EXPECT_TRUE(e.message().contains(file("bad.xml"))) << c.name;
        }
        // A refused file must leave no half-loaded document in the list.
        EXPECT_EQ(nfe->NotasFiscais.Count(), 0) << c.name;
    }
    // A file that does not exist raises the same exception type as one with bad content, so
    // callers need one handler.
    EXPECT_THROW(nfe->NotasFiscais.LoadFromFile(file("missing.xml")), EACBrNFeException);
}

TEST_F(Documentos, AFileBeyondTheXmlLimitIsRefusedWithoutReadingItWhole)
{
    // A device that never ends stands for a file of any size: reading it whole
    // would never return.
    nfe->NotasFiscais.Clear();
    // What a device reports as its size says nothing about how much it yields, so the limit has to
    // hold on the bytes actually read.
    try {
        nfe->NotasFiscais.LoadFromFile(QStringLiteral("/dev/zero"));
        ADD_FAILURE() << "/dev/zero was loaded";
    } catch (const EACBrNFeException &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("limite de 5 MB"))) << e.message().toStdString();
    }
    EXPECT_EQ(nfe->NotasFiscais.Count(), 0);
}

TEST_F(Documentos, SchemaRefusalNamesTheElement)
{
    NfceBuilder b;
    // Five characters, fewer than the schema's minimum of 15 for xJust. Signing does not check
    // this, so the document reaches ValidarSchema signed and still wrong.
    b.justificativa("curta");
    nfe->NotasFiscais.Clear();
    nfe->NotasFiscais.LoadFromString(b.xmlSemAssinatura());
    nfe->NotasFiscais.Items[0].Assinar();
    const QString error = nfe->NotasFiscais.Items[0].ValidarSchema();
    EXPECT_TRUE(error.contains("Schema")) << error.toStdString();
    EXPECT_TRUE(error.contains("xJust")) << error.toStdString();
    // The same check in its throwing form: ValidarSchema returns the complaint, ValidarOuLevantar
    // raises it.
    EXPECT_THROW(
        nfe->ValidarOuLevantar(nfe->NotasFiscais.Items[0].XML(), "nfe_v4.00.xsd"), EACBrNFeException);

    // The document's values stay out of the text, whose words the programs
    // read as a time-out or a missing certificate.
    const QString vNF = between(signedXml, "<vNF>", "</vNF>");
    // Each row puts in a value the schema refuses: a total with three decimals, a text that begins
    // with a blank, an Id with a blank where the key belongs. `element` must be in the refusal,
    // and `word`, a piece of the bad value, must not.
    const struct
    {
        QByteArray from, to;
        const char *element, *word;
    } values[] = {
        { "<vNF>" + vNF.toLatin1() + "</vNF>", "<vNF>12007.123</vNF>", "vNF", "12007" },
        { "<infCpl>", "<infCpl> Produto não encontrado ", "infCpl", "não encontrado" },
        { "Id=\"NFe" + builder.chave().toLatin1(), "Id=\"NFe 12004", "infNFe", "12004" },
    };
    for (const auto &v : values) {
        // Each row changes a fresh copy of signedXml. The change also breaks the signature, but
        // the schema looks at the form of the document and not at its digest.
        const QString refusal = nfe->ValidarSchema(
            QByteArray(signedXml).replace(v.from, v.to), nfe::SchemaValidator::arquivoNFe());
        EXPECT_TRUE(refusal.contains("Schema") && refusal.contains(v.element)) << refusal.toStdString();
        EXPECT_FALSE(refusal.contains(QString::fromUtf8(v.word))) << refusal.toStdString();
    }

    // Without the schema file there is no local check.
    nfe->Configuracoes.Arquivos.PathSchemas = dir.path();
    EXPECT_EQ(nfe->NotasFiscais.Items[0].ValidarSchema(), QString());
}

TEST_F(Documentos, ExpiredCertificateCannotSign)
{
    const TestPki &pki = TestPki::shared();
    nfe->Configuracoes.Certificados.ArquivoPFX = pki.expiredPfx;
    // The fixture has already signed with the store's certificate. It has to be unloaded for the
    // new path to take effect on the next signature.
    nfe->SSL.DescarregarCertificado();
    nfe->NotasFiscais.Clear();
    nfe->NotasFiscais.LoadFromString(signedXml);
    // A change is needed to reach the signing: an unchanged document keeps its bytes and would not
    // be signed again.
    nfe->NotasFiscais.Items[0].NFe.Ide.tpEmis = teNormal;
    try {
        nfe->NotasFiscais.GerarNFe();
        ADD_FAILURE() << "signed with an expired certificate";
    } catch (const EACBrNFeException &e) {
        EXPECT_TRUE(e.message().contains("Data de Validade do Certificado")) << e.message().toStdString();
    }
}
