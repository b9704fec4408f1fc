// The cancellation road of one contingency file against the local SEFAZ, and
// its file routines.
#include <gtest/gtest.h>

#include <functional>

#include "foundation/ObjetoIni.h"
#include "gerenciador/ArquivosCancelamento.h"
#include "gerenciador/tests/EstradaTeste.h"
#include "platform/nfe/TextoSefaz.h"

using namespace Qt::Literals::StringLiterals;
using sefazsim::Service;
using sefazsim::Step;

namespace {

// Runs the handling of one pending cancellation file from start to finish and checks what it
// leaves behind. A test first puts the note's emission in a folder, tells the simulated SEFAZ what
// it holds or how to answer, and only then drops the cancellation file and calls trata. The result
// is judged by the returned outcome, the files left in the contingency and day folders, the log
// lines and the number of requests received. Simulator, engine and folders are shared by the steps
// of a test, so a second trata continues from what the first one left. The last group of checks
// calls the file routines directly on a temporary folder.
class Cancelamento : public EstradaTeste
{
protected:
    void SetUp() override
    {
        EstradaTeste::SetUp();
        // Punctuated here, while evento() and the event checked at SEFAZ carry the bare digits
        // 11222333000181.
        ini().Emit_Cnpj = u"11.222.333/0001-81"_s;
    }

    // The cancellation event a terminal writes for the note of `chave`.
    static QByteArray evento(const QString &chave, const QDateTime &quando = rtl::Now())
    {
        // The key goes in twice: inside the Id, as event type 110111 + key + sequence 01, and in
        // chNFe. The protocol number below is fixed and does not depend on what SEFAZ holds for
        // the note.
        const QByteArray k = chave.toLatin1();
        return R"(<?xml version="1.0" encoding="UTF-8"?><evento versao="1.00" )"
               R"(xmlns="http://www.portalfiscal.inf.br/nfe"><infEvento Id="ID110111)"
            + k + R"(01"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>)" + k
            + "</chNFe>\r\n<dhEvento>"
            + nfe::formatarDataHoraUTC(quando.toOffsetFromUtc(-3 * 3600)).toLatin1()
            + "</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento>"
              "<detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento><nProt>135260000000001</nProt>"
              "<xJust>Cancelado pelo Cliente p Operadora</xJust></detEvento></infEvento></evento>";
    }
    // Drops the note's cancellation file into the contingency folder.
    QString poeCancelamento(const NfceBuilder &b, const QString &token, const QByteArray &texto = {})
    {
        // With a 44-digit key and "_001-" in front, the token starts at position 49. That is why
        // the tests use left(49) for the note's prefix and mid(49) for token and extension.
        const QString n = nome(b, token + u".XML"_s);
        naContingencia(n, texto.isEmpty() ? evento(b.chave()) : texto);
        return n;
    }
    TDesfecho trata(const QString &nome)
    {
        // The size is read at the moment of the call, so the file must already be in the
        // contingency folder.
        const QString caminho = contingencia() + nome;
        return Etapa::TrataCancelamento(*motor, { caminho, nome, QFileInfo(caminho).size() });
    }
    // The note's emission, as the terminal signed it, in a folder.
    QByteArray emissao(const NfceBuilder &b, const QString &pasta, const QString &token)
    {
        const QByteArray doc = documento(b);
        grava(pasta + nome(b, token), doc);
        // Aged so that it does not look like a file still being written. The bytes are returned so
        // that a test can seed SEFAZ with the digest of exactly this document.
        envelhece(pasta + nome(b, token));
        return doc;
    }
    // A later tick found the event registered at SEFAZ (573) and filed the
    // pending cancellation under its own name.
    void arquivadaComoJaCancelada(const NfceBuilder &b, const QString &n)
    {
        EXPECT_FALSE(QFile::exists(contingencia() + n));
        // The comparison is exact, so it also proves that the emission's OK.Xml has left the day
        // folder.
        EXPECT_EQ(doDia(b.chave()), QStringList { n.mid(49) });
        EXPECT_EQ(mensagens(), QStringList { u"Nota já havia sido Cancelada, Contabilizado"_s });
    }
    QString eventoPasta() const { return programa() + u"XML/Cancelados/"_s; }
    QString salvarPasta() const { return programa() + u"XML/"_s; }
};

} // namespace

// All cases share one engine and one simulator; each gets its own note number, and the settings a
// case may change are put back before the next one.
TEST_F(Cancelamento, EachCancellationAndEachAnswerOfSefaz)
{
    struct Caso
    {
        const char *descricao;
        QString token;
        // Series 802 stands for the NFI case, which is filed without a request; the other cases
        // use series 1.
        int serie;
        // May be empty. It runs before the cancellation file is dropped and before requests are
        // counted.
        std::function<void(const NfceBuilder &)> prepara;
        TDesfecho desfecho;
        // A name prefixed "G:" belongs to the twin key; without a prefix it belongs to the note's
        // own key.
        QStringList noDia; // the note's files in today's folder (see daNota)
        QStringList linhas; // see linhas
        int chamadas; // requests SEFAZ received
        // Empty means that the state at SEFAZ is not checked, not that the note must be
        // uncancelled.
        QString canceladaNaSefaz = {}; // "K" or "G" when SEFAZ must hold that key as cancelled
    };
    // SEFAZ already holds this very document, so sending it again brings 204. The road then costs
    // three requests: emission, query, event.
    const auto noDiaOk = [this](const NfceBuilder &b) {
        sim().seedAuthorised(b.chave(), digestDe(emissao(b, dia(), u"OK.Xml"_s)));
    };
    // Only the file is written; a case that wants SEFAZ to know the note has to seed it as well.
    const auto naContingenciaCt = [this](const NfceBuilder &b) { emissao(b, contingencia(), u"CT.XML"_s); };
    const Caso casos[] = {
        { "accepted at the terminal, normal emission", u"OK-CAN-OK"_s, 1, {}, TDesfecho::Segue,
            { u"OK-CAN-OK.XML"_s }, { u"000 K Emissão Normal e Cancelamento Homologado, Contabilizado"_s },
            0 },
        { "accepted at the terminal, contingency emission: filed under the accepted token", u"CT-CAN-OK"_s, 1,
            {}, TDesfecho::Segue, { u"OK-CAN-OK.XML"_s },
            { u"000 K Emissão Contingência e Cancelamento Homologado, Contabilizado"_s }, 0 },
        { "pending, the twin's accepted cancellation is filed", u"CT-CAN-CT"_s, 1,
            [this](const NfceBuilder &b) {
                // The name is built by hand because nome() would use the note's own key. The
                // twin's file stays as it is, the pending one disappears, and no line is logged.
                grava(dia() + nfe::chaveGemea(b.chave()) + u"_001-OK-CAN-OK.Xml"_s, evento(b.chave()));
            },
            TDesfecho::Segue, { u"G:OK-CAN-OK.Xml"_s }, {}, 0 },
        { "pending, its own accepted cancellation is filed", u"OK-CAN-CT"_s, 1,
            [this](const NfceBuilder &b) { grava(dia() + nome(b, u"OK-CAN-OK.XML"_s), evento(b.chave())); },
            TDesfecho::Segue, { u"OK-CAN-OK.XML"_s },
            { u"000 K Emissão Contingência e Cancelamento Homologado, Contabilizado"_s }, 0 },
        { "pending, NFI series: filed, never sent", u"CT-CAN-CT"_s, 802, {}, TDesfecho::Segue,
            { u"CT-CAN-CT.XML"_s }, {}, 0 },
        { "pending, the emission is nowhere", u"CT-CAN-CT"_s, 1, {}, TDesfecho::Segue, { u"CT-CAN-CT.XML"_s },
            { u"000 K Cancelado Contingência sem Nota Homologada"_s }, 0 },
        { "pending, emission authorised in the day folder: 204, query, event accepted", u"OK-CAN-CT"_s, 1,
            noDiaOk, TDesfecho::Segue, { u"OK-CAN-OK.XML"_s },
            { u"000 K Nota foi Cancelada, Contabilizado"_s }, 3, u"K"_s },
        { "pending, emission unknown to SEFAZ: authorised, then cancelled on the same tick", u"CT-CAN-CT"_s,
            1, naContingenciaCt, TDesfecho::Segue, { u"OK-CAN-OK.XML"_s, u"OK.Xml"_s },
            { u"100 K Nota em Contingência foi Transmitida com Sucesso"_s,
                u"000 K Nota foi Cancelada, Contabilizado"_s },
            3, u"K"_s },
        { "pending, SEFAZ holds the note as cancelled: 218, then 573", u"CT-CAN-CT"_s, 1,
            [&](const NfceBuilder &b) {
                // The emission is filed as CT.XML here, not as OK.Xml as in the case before,
                // because this tick did not get it authorised.
                naContingenciaCt(b);
                sim().seedCancelled(b.chave());
            },
            TDesfecho::Segue, { u"CT-CAN-CT.XML"_s, u"CT.XML"_s },
            { u"573 K Nota já havia sido Cancelada, Contabilizado"_s }, 3, u"K"_s },
        { "573 after a stop that left the accepted event on file: that record is filed", u"OK-CAN-CT"_s, 1,
            [&](const NfceBuilder &b) {
                noDiaOk(b);
                sim().seedCancelled(b.chave());
                // The name repeats the event's Id: type 110111, key, sequence 01. The content is a
                // bare skeleton without a status. Finding it turns the 573 into "Nota foi
                // Cancelada" and the accepted token, where the case above keeps the pending token.
                grava(eventoPasta() + u"110111"_s + b.chave() + u"01-procEventoNFe.XML"_s,
                    "<procEventoNFe versao=\"1.00\"><evento/><retEvento/></procEventoNFe>");
            },
            TDesfecho::Segue, { u"OK-CAN-OK.XML"_s }, { u"573 K Nota foi Cancelada, Contabilizado"_s }, 3 },
        { "event refused as already cancelled (218)", u"OK-CAN-CT"_s, 1,
            [&](const NfceBuilder &b) {
                noDiaOk(b);
                // The refusal is queued, while the simulator itself still holds the note as
                // authorised; hence no check of the cancelled state in this case.
                sim().push(Service::RecepcaoEvento,
                    Step::refuse(218, u"Rejeicao: NF-e ja esta cancelada na base de dados da SEFAZ"_s));
            },
            TDesfecho::Segue, { u"OK-CAN-CT.XML"_s },
            { u"218 K Nota já havia sido Cancelada, Contabilizado"_s }, 3 },
        { "539: SEFAZ holds the twin, which is queried and cancelled", u"CT-CAN-CT"_s, 1,
            [&](const NfceBuilder &b) {
                naContingenciaCt(b);
                // Only the twin is known to SEFAZ, so sending the own key is answered with 539 and
                // the query and event go to the twin. The log line names G, yet both files in the
                // day folder keep the note's own key.
                sim().seedAuthorised(nfe::chaveGemea(b.chave()), u"ZGlnZXN0IGRhIFNFRkFaIG5vdGE="_s);
            },
            TDesfecho::Segue, { u"CT.XML"_s, u"OK-CAN-OK.XML"_s },
            { u"000 G Nota foi Cancelada, Contabilizado"_s }, 3, u"G"_s },
        { "204 but no protocol at SEFAZ: filed as pending", u"OK-CAN-CT"_s, 1,
            [&](const NfceBuilder &b) {
                emissao(b, dia(), u"OK.Xml"_s);
                // The note was never seeded, so the queued 204 is contradicted by the query that
                // follows. The road stops after those two requests and no event is sent.
                sim().push(Service::Autorizacao, Step::refuse(204, u"Rejeicao: Duplicidade de NF-e"_s));
            },
            TDesfecho::Segue, { u"OK-CAN-CT.XML"_s },
            { u"204 K Emissão Contingência e Cancelamento Contingência, Contabilizado"_s }, 2 },
        { "the emission is refused by SEFAZ: both filed, no event", u"CT-CAN-CT"_s, 1,
            [&](const NfceBuilder &b) {
                naContingenciaCt(b);
                // One request and no more: without an authorised emission there is nothing to
                // cancel. The line carries SEFAZ's text but status 000, not 778.
                sim().push(Service::Autorizacao, Step::refuse(778, u"Rejeicao: Informado NCM inexistente"_s));
            },
            TDesfecho::Segue, { u"CT-CAN-CT.XML"_s, u"CT.XML"_s },
            { u"000 K Rejeicao: Informado NCM inexistente"_s }, 1 },
        { "the send of the emission times out: everything waits", u"CT-CAN-CT"_s, 1,
            [&](const NfceBuilder &b) {
                naContingenciaCt(b);
                // Shorter than the 2500 delay queued below, so the wait is given up first. The day
                // folder still gets a copy of the cancellation while the original stays in
                // contingency.
                motor->ACBrNFe1.Configuracoes.WebServices.TimeOut = 800;
                sim().push(Service::Autorizacao, Step::delay(2500));
            },
            TDesfecho::EncerraVarredura, { u"CT-CAN-CT.XML"_s }, {}, 1 },
        { "the store certificate has expired: nothing was judged, everything waits", u"OK-CAN-CT"_s, 1,
            [&](const NfceBuilder &b) {
                noDiaOk(b);
                motor->ACBrNFe1.Configuracoes.Certificados.ArquivoPFX = TestPki::shared().expiredPfx;
                // The certificate already loaded must be dropped, or the new path would not be
                // read. No request reaches SEFAZ in this case.
                motor->ACBrNFe1.SSL.DescarregarCertificado();
            },
            TDesfecho::EncerraVarredura, { u"OK-CAN-CT.XML"_s, u"OK.Xml"_s }, {}, 0 },
        { "the event's schema is refused: the file waits", u"OK-CAN-CT"_s, 1,
            [&](const NfceBuilder &b) {
                noDiaOk(b);
                // The lot is refused here, not the event inside it as with 218. This ends the scan
                // and leaves both the cancellation and its emission in place.
                sim().push(Service::RecepcaoEvento, Step::refuseLot(215, u"Rejeicao: Falha no schema XML"_s));
            },
            TDesfecho::EncerraVarredura, { u"OK-CAN-CT.XML"_s, u"OK.Xml"_s }, {}, 3 },
    };
    // Incremented before use, so the first note is 101. Distinct numbers keep the keys, and so the
    // files and SEFAZ records, of the cases apart.
    int numero = 100;
    for (const Caso &c : casos) {
        recomeca();
        // Undoes what the timeout and expired-certificate cases changed; without it they would
        // spoil the cases after them.
        motor->ACBrNFe1.Configuracoes.WebServices.TimeOut = 4000;
        motor->ACBrNFe1.Configuracoes.Certificados.ArquivoPFX = TestPki::shared().storePfx;
        motor->ACBrNFe1.SSL.DescarregarCertificado();
        const NfceBuilder b = nota(++numero, c.serie);
        if (c.prepara)
            c.prepara(b);
        const QString n = poeCancelamento(b, c.token);
        // Counted as a difference, so that requests of earlier cases do not matter.
        const int antes = chamadas();

        EXPECT_EQ(trata(n), c.desfecho) << c.descricao;

        EXPECT_EQ(chamadas() - antes, c.chamadas) << c.descricao;
        // In this table the file stays only when the scan is ended. That is no general rule: a
        // refused event can return Segue and still leave the file waiting, as later tests show.
        const bool fica = c.desfecho == TDesfecho::EncerraVarredura;
        EXPECT_EQ(QFile::exists(contingencia() + n), fica) << c.descricao;
        if (!fica) {
            // Stricter than the line above: the emission must have left the contingency folder
            // too.
            EXPECT_EQ(daNota(contingencia(), b.chave()), QStringList()) << c.descricao;
        }
        // Both lists are sorted because only the set of files matters, not their order.
        QStringList noDia = c.noDia, vistos = doDia(b.chave());
        noDia.sort();
        vistos.sort();
        EXPECT_EQ(vistos, noDia) << c.descricao;
        confereLinhas(linhas(b.chave()), c.linhas, n.left(49), c.descricao);
        if (!c.canceladaNaSefaz.isEmpty()) {
            const QString k = c.canceladaNaSefaz == u"K"_s ? b.chave() : nfe::chaveGemea(b.chave());
            // Guards the access below; a missing note ends the whole test, not only this case.
            ASSERT_TRUE(sim().note(k).has_value()) << c.descricao;
            EXPECT_TRUE(sim().note(k)->cancelled) << c.descricao;
        }
    }
}

TEST_F(Cancelamento, TheAcceptedEventIsFiledAndTheComponentsFilesAreGone)
{
    const NfceBuilder b = nota(201);
    const QByteArray doc = emissao(b, dia(), u"OK.Xml"_s);
    // Differs on purpose from the 135260000000001 written in the terminal's file, so the check of
    // nProt below shows that the number sent comes from SEFAZ's answer.
    sim().seedAuthorised(b.chave(), digestDe(doc), u"135260000054321"_s);
    const QString n = poeCancelamento(b, u"OK-CAN-CT"_s);

    ASSERT_EQ(trata(n), TDesfecho::Segue);

    const QList<sefazsim::Record> eventos = sim().requests(Service::RecepcaoEvento);
    // Exactly one event, which also makes first() valid.
    ASSERT_EQ(eventos.size(), 1);
    const QByteArray ev = eventos.first().message;
    EXPECT_TRUE(ev.contains(QByteArray("<chNFe>" + b.chave().toLatin1() + "</chNFe>")));
    EXPECT_TRUE(ev.contains("<CNPJ>11222333000181</CNPJ>"));
    EXPECT_TRUE(ev.contains("<nProt>135260000054321</nProt>"));
    EXPECT_TRUE(ev.contains("<xJust>Cancelado pelo Cliente p Operadora</xJust>"));
    EXPECT_TRUE(ev.contains("<tpEvento>110111</tpEvento>"));

    const QByteArray filed = le(dia() + n.left(49) + u"OK-CAN-OK.XML"_s);
    // What is filed is the event together with SEFAZ's answer, status 135 included, and not the
    // bare evento the terminal wrote.
    EXPECT_TRUE(filed.contains("<procEventoNFe")) << filed.left(100).constData();
    EXPECT_TRUE(filed.contains("<cStat>135</cStat>"));
    // The request, the answers and the queries the component kept are gone.
    EXPECT_EQ(nomes(eventoPasta()), QStringList());
    // The listing includes folders, so the Cancelados subfolder is the one entry allowed to
    // remain.
    for (const QString &f : nomes(salvarPasta()))
        EXPECT_TRUE(f == u"Cancelados"_s) << f.toStdString();
}

TEST_F(Cancelamento, SaveFoldersWithoutTheirFinalSeparator)
{
    TConfiguracoes &c = motor->ACBrNFe1.Configuracoes;
    c.Arquivos.PathSalvar = programa() + u"XML"_s;
    c.Arquivos.PathNFe = programa() + u"XML"_s;
    // Joined without a separator, the accepted event would be looked for under a name starting
    // "Cancelados110111" in the parent folder, and would not be found or moved.
    c.Arquivos.PathEvento = programa() + u"XML/Cancelados"_s;
    const NfceBuilder b = nota(211);
    sim().seedAuthorised(b.chave(), digestDe(emissao(b, dia(), u"OK.Xml"_s)));
    const QString n = poeCancelamento(b, u"OK-CAN-CT"_s);

    ASSERT_EQ(trata(n), TDesfecho::Segue);
    EXPECT_TRUE(le(dia() + n.left(49) + u"OK-CAN-OK.XML"_s).contains("<procEventoNFe"));
    EXPECT_EQ(nomes(contingencia()), QStringList());
    EXPECT_EQ(nomes(eventoPasta()), QStringList());
    EXPECT_EQ(mensagens(), QStringList { u"Nota foi Cancelada, Contabilizado"_s });
}

TEST_F(Cancelamento, WithoutTheAcceptedEventOnFileTheCancellationWaitsAndIsFiledNextTime)
{
    // The component keeps none of its exchanges: nothing to move into the day folder.
    motor->ACBrNFe1.Configuracoes.Geral.Salvar = false;
    const NfceBuilder b = nota(221);
    sim().seedAuthorised(b.chave(), digestDe(emissao(b, dia(), u"OK.Xml"_s)));
    const QString n = poeCancelamento(b, u"OK-CAN-CT"_s);

    // Segue although the file stays: SEFAZ accepted the event, but the record to be filed does not
    // exist. Nothing is logged, so that the note is not counted before it is filed.
    ASSERT_EQ(trata(n), TDesfecho::Segue);
    EXPECT_TRUE(QFile::exists(contingencia() + n));
    EXPECT_TRUE(sim().note(b.chave())->cancelled);
    EXPECT_EQ(log(), QStringList()) << "nothing was filed";
    // Kept until the cancellation is filed: the next tick can send it again.
    EXPECT_TRUE(QFile::exists(dia() + nome(b, u"OK.Xml"_s)));

    // The event is registered by now, so the repeat is answered with 573, which is enough to file
    // the pending copy without a record.
    ASSERT_EQ(trata(n), TDesfecho::Segue);
    arquivadaComoJaCancelada(b, n);
}

TEST_F(Cancelamento, AnEventThatTimesOutIsSentAgainWithItsEmissionNextTick)
{
    const NfceBuilder b = nota(231);
    sim().seedAuthorised(b.chave(), digestDe(emissao(b, dia(), u"OK.Xml"_s)));
    const QString n = poeCancelamento(b, u"OK-CAN-CT"_s);
    motor->ACBrNFe1.Configuracoes.WebServices.TimeOut = 800;
    // Only the event is delayed. Emission and query are answered in time, which gives the three
    // requests counted below.
    sim().push(Service::RecepcaoEvento, Step::delay(2500));

    // A timeout ends the scan, unlike the missing record in the test above, which lets it go on.
    ASSERT_EQ(trata(n), TDesfecho::EncerraVarredura);
    EXPECT_TRUE(QFile::exists(contingencia() + n));
    EXPECT_TRUE(QFile::exists(dia() + nome(b, u"OK.Xml"_s))) << "the emission waits with it";
    EXPECT_EQ(log(), QStringList());
    const int primeira = chamadas();
    EXPECT_EQ(primeira, 3);

    // The answer arrived late: SEFAZ registered the event after all.
    motor->ACBrNFe1.Configuracoes.WebServices.TimeOut = 4000;
    ASSERT_EQ(trata(n), TDesfecho::Segue);
    EXPECT_EQ(chamadas() - primeira, 3) << "emission, query and event again";
    arquivadaComoJaCancelada(b, n);
}

TEST_F(Cancelamento, APermanentRefusalOfTheEventIsLoggedOnceADayAndTriedAgain)
{
    const NfceBuilder b = nota(241);
    sim().seedAuthorised(b.chave(), digestDe(emissao(b, dia(), u"OK.Xml"_s)));
    const QString n = poeCancelamento(b, u"OK-CAN-CT"_s);
    const QString recusa = u"Rejeicao: Prazo de Cancelamento Superior ao Previsto na Legislacao"_s;
    // One refusal for each call of trata below: two today and one on the next day.
    for (int i = 0; i < 3; ++i)
        sim().push(Service::RecepcaoEvento, Step::refuse(501, recusa));

    for (int tick = 0; tick < 2; ++tick)
        ASSERT_EQ(trata(n), TDesfecho::Segue);
    // Two ticks of three requests each: the refusal is not remembered, only its log line is held
    // back.
    EXPECT_EQ(chamadas(), 6);
    EXPECT_TRUE(QFile::exists(contingencia() + n));
    // The reason is cut to 60 characters. This one has 66, so the line ends in "na Legi".
    ASSERT_EQ(linhas(b.chave()), QStringList { u"501 K Cancelamento Recusado "_s + recusa.left(60) });

    // A new day logs it again.
    rtl::Clock::setFixed(rtl::Now().addDays(1));
    ASSERT_EQ(trata(n), TDesfecho::Segue);
    EXPECT_EQ(linhas(b.chave()).size(), 2);
}

TEST_F(Cancelamento, AnEmissionOfTheDayBeforeIsCancelledInItsOwnDayFolder)
{
    NfceBuilder b = nota(251);
    const QDateTime ontem = rtl::Now().addDays(-1);
    // Set before the document is written or the key is used, because the access key contains the
    // year and month of emission.
    b.emissao(ontem.toOffsetFromUtc(-3 * 3600));
    const QString diaOntem = rtl::FormatDateTime(u"yymmdd"_s, ontem);
    sim().seedAuthorised(b.chave(), digestDe(emissao(b, contingencia(), u"CT.XML"_s)));
    const QString n = poeCancelamento(b, u"CT-CAN-CT"_s);

    ASSERT_EQ(trata(n), TDesfecho::Segue);
    QStringList ontemFica = daNota(pastaDia(diaOntem), b.chave());
    ontemFica.sort();
    // SEFAZ already held the emission, so it is filed as CT.XML; one authorised on the same tick
    // would become OK.Xml.
    EXPECT_EQ(ontemFica, (QStringList { u"CT.XML"_s, u"OK-CAN-OK.XML"_s }));
    // No copy of the cancellation is left behind in the event's day.
    EXPECT_EQ(doDia(b.chave()), QStringList());
    ASSERT_EQ(log().size(), 1);
    // The log line also counts for the emission's day, although the cancellation was handled
    // today.
    EXPECT_EQ(colunas(log().first()).dia, diaOntem);
}

TEST_F(Cancelamento, AnAcceptedCancellationAlreadyFiledInTheEmissionsDayIsKept)
{
    // The note is of the day before, and so is the accepted cancellation
    // filed for it; today's pending copy does not see that folder.
    NfceBuilder b = nota(256);
    const QDateTime ontem = rtl::Now().addDays(-1);
    b.emissao(ontem.toOffsetFromUtc(-3 * 3600));
    const QString pastaOntem = pastaDia(rtl::FormatDateTime(u"yymmdd"_s, ontem));
    sim().seedAuthorised(b.chave(), digestDe(emissao(b, contingencia(), u"CT.XML"_s)));
    // A skeleton that differs from any answer of the simulator, so that an overwrite would show in
    // the comparison below.
    const QByteArray jaArquivado = "<procEventoNFe versao=\"1.00\"><evento/><retEvento/></procEventoNFe>";
    grava(pastaOntem + nome(b, u"OK-CAN-OK.XML"_s), jaArquivado);
    const QString n = poeCancelamento(b, u"CT-CAN-CT"_s);

    ASSERT_EQ(trata(n), TDesfecho::Segue);
    // The full road is taken, since an accepted cancellation is looked for in today's folder
    // before sending and this one lies in yesterday's.
    EXPECT_EQ(chamadas(), 3);
    EXPECT_EQ(nomes(contingencia()), QStringList());
    QStringList ficam = daNota(pastaOntem, b.chave());
    ficam.sort();
    EXPECT_EQ(ficam, (QStringList { u"CT.XML"_s, u"OK-CAN-OK.XML"_s }));
    // The older record wins: the newly accepted event is dropped and the filed bytes stay
    // unchanged.
    EXPECT_EQ(le(pastaOntem + nome(b, u"OK-CAN-OK.XML"_s)), jaArquivado);
    EXPECT_EQ(doDia(b.chave()), QStringList());
    EXPECT_EQ(linhas(b.chave()), QStringList { u"000 K Nota Já Cancelada, Contabilizado"_s });
}

TEST_F(Cancelamento, AFileWithoutTheNotesKeyIsSetAside)
{
    const NfceBuilder b = nota(261);
    // Both the opening and the closing tag are renamed. The file name and the Id still contain the
    // key, but neither is used in place of chNFe.
    const QString n = poeCancelamento(b, u"CT-CAN-CT"_s, evento(b.chave()).replace("chNFe", "chXXX"));
    ASSERT_EQ(trata(n), TDesfecho::Segue);
    EXPECT_EQ(nomes(contingencia()), QStringList());
    EXPECT_EQ(nomes(naoAprovados()), QStringList { n });
    ASSERT_EQ(log().size(), 1);
    const Linha l = colunas(log().first());
    // The set-aside file is logged under day 888888 with status ERR instead of a real day and
    // code.
    EXPECT_EQ(l.dia, u"888888"_s);
    EXPECT_EQ(l.status, u"ERR"_s);
    EXPECT_EQ(chamadas(), 0);
}

// Needs neither engine nor SEFAZ: the routines work on a folder, a key and a file name, and answer
// with text such as "SIM", "NAO", "OK" or a path.
TEST(ArquivosCancelamento, TidyingFindingAndRemoving)
{
    QTemporaryDir dir;
    const QString p = dir.path() + u'/';
    const QString chave = u"35261211222333000181650010000001019123456785"_s;
    const QString gemea = nfe::chaveGemea(chave);
    const auto poe = [&](const QString &nome) {
        QFile f(p + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    };
    const auto ficam = [&] { return QDir(p).entryList(QDir::Files, QDir::Name); };
    const QString nome = chave + u"_001-CT-CAN-CT.XML"_s;

    // The first accepted cancellation of the note or its twin stays; the rest go.
    for (const QString &f : QStringList { chave + u"_001-OK-CAN-CT.xml"_s, chave + u"_001-CT-CAN-CT.XML"_s,
             gemea + u"_001-OK-CAN-OK.Xml"_s, gemea + u"_001-CT-CAN-OK.Xml"_s,
             chave + u"_002-OK-CAN-OK.Xml"_s })
        poe(f);
    // Three of the five files go: both pending ones and the twin's CT-CAN-OK. The _002 file
    // survives because the name passed in carries _001.
    EXPECT_EQ(Contingencia::MontaChaveCAN(chave, p, nome), u"SIM"_s);
    QStringList restam = ficam();
    restam.sort();
    EXPECT_EQ(restam, (QStringList { gemea + u"_001-OK-CAN-OK.Xml"_s, chave + u"_002-OK-CAN-OK.Xml"_s }));
    // No accepted cancellation exists for _003, neither for the note nor for its twin. On the next
    // line the name is good, but a key of three digits is answered with "NAO" as well.
    EXPECT_EQ(Contingencia::MontaChaveCAN(chave, p, chave + u"_003-CT-CAN-CT.XML"_s), u"NAO"_s);
    EXPECT_EQ(Contingencia::MontaChaveCAN(u"123"_s, p, nome), u"NAO"_s);

    // The emission: contingency before authorised, own key before the twin's.
    EXPECT_EQ(Contingencia::DescobreChave(p, nome), u"CANCELAR"_s);
    poe(gemea + u"_001-ct.xml"_s);
    // The lower-case name is matched and returned as it is spelled on disk.
    EXPECT_EQ(Contingencia::DescobreChaveO(p, nome), p + gemea + u"_001-ct.xml"_s);
    poe(chave + u"_001-OK.Xml"_s);
    // The note's own OK now beats the twin's ct: the key is compared first and the token only
    // within the same key.
    EXPECT_EQ(Contingencia::DescobreChave(p, nome), p + chave + u"_001-OK.Xml"_s);
    poe(chave + u"_001-CT.XML"_s);
    EXPECT_EQ(Contingencia::DescobreChave(p, nome), p + chave + u"_001-CT.XML"_s);

    // Only the pending and the contingency-accepted copies of this name go.
    for (const QString &f : QStringList { chave + u"_001-OK-CAN-CT.XML"_s, chave + u"_001-ct-can-ct.xml"_s,
             chave + u"_001-CT-CAN-OK.XML"_s, chave + u"_001-OK-CAN-OK.XML"_s })
        poe(f);
    // Of the four files just written, three go, whatever the case of their names; OK-CAN-OK stays.
    EXPECT_EQ(Contingencia::MataCancelamentosCT(p, nome, QString()), u"OK"_s);
    for (const QString &f : ficam())
        EXPECT_FALSE(f.contains(u"CAN-CT"_s, Qt::CaseInsensitive) || f.endsWith(u"_001-CT-CAN-OK.XML"_s))
            << f.toStdString();
    // Needed beside the loop, which would also pass on an empty folder.
    EXPECT_TRUE(ficam().contains(chave + u"_001-OK-CAN-OK.XML"_s));
}

TEST_F(Cancelamento, AnEmissionThatCannotBeReadHoldsUpNothingAndIsLoggedOnceADay)
{
    const NfceBuilder b = nota(271);
    // The XML is cut off in the middle, so loading it fails before anything can be sent.
    grava(dia() + nome(b, u"OK.Xml"_s), "<NFe><infNFe>cortado");
    const QString n = poeCancelamento(b, u"OK-CAN-CT"_s);
    for (int tick = 0; tick < 2; ++tick)
        EXPECT_EQ(trata(n), TDesfecho::Segue) << "the scan goes on with the other documents";
    // No request in either tick, and both files stay where they are, so a repaired emission can be
    // picked up later.
    EXPECT_EQ(chamadas(), 0);
    EXPECT_TRUE(QFile::exists(contingencia() + n));
    EXPECT_TRUE(QFile::exists(dia() + nome(b, u"OK.Xml"_s)));
    const QStringList l = linhas(b.chave());
    // Two ticks, one line: the error is logged once for the day, as a permanent refusal is.
    ASSERT_EQ(l.size(), 1);
    EXPECT_TRUE(l.first().startsWith(u"ERR K Erro Load XML "_s)) << l.first().toStdString();
}
