// The duplicate recovery of the transmission road against the local SEFAZ: the
// status query after 204, 150, 228 and 704, and the digest rebuild after 539.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>

#include "gerenciador/tests/EstradaTeste.h"
#include "platform/nfe/TACBrNFe.h"

using namespace Qt::Literals::StringLiterals;
using sefazsim::Service;
using sefazsim::Step;

namespace {

// The rebuild reads SEFAZ's reception time as the store's local time.
const bool kFusoDaLoja = [] {
    // Runs during static initialisation, before any test body. The C library caches the zone, so
    // tzset() has to follow the change of TZ for local times to use it.
    qputenv("TZ", "America/Sao_Paulo");
    tzset();
    return true;
}();

// Differs from the digest of the document under test. Seeding SEFAZ with this value after a 204
// leads to the rebuild; seeding digestDe(doc) leads to plain filing by the status query.
const QString kDigestSefaz = u"ZGlnZXN0IGRhIFNFRkFaIG5vdGE="_s;

// Calls TrataDocumento directly instead of ticking the timer, so a test sees the outcome returned
// for one document as well as the files, log lines and requests it left behind.
class Recuperacao : public EstradaTeste
{
protected:
    void SetUp() override
    {
        EstradaTeste::SetUp();
        ASSERT_TRUE(kFusoDaLoja);
        // Brazil has kept -03:00 all year since 2019; without the zone data
        // the local time would be UTC and the rebuilt dates wrong.
        ASSERT_EQ(QDateTime(QDate(2025, 1, 15), QTime(12, 0)).offsetFromUtc(), -3 * 3600)
            << "the tzdata package is needed for America/Sao_Paulo";
    }

    // Runs the road on the one document in the contingency folder.
    TDesfecho trata(const QString &nome)
    {
        // The file has to be in the contingency folder before this call: its size is read from
        // disk here, and a missing file would be handed over with size 0.
        const QString caminho = contingencia() + nome;
        return motor->TrataDocumento({ caminho, nome, QFileInfo(caminho).size() });
    }
};

} // namespace

// Every row takes one document through the road and checks the returned outcome, the number of
// requests, the files left and the log lines together, because several answers end with the same
// file but by different routes.
TEST_F(Recuperacao, AnswersOfTheStatusQueryAndTheDigestRebuild)
{
    struct Caso
    {
        const char *descricao;
        // Runs after the document is in the folder and before the requests are counted. It
        // receives the exact bytes written, from which some rows take the digest that SEFAZ is to
        // hold.
        std::function<void(const NfceBuilder &, const QByteArray &)> prepara;
        // In these rows Segue goes with a note the status query filed, as OK or as contingency.
        // EncerraVarredura goes with a rebuild, or with a status query that timed out or was
        // refused.
        TDesfecho desfecho;
        bool fica; // the document is still in the contingency folder
        QStringList noDia; // see doDia
        QStringList linhas; // see linhas; "<S>" stands for the name stem
        // Queries count as well as sends. A 204 settled by the status query makes 2; the 704 row
        // makes 3, two sends and the query; a 539 whose rebuild fails makes 3, the send, the
        // digest query and the status query.
        int chamadas; // requests SEFAZ received
    };
    // %1 takes the twin's key. The text names that key but gives no digVal, so the rebuild has to
    // ask SEFAZ for the digest.
    const QString duplicidade539
        = u"Rejeicao: Duplicidade de NF-e com diferenca na Chave de Acesso [chNFe:%1][nProt:1]"_s;
    const Caso casos[] = {
        { "204, SEFAZ holds the note: filed as authorised, the twin's copy goes",
            [&](const NfceBuilder &b, const QByteArray &doc) {
                // The seeded digest is that of this very document, so the note SEFAZ holds matches
                // and needs no rebuild.
                sim().seedAuthorised(b.chave(), digestDe(doc));
                grava(dia() + nfe::chaveGemea(b.chave()) + u"_001-CT.Xml"_s, "copia velha da gemea");
            },
            TDesfecho::Segue, false, { u"OK.XML"_s },
            { u"800 K Certificado *"_s, u"204 K OK, com Protocolo <S>OK.XML"_s }, 2 },
        { "150, SEFAZ does not hold it: filed as contingency",
            [&](const NfceBuilder &, const QByteArray &) {
                // The answer is scripted and no note is seeded, so the status query that follows
                // finds nothing and the document is filed as CT.XML.
                sim().push(Service::Autorizacao,
                    Step::refuseLot(150, u"Autorizado o uso da NF-e, autorizacao fora de prazo"_s));
            },
            TDesfecho::Segue, false, { u"CT.XML"_s },
            { u"800 K Certificado *"_s, u"150 K Nota não Consta na Sefaz <S>CT.XML"_s }, 2 },
        { "228, not held",
            [&](const NfceBuilder &, const QByteArray &) {
                sim().push(
                    Service::Autorizacao, Step::refuse(228, u"Rejeicao: Data de Emissao muito atrasada"_s));
            },
            TDesfecho::Segue, false, { u"CT.XML"_s },
            { u"800 K Certificado *"_s, u"228 K Nota não Consta na Sefaz <S>CT.XML"_s }, 2 },
        { "704 on both sends, not held",
            [&](const NfceBuilder &, const QByteArray &) {
                // A 704 makes the road send a second time, and each scripted answer serves one
                // request. With a single one the second send would not be refused.
                for (int i = 0; i < 2; ++i)
                    sim().push(Service::Autorizacao,
                        Step::refuse(704, u"Rejeicao: NFC-e com Data-Hora de emissao atrasada"_s));
            },
            TDesfecho::Segue, false, { u"CT.XML"_s },
            { u"800 K Certificado *"_s, u"704 K *"_s, u"704 K Nota não Consta na Sefaz <S>CT.XML"_s }, 3 },
        { "204 and the query times out: the document waits for the next tick",
            [&](const NfceBuilder &b, const QByteArray &doc) {
                sim().seedAuthorised(b.chave(), digestDe(doc));
                // The limit of 800 lies below the delay of 2500, so the query gives up before its
                // answer comes. The send itself is not delayed and still gets its 204.
                motor->ACBrNFe1.Configuracoes.WebServices.TimeOut = 800;
                sim().push(Service::ConsultaProtocolo, Step::delay(2500));
            },
            TDesfecho::EncerraVarredura, true, { u"CT.XML"_s }, { u"800 K Certificado *"_s }, 2 },
        { "204 and the query is refused: filed under its own name",
            [&](const NfceBuilder &b, const QByteArray &doc) {
                sim().seedAuthorised(b.chave(), digestDe(doc));
                // Scripting the query alone leaves the send to the seeded note, which produces the
                // 204.
                sim().push(Service::ConsultaProtocolo,
                    Step::refuse(226, u"Rejeicao: Codigo da UF do Emitente diverge da UF autorizadora"_s));
            },
            TDesfecho::EncerraVarredura, false, { u"CT.XML"_s },
            { u"800 K Certificado *"_s, u"539 K  Erro Consulta não digest Rejeicao: Codigo da UF*"_s }, 2 },
        { "204 with another digest at SEFAZ: rebuilt around it",
            [&](const NfceBuilder &b, const QByteArray &) { sim().seedAuthorised(b.chave(), kDigestSefaz); },
            TDesfecho::EncerraVarredura, false, { u"OK.Xml"_s },
            { u"800 K Certificado *"_s, u"100 K Pegamos protocolo de NFCe sem Resposta da Sefaz"_s }, 3 },
        { "539 with digVal: rebuilt around the twin's digest and protocol",
            [&](const NfceBuilder &b, const QByteArray &) {
                // Holding the twin's key instead of the document's own is what makes SEFAZ answer
                // 539 without a script.
                sim().seedAuthorised(nfe::chaveGemea(b.chave()), kDigestSefaz);
            },
            TDesfecho::EncerraVarredura, false, { u"OK.Xml"_s },
            { u"800 K Certificado *"_s, u"100 G Pegamos protocolo de NFCe sem Resposta da Sefaz"_s }, 2 },
        { "539 without digVal: the rebuild fails, the query files it as authorised",
            [&](const NfceBuilder &b, const QByteArray &) {
                // The twin is on file, so the status query after the failed rebuild finds it and
                // the note ends as OK.XML. The next row takes the same road with nothing on file
                // and ends as CT.XML.
                sim().seedAuthorised(nfe::chaveGemea(b.chave()), {});
            },
            TDesfecho::Segue, false, { u"OK.XML"_s },
            { u"800 K Certificado *"_s, u"204 G Erro Rotina Digest"_s, u"539 G OK, com Protocolo <S>OK.XML"_s,
                u"539 G Nota em Contingência Movida como OK, Stat.539"_s },
            3 },
        { "539 and SEFAZ holds neither key: filed as contingency, never said to be OK",
            [&](const NfceBuilder &b, const QByteArray &) {
                sim().push(
                    Service::Autorizacao, Step::refuse(539, duplicidade539.arg(nfe::chaveGemea(b.chave()))));
            },
            TDesfecho::Segue, false, { u"CT.XML"_s },
            { u"800 K Certificado *"_s, u"204 G Erro Rotina Digest"_s,
                u"539 G Nota não Consta na Sefaz <S>CT.XML"_s },
            3 },
        { "539, the digest query fails and the status query is refused: filed under its own name",
            [&](const NfceBuilder &b, const QByteArray &) {
                sim().push(
                    Service::Autorizacao, Step::refuse(539, duplicidade539.arg(nfe::chaveGemea(b.chave()))));
                // Order matters: the first scripted answer meets the digest query and the second
                // the status query, which is the sequence the expected log lines show.
                sim().push(Service::ConsultaProtocolo, Step::httpError(500, u"Servico paralisado"_s));
                sim().push(Service::ConsultaProtocolo,
                    Step::refuse(226, u"Rejeicao: Codigo da UF do Emitente diverge da UF autorizadora"_s));
            },
            TDesfecho::EncerraVarredura, false, { u"CT.XML"_s },
            { u"800 K Certificado *"_s, u"539 G Consulta 539 Digest *"_s, u"204 G Erro Rotina Digest"_s,
                u"539 G  Erro Consulta não digest Rejeicao: Codigo da UF*"_s },
            3 },
    };
    // Incremented before use, so the rows take notes 101, 102 and so on. A new number means a new
    // access key, and a note seeded for one row is never the duplicate of another.
    int numero = 100;
    for (const Caso &c : casos) {
        recomeca();
        // Undoes the 800 set by the time-out row, which would otherwise stay in force for the rows
        // after it.
        motor->ACBrNFe1.Configuracoes.WebServices.TimeOut = 4000;
        const NfceBuilder b = nota(++numero);
        const QByteArray doc = documento(b);
        const QString n = nome(b);
        naContingencia(n, doc);
        c.prepara(b, doc);
        // Taken after the preparation, so the difference below covers just what TrataDocumento
        // asked for.
        const int antes = chamadas();

        EXPECT_EQ(trata(n), c.desfecho) << c.descricao;

        EXPECT_EQ(chamadas() - antes, c.chamadas) << c.descricao;
        EXPECT_EQ(QFile::exists(contingencia() + n), c.fica) << c.descricao;
        EXPECT_EQ(doDia(b.chave()), c.noDia) << c.descricao;
        // The first 49 characters are the 44-digit key plus "_001-"; what follows is the token,
        // such as CT.XML. This stem replaces "<S>" in the expected lines.
        confereLinhas(linhas(b.chave()), c.linhas, n.left(49), c.descricao);
        // The status query's saved files are gone once it filed the note.
        if (c.desfecho == TDesfecho::Segue) {
            for (const QString &f : nomes(programa() + u"XML"_s))
                EXPECT_FALSE(f.endsWith(u"-sit.XML"_s, Qt::CaseInsensitive) && f.startsWith(b.chave()))
                    << c.descricao << ": " << f.toStdString();
        }
    }
}

TEST_F(Recuperacao, FiledAfter204TheDocumentCarriesSefazsProtocol)
{
    const NfceBuilder b = nota(201);
    const QByteArray doc = documento(b);
    const QString n = nome(b);
    naContingencia(n, doc);
    // A protocol number chosen here can be recognised in the filed document, which shows that the
    // protocol came from SEFAZ's record.
    sim().seedAuthorised(b.chave(), digestDe(doc), u"135250000099999"_s);
    ASSERT_EQ(trata(n), TDesfecho::Segue);
    const QByteArray filed = le(dia() + n.left(49) + u"OK.XML"_s);
    EXPECT_TRUE(filed.contains("<nfeProc")) << filed.left(120).constData();
    EXPECT_TRUE(filed.contains("<nProt>135250000099999</nProt>"));
    // The document itself is the one the terminal signed.
    EXPECT_TRUE(filed.contains(doc.mid(doc.indexOf("<NFe"))));
}

TEST_F(Recuperacao, TheRebuiltDocumentIsTheStoresRecordWithSefazsDigestAndReceptionTime)
{
    const NfceBuilder b = nota(301);
    const QString n = nome(b);
    naContingencia(n, documento(b));
    // The terminal issued the note in contingency; the twin is the key of the same note as a
    // normal emission, and the rebuilt document has to carry it.
    const QString gemea = nfe::chaveGemea(b.chave());
    sim().seedAuthorised(gemea, kDigestSefaz, u"135250000077777"_s);
    // Read from the simulator's record, so it must come after the seeding: note() is dereferenced
    // without a check.
    const QString recebido = sim().note(gemea)->dhRecbto;

    ASSERT_EQ(trata(n), TDesfecho::EncerraVarredura);

    EXPECT_EQ(nomes(contingencia()), QStringList());
    // The file keeps the stem of the document's own key although its content carries the twin's.
    // The spelling OK.Xml also tells a rebuild from the status query's OK.XML.
    const QByteArray r = le(dia() + n.left(49) + u"OK.Xml"_s);
    EXPECT_TRUE(r.startsWith(R"(<?xml version="1.0" encoding="UTF-8"?><nfeProc versao="4.00" )"
                             R"(xmlns="http://www.portalfiscal.inf.br/nfe"><NFe)"))
        << r.left(160).constData();
    EXPECT_TRUE(r.trimmed().endsWith("</protNFe></nfeProc>"));
    // The store's document is nested inside nfeProc, where a second XML declaration would make the
    // file malformed.
    EXPECT_EQ(r.count("<?xml"), 1);
    // A normal emission of the key SEFAZ holds, issued when SEFAZ received it.
    EXPECT_TRUE(r.contains(QByteArray("Id=\"NFe" + gemea.toLatin1() + '"')));
    EXPECT_TRUE(r.contains("<tpEmis>1</tpEmis>"));
    // dhCont and xJust state when and why contingency began, so they have no place in a document
    // whose tpEmis is 1.
    EXPECT_FALSE(r.contains("<dhCont>"));
    EXPECT_FALSE(r.contains("<xJust>"));
    // The strings must agree to the character, offset included, which is why the fixture insists
    // on the store's time zone.
    EXPECT_TRUE(r.contains(QByteArray("<dhEmi>" + recebido.toLatin1() + "</dhEmi>")))
        << recebido.toStdString();
    EXPECT_TRUE(r.contains(QByteArray("<DigestValue>" + kDigestSefaz.toLatin1() + "</DigestValue>")));
    EXPECT_TRUE(r.contains("<nProt>135250000077777</nProt>"));
    // SEFAZ's digest stands over a signature made for other content: the
    // file is no document whose signature verifies.
    const nfe::XmlSigner::Verification v = nfe::XmlSigner::verify(r, { TestPki::shared().caCertPem });
    EXPECT_FALSE(v.ok);
}
