// The real Gerenciador executable, in a temporary program folder, against the
// simulator's executable.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QRandomGenerator>

#include "gerenciador/tests/ProgramaTeste.h"
#include "platform/rtl/DateTime.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class Programa : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(sefaz.inicia()) << sefaz.saida().constData();
        QDir().mkpath(contingencia());
    }

    QString raiz() const { return m_dir.path() + u'/'; }
    QString gravacao() const { return raiz() + u"servidor/gravacao/"_s; }
    QString leitura() const { return raiz() + u"servidor/leitura/"_s; }
    QString contingencia() const { return gravacao() + u"Contingencia/"_s; }
    QString dia() const { return gravacao() + rtl::FormatDateTime(u"yymmdd"_s, rtl::Now()) + u'/'; }
    std::unique_ptr<ProgramaGerenciador> programa(bool comCertificado = true)
    {
        return std::make_unique<ProgramaGerenciador>(
            raiz() + u"programa"_s, gravacao(), leitura(), sefaz.url(), comCertificado);
    }
    void poe(const QString &nome, const QByteArray &bytes)
    {
        ProgramaGerenciador::grava(contingencia() + nome, bytes);
    }
    static QStringList nomes(const QString &pasta)
    {
        return QDir(pasta).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    static QStringList mensagens(const QStringList &linhas)
    {
        QStringList out;
        for (const QString &l : linhas)
            out << l.mid(83);
        return out;
    }

    SefazSimExe sefaz;
    Terminal terminal;

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(Programa, FilesTheContingencyFolderAndEndsOnSigterm)
{
    NfceBuilder a, b, nfi, ok, er, semDia;
    a.numero(11).itens(3);
    b.numero(12).itens(2);
    nfi.serie(801).numero(13).itens(1);
    ok.numero(14).itens(1);
    er.numero(15).itens(1);
    semDia.numero(16).itens(1);
    poe(Terminal::nome(a), terminal.documento(a));
    poe(Terminal::nome(b), terminal.documento(b));
    poe(Terminal::nome(nfi), terminal.documento(nfi));
    poe(Terminal::nome(ok, u"OK.XML"_s), terminal.documento(ok));
    poe(Terminal::nome(er, u"ER.539.XML"_s), terminal.documento(er));
    poe(Terminal::nome(semDia), terminal.documento(semDia).replace("dhEmi", "dhXmi"));

    auto p = programa();
    p->inicia();
    const auto sucessos
        = [&] { return mensagens(p->log()).count(u"Nota em Contingência foi Transmitida com Sucesso"_s); };
    ASSERT_TRUE(espera([&] { return nomes(contingencia()).isEmpty() && sucessos() == 2; }))
        << nomes(contingencia()).join(u' ').toStdString() << p->erros().constData();
    EXPECT_EQ(p->processo().state(), QProcess::Running);
    EXPECT_EQ(p->encerra(SIGTERM), 0) << p->erros().constData();

    QStringList esperado
        = { Terminal::nome(a).left(49) + u"OK.Xml"_s, Terminal::nome(b).left(49) + u"OK.Xml"_s,
              Terminal::nome(nfi), Terminal::nome(ok, u"OK.XML"_s), u"ContingenciaErro"_s };
    esperado.sort();
    EXPECT_EQ(nomes(dia()), esperado);
    EXPECT_EQ(nomes(dia() + u"ContingenciaErro"_s), QStringList { Terminal::nome(er, u"ER.539.XML"_s) });
    EXPECT_EQ(nomes(gravacao() + u"Nao_Aprovados"_s), QStringList { Terminal::nome(semDia) });
    // The simulator tells each request once it has answered it, so its last
    // line can reach us after the program has filed the note and ended.
    espera([&] { return sefaz.pedidos() >= 2; }, 30000);
    EXPECT_EQ(sefaz.pedidos(), 2) << sefaz.saida().constData();

    const QStringList linhas = p->log();
    ASSERT_GE(linhas.size(), 5);
    EXPECT_EQ(linhas.at(0).mid(24, 9), u"Início Ge"_s);
    EXPECT_TRUE(linhas.at(0).mid(83).startsWith(u"Data/Hora "_s));
    QStringList notas;
    for (const QString &l : linhas)
        if (l.mid(18, 6).trimmed().size() == 6)
            notas << l.mid(18, 6) + u'|' + l.mid(24, 9) + u'|' + l.mid(33, 3) + u'|' + l.mid(36, 3) + u'|'
                    + l.mid(83);
    notas.sort();
    const QString hoje = rtl::FormatDateTime(u"yymmdd"_s, rtl::Now());
    QStringList notasEsperadas = {
        hoje + u"|000000011|001|100|Nota em Contingência foi Transmitida com Sucesso"_s,
        hoje + u"|000000012|001|100|Nota em Contingência foi Transmitida com Sucesso"_s,
        hoje + u"|000000015|001|539|Nota Não Emitida nem Contabilizada por Erro Estrutura XML"_s,
        u"888888|000000016|001|ERR|XML Nulo, Erro Gravação/Transmissão"_s,
    };
    notasEsperadas.sort();
    EXPECT_EQ(notas, notasEsperadas);
    // ANSI with CR LF, line for line.
    QFile f(p->pasta() + u"Log_Gerenciador.Log"_s);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("In\xED"
                               "cio Ge"));
    EXPECT_EQ(bytes.count("\r\n"), linhas.size());

    // No notification area offscreen: said once; ended without the closing question.
    EXPECT_EQ(p->erros().count("área de notificação"), 1) << p->erros().constData();
    EXPECT_FALSE(p->erros().contains("Deseja Realmente Encerrar"));
}

TEST_F(Programa, SecondCopyEndsAndTheFirstGoesOn)
{
    auto p = programa();
    QProcess &primeira = p->inicia();
    ASSERT_TRUE(espera([&] { return !p->log().isEmpty(); })) << p->erros().constData();
    // The first copy holds its lock but writes nothing while the second one
    // runs (its start and its ticks would go on writing otherwise).
    const pid_t pid = pid_t(primeira.processId());
    ::kill(pid, SIGSTOP);
    struct Continua
    {
        pid_t pid;
        ~Continua() { ::kill(pid, SIGCONT); }
    } continua { pid };
    // Stopped once the system says so (a write under way ends first).
    ASSERT_TRUE(espera([pid] {
        QFile stat(u"/proc/%1/stat"_s.arg(pid));
        return stat.open(QIODevice::ReadOnly) && stat.readAll().split(' ').value(2) == "T";
    }));
    const QStringList antes = p->log();

    QProcess &segunda = p->inicia();
    ASSERT_TRUE(segunda.waitForFinished(120000));
    EXPECT_EQ(segunda.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(p->erros().contains("[Brandel Gerenciador] Este programa já está sendo executado."))
        << p->erros().constData();
    EXPECT_EQ(p->log(), antes) << "the second copy writes nothing";
    ::kill(pid, SIGCONT); // one more at the end of the scope does nothing
    EXPECT_EQ(primeira.state(), QProcess::Running);

    // The first copy still works.
    NfceBuilder a;
    a.numero(21).itens(1);
    poe(Terminal::nome(a), terminal.documento(a));
    EXPECT_TRUE(espera([&] { return nomes(contingencia()).isEmpty(); }));
    ::kill(pid_t(primeira.processId()), SIGTERM);
    ASSERT_TRUE(primeira.waitForFinished(120000));
    EXPECT_EQ(primeira.exitCode(), 0);
}

TEST_F(Programa, StartsWithoutACertificateAndWaitsForItsParameters)
{
    auto p = programa(false);
    p->inicia();
    ASSERT_TRUE(espera([&] { return p->erros().contains("Configure os Parâmetros do Cliente"); }))
        << p->erros().constData();
    EXPECT_TRUE(p->erros().contains("[Parametrização NFCe] Configure os Parâmetros do Cliente"));
    ASSERT_FALSE(p->log().isEmpty());
    EXPECT_EQ(p->log().first().mid(24, 9), u"Início Ge"_s);
    EXPECT_EQ(p->processo().state(), QProcess::Running);
    EXPECT_EQ(p->encerra(SIGINT), 0);
}

TEST_F(Programa, SigtermInsideATickEndsOnceTheDocumentInHandIsFiled)
{
    const int total = 8;
    for (int i = 0; i < total; ++i) {
        NfceBuilder b;
        b.numero(100 + i).itens(2);
        poe(Terminal::nome(b), terminal.documento(b));
    }
    auto p = programa();
    p->inicia();
    ASSERT_TRUE(espera([&] { return sefaz.pedidos() >= 1; })) << p->erros().constData();
    EXPECT_EQ(p->encerra(SIGTERM), 0) << p->erros().constData();

    // Every document SEFAZ authorised is filed; the rest wait, untouched.
    const auto arquivadas = [&] {
        int ok = 0;
        for (const QString &f : nomes(dia()))
            ok += f.endsWith(u"OK.Xml"_s) ? 1 : 0;
        return ok;
    };
    // (The simulator's last lines may still be on their way to us.)
    espera([&] { return arquivadas() == sefaz.pedidos(); }, 10000);
    const int autorizadas = sefaz.pedidos();
    EXPECT_LT(autorizadas, total);
    EXPECT_EQ(arquivadas(), autorizadas);
    EXPECT_EQ(nomes(contingencia()).size(), total - autorizadas);
    EXPECT_FALSE(p->erros().contains("Deseja Realmente Encerrar"));
}

// A kill at any moment of a tick leaves every document either still in the
// contingency folder or filed in its day folder, and never a half-written file
// under a final name.
TEST_F(Programa, KilledAtAnyMomentLosesNoDocument)
{
    const int total = 16;
    QStringList chaves;
    for (int i = 0; i < total; ++i) {
        NfceBuilder b;
        b.numero(200 + i).itens(1 + i % 4);
        poe(Terminal::nome(b), terminal.documento(b));
        chaves << b.chave();
    }
    const auto inteiro = [](const QString &caminho) {
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QByteArray t = f.readAll().trimmed();
        return t.endsWith("</NFe>") || t.endsWith("</nfeProc>");
    };
    const auto confere = [&](int rodada) {
        for (const QString &chave : chaves) {
            bool achou = false;
            for (const QString &pasta : { contingencia(), dia() })
                for (const QString &f : nomes(pasta))
                    if (f.startsWith(chave)) {
                        achou = true;
                        EXPECT_TRUE(inteiro(pasta + f))
                            << "round " << rodada << ": " << qPrintable(pasta + f);
                    }
            EXPECT_TRUE(achou) << "round " << rodada << ": note " << qPrintable(chave) << " is nowhere";
        }
        // Nothing under a final name anywhere in the server folders is half written.
        QDirIterator it(gravacao(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (f.endsWith(u".xml"_s, Qt::CaseInsensitive)) {
                EXPECT_TRUE(inteiro(f)) << "round " << rodada << ": " << qPrintable(f);
            }
        }
    };

    auto p = programa();
    // Each round kills the program at a moment the round picks: at start, right
    // when SEFAZ answers (the road is filing), or when a day-folder file appears.
    for (int rodada = 0; rodada < 6 && !nomes(contingencia()).isEmpty(); ++rodada) {
        const int pedidosAntes = sefaz.pedidos();
        const int arquivosAntes = int(nomes(dia()).size());
        p->inicia(100);
        switch (rodada % 3) {
        case 0:
            espera([&] { return sefaz.pedidos() > pedidosAntes; }, 60000);
            break;
        case 1:
            espera([&] { return int(nomes(dia()).size()) != arquivosAntes; }, 60000);
            break;
        default:
            espera([&] { return !p->log().isEmpty() && sefaz.pedidos() > pedidosAntes + 1; }, 60000);
            break;
        }
        p->mata();
        confere(rodada);
    }
    // Left to run, it tries every document that is left: it files what SEFAZ
    // did not yet hold, and hands to the recovery what it held already.
    const auto inicios = [&] { return mensagens(p->log()).filter(u"Data/Hora "_s).size(); };
    const qsizetype antes = inicios();
    p->inicia(100);
    ASSERT_TRUE(espera([&] { return inicios() > antes; })) << p->erros().constData();
    const auto tentada = [&](const QString &chave) {
        for (const QString &f : nomes(dia()))
            if (f.startsWith(chave) && f.endsWith(u"OK.Xml"_s))
                return true;
        for (const QString &f : nomes(gravacao() + u"Nao_Aprovados"_s))
            if (f.startsWith(chave))
                return true;
        return false;
    };
    EXPECT_TRUE(espera([&] { return std::all_of(chaves.begin(), chaves.end(), tentada); }));
    EXPECT_EQ(p->encerra(SIGTERM), 0) << p->erros().constData();
    confere(99);
    EXPECT_GE(mensagens(p->log()).count(u"Nota em Contingência foi Transmitida com Sucesso"_s), 1);
}
