// The transmission road, one tick at a time, against the local SEFAZ.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "gerenciador/tests/LojaTeste.h"
#include "platform/nfe/ChaveAcesso.h"
#include "platform/nfe/TACBrNFe.h"

using namespace Qt::Literals::StringLiterals;
using sefazsim::Service;
using sefazsim::Step;

namespace {

// Tests put documents in the contingency folder, script or seed SEFAZ, run TimerSincronize by hand
// and then read the result back from the folders, the event log and the requests received.
class Transmissao : public LojaComSefaz
{
protected:
    // The note lines of the event log.
    QList<Linha> linhas() const
    {
        QList<Linha> out;
        for (const QString &l : log())
            out << colunas(l);
        return out;
    }
    QString dia() const { return pastaDia(hoje()); }
    // The text of a document without its emission date.
    QByteArray semData(const NfceBuilder &b) { return documento(b).replace("dhEmi", "dhXmi"); }
};

} // namespace

// A single tick covers the whole road: the copy in the day folder, the send, the filing under the
// OK token and the log line.
TEST_F(Transmissao, AuthorisedOnTheFirstSend)
{
    const NfceBuilder b = nota(123);
    const QString n = poe(b);
    // The stem is the 44-digit key followed by "_001-", 49 characters in all. Replacing what comes
    // after it changes the token without touching the note's identity.
    const QString stem = n.left(49);
    // A stale contingency copy of the note's twin in the day folder.
    grava(dia() + nfe::chaveGemea(b.chave()) + u"_001-CT.Xml"_s, "antigo");

    motor->TimerSincronize();

    EXPECT_EQ(enviados(), 1);
    EXPECT_EQ(nomes(contingencia()), QStringList());
    // The exact list matters: it also proves that the twin's stale copy and the contingency copy
    // made before sending are gone.
    EXPECT_EQ(nomes(dia()), QStringList { stem + u"OK.Xml"_s });
    const QByteArray autorizado = le(dia() + stem + u"OK.Xml"_s);
    EXPECT_TRUE(autorizado.contains("<nfeProc")) << autorizado.left(200).constData();
    EXPECT_TRUE(autorizado.contains("<cStat>100</cStat>"));
    // Fatal on failure, since the first line is read next.
    ASSERT_EQ(log().size(), 1);
    const Linha l = colunas(log().first());
    EXPECT_EQ(l.dia, hoje());
    // The log pads the note number to nine digits, so 123 becomes 000000123.
    EXPECT_EQ(l.numero, u"000000123"_s);
    EXPECT_EQ(l.serie, u"001"_s);
    EXPECT_EQ(l.status, u"100"_s);
    EXPECT_EQ(l.chave, b.chave());
    EXPECT_EQ(l.mensagem, u"Nota em Contingência foi Transmitida com Sucesso"_s);
    EXPECT_EQ(motor->PublicData, hoje());
}

// The token in the file name, the series and the emission day decide where a document goes. These
// five combinations are settled without asking SEFAZ, so a send here would be an error.
TEST_F(Transmissao, EachTokenTakesItsRoad)
{
    // The third note has series 801. It carries the usual CT token, yet it is filed in the day
    // folder unsent.
    const NfceBuilder ok = nota(1), er = nota(2), nfi = nota(3, 801), semDiaOk = nota(4), semDiaCt = nota(5);
    naContingencia(nome(ok, u"OK.XML"_s), documento(ok));
    naContingencia(nome(er, u"ER.539.XML"_s), documento(er));
    naContingencia(nome(nfi), documento(nfi));
    // semData renames the dhEmi tag, so the XML still holds the date but the road cannot find the
    // day to file it under.
    naContingencia(nome(semDiaOk, u"OK.XML"_s), semData(semDiaOk));
    naContingencia(nome(semDiaCt), semData(semDiaCt));

    motor->TimerSincronize();

    EXPECT_EQ(enviados(), 0) << "nothing of these is sent";
    EXPECT_EQ(nomes(contingencia()), QStringList());
    // The names begin with access keys, so their order depends on the keys; sorting spares the
    // test from knowing it.
    QStringList noDia = { nome(ok, u"OK.XML"_s), nome(nfi), u"ContingenciaErro"_s };
    noDia.sort();
    EXPECT_EQ(nomes(dia()), noDia);
    EXPECT_EQ(nomes(dia() + u"ContingenciaErro"_s), QStringList { nome(er, u"ER.539.XML"_s) });
    // 888888 takes the place of the day, both as the folder name here and in the day column of the
    // log lines below.
    EXPECT_EQ(nomes(gravacao() + u"888888"_s), QStringList { nome(semDiaOk, u"OK.XML"_s) });
    // A contingency document without a readable day no longer waits for ever.
    EXPECT_EQ(nomes(naoAprovados()), QStringList { nome(semDiaCt) });

    QStringList vistas;
    for (const Linha &l : linhas())
        vistas << l.chave.left(0) + l.dia + u' ' + l.status + u' ' + l.numero + u' ' + l.mensagem;
    vistas.sort();
    // The two documents filed normally leave no line. The 539 comes from the file name ER.539.XML,
    // as nothing was sent that could have returned a status.
    QStringList esperadas = {
        hoje() + u" 539 000000002 Nota Não Emitida nem Contabilizada por Erro Estrutura XML"_s,
        u"888888 ERR 000000004 XML Nulo, Erro Gravação/Transmissão"_s,
        u"888888 ERR 000000005 XML Nulo, Erro Gravação/Transmissão"_s,
    };
    esperadas.sort();
    EXPECT_EQ(vistas, esperadas);
}

// Two notes wait in every case, which shows whether an answer ends the scan or lets it go on to
// the next document. The test does not assume which note is taken first.
TEST_F(Transmissao, AnswersOfSefaz)
{
    struct Caso
    {
        const char *descricao;
        // Being called once per note, a scripted case queues two answers, enough for both notes
        // when the scan goes on.
        std::function<void(const NfceBuilder &)> prepara; // for each of the two notes
        bool documentoFica; // in the contingency folder
        QStringList noDia; // tokens of the note's files in the day folder
        bool emNaoAprovados;
        // An 800 comes first in every case, before the line for SEFAZ's answer where there is one.
        // A note with no line at all is taken as untouched by the check below.
        QStringList status; // of the log lines about the note, in order
        bool varreduraSegue; // the other note is handled in the same tick
    };
    const auto responde = [this](int cStat, const QString &motivo) {
        // The inner lambda copies cStat and motivo because it runs long after responde has
        // returned; references to them would dangle.
        return [this, cStat, motivo](
                   const NfceBuilder &) { sim().push(Service::Autorizacao, Step::refuse(cStat, motivo)); };
    };
    const Caso casos[] = {
        { "already cancelled (218)", [&](const NfceBuilder &b) { sim().seedCancelled(b.chave()); }, false,
            { u"CT.XML"_s }, true, { u"800"_s, u"218"_s }, false },
        { "time-out",
            [&](const NfceBuilder &) {
                // The send gives up at 800, before the delayed answer. The document stays in
                // contingency for another try, although copies already stand in the day folder and
                // among the unapproved.
                motor->ACBrNFe1.Configuracoes.WebServices.TimeOut = 800;
                sim().push(Service::Autorizacao, Step::delay(2500));
            },
            true, { u"CT.XML"_s }, true, { u"800"_s }, false },
        { "schema refusal", responde(225, u"Rejeicao: Falha no Schema XML do lote de NFe"_s), false,
            { u"CT.XML"_s }, true, { u"800"_s, u"888"_s }, false },
        { "other refusal", responde(778, u"Rejeicao: Informado NCM inexistente"_s), false, { u"CT.XML"_s },
            true, { u"800"_s, u"778"_s }, true },
        // Handed to the recovery: SEFAZ's other digest has the document
        // rebuilt, and the scan ends; a late one is filed by the status query.
        { "duplicate (204) with another digest at SEFAZ",
            [&](const NfceBuilder &b) { sim().seedAuthorised(b.chave(), u"abc="_s); }, false, { u"OK.Xml"_s },
            true, { u"800"_s, u"100"_s }, false },
        { "duplicate with another key (539)",
            [&](const NfceBuilder &b) { sim().seedAuthorised(nfe::chaveGemea(b.chave()), u"abc="_s); }, false,
            { u"OK.Xml"_s }, true, { u"800"_s }, false },
        { "late (228), unknown to SEFAZ", responde(228, u"Rejeicao: Data de Emissao muito atrasada"_s), false,
            { u"CT.XML"_s }, true, { u"800"_s, u"228"_s }, true },
    };
    int numero = 100;
    for (const Caso &c : casos) {
        // The folders and the log are emptied so that the files and statuses gathered below belong
        // to this case alone.
        QDir(gravacao()).removeRecursively();
        QDir().mkpath(contingencia());
        QFile::remove(programa() + u"Log_Gerenciador.Log"_s);
        // When the scan ends at the first note, the answer queued for the second is left over.
        // Without this it would meet the first send of the next case.
        sim().clearScript();
        // Braced initialisers are evaluated left to right, so the first case takes notes 101 and
        // 102 in that order.
        const NfceBuilder notas[] = { nota(++numero), nota(++numero) };
        for (const NfceBuilder &b : notas) {
            poe(b);
            c.prepara(b);
        }
        const int antes = enviados();
        motor->TimerSincronize();
        // Restored straight after the tick, so the short limit of the time-out case does not reach
        // the following ones.
        motor->ACBrNFe1.Configuracoes.WebServices.TimeOut = 4000;

        // Whichever note the listing gives first meets the answer; the other
        // one meets it too when the scan goes on, and is untouched otherwise.
        EXPECT_EQ(enviados() - antes, c.varreduraSegue ? 2 : 1) << c.descricao;
        int tocadas = 0;
        for (const NfceBuilder &b : notas) {
            const QString n = nome(b);
            QStringList tokens;
            for (const QString &f : nomes(dia()))
                if (f.startsWith(b.chave()))
                    tokens << f.mid(49);
            QStringList status;
            for (const Linha &l : linhas())
                if (l.chave == b.chave())
                    status << l.status;
            // An untouched note must still be waiting and must have no copy in the day folder: the
            // scan has to stop before preparing the next document, not merely before sending it.
            if (status.isEmpty()) {
                EXPECT_TRUE(QFile::exists(contingencia() + n)) << c.descricao;
                EXPECT_EQ(tokens, QStringList()) << c.descricao;
                continue;
            }
            ++tocadas;
            EXPECT_EQ(QFile::exists(contingencia() + n), c.documentoFica) << c.descricao;
            EXPECT_EQ(tokens, c.noDia) << c.descricao;
            EXPECT_EQ(QFile::exists(naoAprovados() + n), c.emNaoAprovados) << c.descricao;
            EXPECT_EQ(status, c.status) << c.descricao;
        }
        // Guards the loop above: if neither note had been logged, both would pass as untouched and
        // the expectations of the case would never be checked.
        EXPECT_EQ(tocadas, c.varreduraSegue ? 2 : 1) << c.descricao;
    }
}

// A note SEFAZ already holds as cancelled leaves the contingency folder only
// when the day folder keeps it: the copy made before sending could not be
// written there (a folder stands under its name).
TEST_F(Transmissao, CancelledNoteLeavesOnlyWhenTheDayFolderKeepsIt)
{
    // The two cases differ in one thing, whether the obstacle is still there when the answer
    // arrives, and so they show that the road tries the copy again before giving up the original.
    struct Caso
    {
        const char *descricao;
        bool desobstruidaDuranteOEnvio; // the obstacle is gone by the time SEFAZ answers
        bool ficaNaContingencia;
    };
    const Caso casos[] = {
        { "the day folder still cannot take it", false, true },
        { "the day folder can take it by the answer", true, false },
    };
    int numero = 200;
    for (const Caso &c : casos) {
        QDir(gravacao()).removeRecursively();
        QDir().mkpath(contingencia());
        QFile::remove(programa() + u"Log_Gerenciador.Log"_s);
        const NfceBuilder b = nota(++numero);
        const QString n = poe(b);
        const QByteArray original = le(contingencia() + n);
        // A directory with the file's exact name makes the copy fail without relying on
        // permissions, which a privileged user would bypass.
        ASSERT_TRUE(QDir().mkpath(dia() + n));
        sim().seedCancelled(b.chave());
        // Called while SEFAZ is receiving the request, which is after the first copy failed and
        // before the road acts on the answer.
        aoReceber = [&](const sefazsim::Record &r) {
            if (c.desobstruidaDuranteOEnvio && r.service == Service::Autorizacao)
                QDir(dia() + n).removeRecursively();
        };

        motor->TimerSincronize();
        // The hook holds references to this iteration's variables, so it must not outlive them.
        aoReceber = nullptr;

        // The count runs on through both cases: numero is 201 and then 202, giving 1 and 2, so
        // each note was sent exactly once.
        ASSERT_EQ(enviados(), numero - 200) << c.descricao;
        QStringList status;
        for (const Linha &l : linhas())
            if (l.chave == b.chave())
                status << l.status;
        EXPECT_EQ(status, (QStringList { u"800"_s, u"218"_s })) << c.descricao;
        EXPECT_EQ(QFile::exists(contingencia() + n), c.ficaNaContingencia) << c.descricao;
        // Wherever the note ends up, the bytes must be those the terminal wrote; a truncated or
        // empty copy would not justify removing the original.
        const QString guardada = c.ficaNaContingencia ? contingencia() + n : dia() + n;
        EXPECT_TRUE(le(guardada) == original) << c.descricao;
    }
}

// A send that fails before SEFAZ says anything (here the store certificate's
// password is wrong) has no status of SEFAZ's: its lines keep the event log's
// columns, and the note is filed as the refusals are.
TEST_F(Transmissao, SendFailingBeforeAnyAnswerKeepsTheLogColumns)
{
    const NfceBuilder b = nota(250);
    const QString n = poe(b);
    // A separate engine takes the wrong password, leaving the fixture's own configuration as it
    // was.
    TMotorGerenciador m;
    m.Pausa = [](int) {};
    // The whole configuration is copied first and the password changed afterwards; the other way
    // round the copy would overwrite it.
    m.ACBrNFe1.Configuracoes = motor->ACBrNFe1.Configuracoes;
    m.ACBrNFe1.Configuracoes.Certificados.Senha = u"outra senha"_s;

    m.TimerSincronize();

    EXPECT_EQ(enviados(), 0);
    EXPECT_FALSE(QFile::exists(contingencia() + n));
    EXPECT_EQ(nomes(dia()), QStringList { n });
    EXPECT_EQ(nomes(naoAprovados()), QStringList { n });
    const QList<Linha> l = linhas();
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].status, u"800"_s);
    EXPECT_EQ(l[0].mensagem, u"Certificado Senha do Certificado Digital incorreta"_s);
    // With no answer there is no cStat, and 000 fills the three-character column so that the key
    // and the message can still be read from their places.
    EXPECT_EQ(l[1].status, u"000"_s);
    EXPECT_EQ(l[1].chave, b.chave());
    EXPECT_EQ(l[1].mensagem, u"Senha do Certificado Digital incorreta"_s);
}

// After a 704 the road sets the emission date to now and sends once more. What the new document
// keeps depends on how it was issued, hence one case for each tpEmis.
TEST_F(Transmissao, LateEmissionDateIsRenewedAndSentAgain)
{
    struct Caso
    {
        const char *descricao;
        int tpEmis;
        bool mantemContingencia;
    };
    const Caso casos[] = { { "issued in contingency", 9, true }, { "issued normally", 1, false } };
    int numero = 300;
    for (const Caso &c : casos) {
        QDir(gravacao()).removeRecursively();
        QDir().mkpath(contingencia());
        NfceBuilder b = nota(++numero);
        // Two days back, so that the old date can be told from the renewed one and the day folder
        // from today's.
        b.tipoEmissao(c.tpEmis).emissao(
            QDateTime(rtl::Date().addDays(-2), QTime(9, 0), Qt::OffsetFromUTC, -3 * 3600));
        const QString n = poe(b);
        // One refusal is queued, so the second send meets SEFAZ's normal handling and is
        // authorised.
        sim().push(
            Service::Autorizacao, Step::refuse(704, u"Rejeicao: NFC-e com Data-Hora de emissao atrasada"_s));
        motor->TimerSincronize();

        ASSERT_EQ(enviados() % 2, 0) << c.descricao << ": the refused send and the new one";
        // The last request is the renewed document; the one before it still carried the old date.
        const QByteArray reenvio = sim().requests(Service::Autorizacao).last().message;
        // The dates are now's (written in the offset the document states).
        const QByteArray agora = nfe::formatarDataHoraUTC(rtl::Now().toOffsetFromUtc(-3 * 3600)).toLatin1();
        // An exact match needs rtl::Now() to give the same time here as it did during the tick.
        EXPECT_TRUE(reenvio.contains(QByteArray("<dhEmi>" + agora + "</dhEmi>"))) << c.descricao;
        // The contingency date and reason must survive the renewal for tpEmis 9, and must not be
        // added to a note issued normally.
        EXPECT_EQ(reenvio.contains("<dhCont>"), c.mantemContingencia) << c.descricao;
        EXPECT_EQ(reenvio.contains("<xJust>"), c.mantemContingencia) << c.descricao;
        // The environment stays the configured one (homologation), never production.
        EXPECT_TRUE(reenvio.contains("<tpAmb>2</tpAmb>")) << c.descricao;
        EXPECT_FALSE(reenvio.contains("<tpAmb>1</tpAmb>")) << c.descricao;
        // Filed as authorised under the day the document carried.
        EXPECT_FALSE(QFile::exists(contingencia() + n)) << c.descricao;
        const QString diaDoc
            = rtl::FormatDateTime(u"yymmdd"_s, QDateTime(rtl::Date().addDays(-2), QTime(9, 0)));
        EXPECT_EQ(nomes(pastaDia(diaDoc)), QStringList { n.left(49) + u"OK.Xml"_s }) << c.descricao;
    }
}

// Both parts share one day folder and one request counter, so the second part's count of 1 also
// confirms that the first sent nothing.
TEST_F(Transmissao, WhatTheDayFolderAlreadyHolds)
{
    // Authorised there already: the contingency copy goes, nothing is sent.
    const NfceBuilder a = nota(401);
    const QString na = poe(a);
    // The authorised file bears the twin's key, not the document's, and still counts as the same
    // note.
    grava(dia() + nfe::chaveGemea(a.chave()) + u"_001-OK.Xml"_s, "autorizada pelo terminal");
    motor->TimerSincronize();
    EXPECT_EQ(enviados(), 0);
    EXPECT_FALSE(QFile::exists(contingencia() + na));
    EXPECT_EQ(log(), QStringList());

    // An older contingency copy: replaced by a fresh one, then sent and authorised.
    const NfceBuilder b = nota(402);
    const QString nb = poe(b);
    grava(dia() + nb.left(49) + u"CT.XML"_s, "copia velha");
    motor->TimerSincronize();
    EXPECT_EQ(enviados(), 1);
    // Filtered by key because the twin's authorised file from the first part is still in this
    // folder.
    QStringList deB;
    for (const QString &f : nomes(dia()))
        if (f.startsWith(b.chave()))
            deB << f;
    EXPECT_EQ(deB, QStringList { nb.left(49) + u"OK.Xml"_s });
}

// A certificate that cannot be used would fail for every document, so the road reports it, stops
// the timer and asks for the program to end instead of parking the notes one after another.
TEST_F(Transmissao, StoreCertificateFailureStopsTheProgram)
{
    const TestPki &pki = TestPki::shared();
    struct Caso
    {
        const char *descricao;
        QString arquivo;
        QString serie;
        QString fragmento;
    };
    // The first case pairs a valid file with a serial number it does not contain; the second uses
    // an expired certificate and asks for no serial.
    const Caso casos[] = {
        { "not found", pki.storePfx, u"0BADC0DE"_s, u"não encontrado"_s },
        { "expired", pki.expiredPfx, QString(), u"Data de Validade do Certificado"_s },
    };
    int numero = 500;
    for (const Caso &c : casos) {
        QDir(gravacao()).removeRecursively();
        QDir().mkpath(contingencia());
        dialogos.clear();
        // Each case gets its own engine, since the failure leaves the previous one with its timer
        // stopped.
        auto m = std::make_unique<TMotorGerenciador>();
        m->Pausa = [](int) {};
        m->ACBrNFe1.Configuracoes = motor->ACBrNFe1.Configuracoes;
        const NfceBuilder b1 = nota(++numero), b2 = nota(++numero);
        const QString n1 = poe(b1), n2 = poe(b2);
        m->ACBrNFe1.Configuracoes.Certificados.ArquivoPFX = c.arquivo;
        m->ACBrNFe1.Configuracoes.Certificados.NumeroSerie = c.serie;
        QSignalSpy encerrar(m.get(), &TMotorGerenciador::Encerrar);
        // Started so that finding it inactive later proves the failure stopped it; a timer never
        // started would pass as well.
        m->Timer1.start();
        m->TimerSincronize();

        // Fatal on failure because both dialogs are indexed next: first the cause, then the advice
        // to the operator.
        ASSERT_EQ(dialogos.shown.size(), 2) << c.descricao;
        EXPECT_TRUE(dialogos.shown[0].text.contains(c.fragmento)) << qPrintable(dialogos.shown[0].text);
        EXPECT_EQ(dialogos.shown[0].caption, u"Gerenciador NFCe"_s);
        EXPECT_EQ(dialogos.shown[1].text, u"Revalide o Certificado ou comunique Manutenção"_s);
        EXPECT_EQ(dialogos.shown[1].caption, u"ERRO CERTIFICADO"_s);
        EXPECT_EQ(encerrar.count(), 1) << c.descricao;
        EXPECT_FALSE(m->Timer1.isActive()) << c.descricao;
        // Both documents are still waiting; the one in hand is parked as well.
        EXPECT_TRUE(QFile::exists(contingencia() + n1) && QFile::exists(contingencia() + n2)) << c.descricao;
        // One of the two, whichever the scan took first. A count of 2 would mean that it went on
        // after the failure.
        EXPECT_EQ(nomes(naoAprovados()).size(), 1) << c.descricao;
        ASSERT_FALSE(log().isEmpty());
        const Linha l = colunas(log().last());
        EXPECT_EQ(l.status, u"800"_s);
        EXPECT_TRUE(l.mensagem.startsWith(u"Certificado "_s)) << qPrintable(l.mensagem);
        EXPECT_EQ(enviados(), 0) << "nothing reached SEFAZ";
        QFile::remove(programa() + u"Log_Gerenciador.Log"_s);
    }
}

TEST_F(Transmissao, UnreadableDocumentIsParkedWithAStatusThatIsNoSuccess)
{
    const NfceBuilder b = nota(601);
    const QString n = nome(b);
    // The emission day can be read, so the document has a day folder, but the closing NFe tag is
    // missing and loading fails.
    naContingencia(n,
        "<NFe><infNFe><ide><dhEmi>" + rtl::FormatDateTime(u"yyyy-mm-dd"_s, rtl::Now()).toLatin1()
            + "T10:00:00-03:00</dhEmi></ide></infNFe>");
    motor->TimerSincronize();
    EXPECT_EQ(enviados(), 0);
    EXPECT_EQ(nomes(contingencia()), QStringList());
    // The day folder receives it under the spelling CT.Xml, while the copy among the unapproved
    // keeps the name it came with.
    EXPECT_EQ(nomes(dia()), QStringList { n.left(49) + u"CT.Xml"_s });
    EXPECT_EQ(nomes(naoAprovados()), QStringList { n });
    ASSERT_EQ(log().size(), 1);
    const Linha l = colunas(log().first());
    EXPECT_EQ(l.dia, hoje());
    EXPECT_EQ(l.status, u"ERR"_s);
    EXPECT_EQ(l.chave, b.chave());
    EXPECT_TRUE(l.mensagem.startsWith(u"Erro Load XML "_s)) << qPrintable(l.mensagem);
    // "Erro Load XML " is 14 characters long, so at most 60 of the loader's message follow it.
    EXPECT_LE(l.mensagem.size(), 14 + 60);
}

TEST_F(Transmissao, InstantPaymentGoesAsABankTransfer)
{
    NfceBuilder b = nota(701);
    // The document is issued with payment code 17, and the request must show 18 in its place, so
    // the change happens on the road and not at the terminal.
    b.pagamentos({ { u"17"_s, 0 } });
    const QString n = poe(b);
    motor->TimerSincronize();
    ASSERT_EQ(enviados(), 1);
    const QByteArray enviado = sim().requests(Service::Autorizacao).first().message;
    EXPECT_TRUE(enviado.contains("<tPag>18</tPag>")) << enviado.constData();
    EXPECT_FALSE(enviado.contains("<tPag>17</tPag>"));
    EXPECT_TRUE(QFile::exists(dia() + n.left(49) + u"OK.Xml"_s));
}

TEST_F(Transmissao, DocumentsWithoutADayNoLongerStarveTheOthers)
{
    // Forty documents that can never be filed by day stand beside one good note, which must get
    // its turn within two ticks.
    for (int i = 0; i < 40; ++i) {
        const NfceBuilder b = nota(800 + i);
        naContingencia(nome(b), semData(b));
    }
    const NfceBuilder bom = nota(900);
    const QString n = poe(bom);
    motor->TimerSincronize();
    motor->TimerSincronize();
    EXPECT_EQ(nomes(contingencia()), QStringList());
    EXPECT_TRUE(QFile::exists(dia() + n.left(49) + u"OK.Xml"_s));
    EXPECT_EQ(nomes(naoAprovados()).size(), 40);
    // The second tick must find none of the forty left to handle; had they stayed in the folder,
    // there would be more than forty lines.
    int linhasErr = 0;
    for (const Linha &l : linhas())
        linhasErr += l.status == u"ERR"_s ? 1 : 0;
    EXPECT_EQ(linhasErr, 40) << "each logged once";
}
