// The duplicate recovery and the cancellation road through the real
// Gerenciador executable, against the simulator's executable: once to the end,
// and killed at any moment.
#include <gtest/gtest.h>

#include <QDirIterator>

#include <ctime>

#include "gerenciador/tests/ProgramaTeste.h"
#include "platform/nfe/ChaveAcesso.h"
#include "platform/nfe/TextoSefaz.h"
#include "platform/rtl/DateTime.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The program rebuilds dates from SEFAZ's reception time in the store's zone.
const bool kFusoDaLoja = [] {
    qputenv("TZ", "America/Sao_Paulo");
    tzset();
    return true;
}();

class ProgramaEstradas : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kFusoDaLoja);
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(sefaz.inicia()) << sefaz.saida().constData();
        QDir().mkpath(contingencia());
        p = std::make_unique<ProgramaGerenciador>(raiz() + u"programa"_s, gravacao(), leitura(), sefaz.url());
        // The store's CNPJ, the author of its cancellation events.
        QFile ini(p->pasta() + u"Config_Corvane.Ini"_s);
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write("[EMITENTE]\r\nEmit_Cnpj=11.222.333/0001-81\r\n");
    }

    QString raiz() const { return m_dir.path() + u'/'; }
    QString gravacao() const { return raiz() + u"servidor/gravacao/"_s; }
    QString leitura() const { return raiz() + u"servidor/leitura/"_s; }
    QString contingencia() const { return gravacao() + u"Contingencia/"_s; }
    QString dia() const { return gravacao() + rtl::FormatDateTime(u"yymmdd"_s, rtl::Now()) + u'/'; }
    static QStringList nomes(const QString &pasta)
    {
        return QDir(pasta).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }
    QStringList daNota(const QString &pasta, const QString &chave) const
    {
        QStringList out;
        for (const QString &f : nomes(pasta))
            if (f.startsWith(chave))
                out << f.mid(49);
        return out;
    }
    QStringList mensagens() const
    {
        QStringList out;
        for (const QString &l : p->log())
            out << l.mid(83);
        return out;
    }
    // A terminal's contingency document, written whole into the folder.
    void poe(const QString &pasta, const QString &nome, const QByteArray &bytes)
    {
        ProgramaGerenciador::grava(pasta + u".tmp-"_s + nome, bytes);
        QFile::rename(pasta + u".tmp-"_s + nome, pasta + nome);
    }
    void poeNota(const NfceBuilder &b) { poe(contingencia(), Terminal::nome(b), terminal.documento(b)); }
    // The terminal's cancellation event of the note, pending at SEFAZ.
    void poeCancelamento(const NfceBuilder &b)
    {
        const QByteArray k = b.chave().toLatin1();
        poe(contingencia(), Terminal::nome(b, u"CT-CAN-CT.XML"_s),
            R"(<?xml version="1.0" encoding="UTF-8"?><evento versao="1.00" xmlns="http://www.portalfiscal.inf.br/nfe">)"
            "<infEvento Id=\"ID110111"
                + k + "01\"><chNFe>" + k + "</chNFe><dhEvento>"
                + nfe::formatarDataHoraUTC(rtl::Now().toOffsetFromUtc(-3 * 3600)).toLatin1()
                + "</dhEvento><tpEvento>110111</tpEvento></infEvento></evento>");
    }
    // Runs the program until cond holds (or for at most two minutes).
    bool ateQue(const std::function<bool()> &cond)
    {
        const bool ok = espera(cond);
        p->mata();
        return ok;
    }

    SefazSimExe sefaz;
    Terminal terminal;
    std::unique_ptr<ProgramaGerenciador> p;

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ProgramaEstradas, CancelsANoteSefazHoldsAndRebuildsOneHeldUnderItsTwin)
{
    NfceBuilder cancelada, gemea, contingente;
    cancelada.numero(31).itens(2);
    contingente.numero(32).itens(1);
    gemea = contingente;
    gemea.tipoEmissao(1);
    // First the two notes reach SEFAZ: the one to be cancelled, and the twin
    // of a contingency note (the terminal got through after all).
    poeNota(cancelada);
    poe(contingencia(), gemea.chave() + u"_001-CT.XML"_s, terminal.documento(gemea));
    p->inicia(100);
    ASSERT_TRUE(ateQue([&] { return nomes(contingencia()).isEmpty() && nomes(dia()).size() == 2; }))
        << nomes(dia()).join(u' ').toStdString() << p->erros().constData();
    // (The simulator's lines may still be on their way.)
    espera([&] { return sefaz.pedidos() >= 2; }, 10000);
    const int autorizadas = sefaz.pedidos();
    // The terminal never learnt of its twin's authorisation.
    QFile::remove(dia() + gemea.chave() + u"_001-OK.Xml"_s);

    poeCancelamento(cancelada);
    poeNota(contingente);
    p->inicia(100);
    ASSERT_TRUE(ateQue([&] {
        return nomes(contingencia()).isEmpty()
            && mensagens().contains(u"Pegamos protocolo de NFCe sem Resposta da Sefaz"_s)
            && mensagens().contains(u"Nota foi Cancelada, Contabilizado"_s);
    })) << nomes(contingencia()).join(u' ').toStdString()
        << mensagens().join(u'\n').toStdString() << p->erros().constData();

    // The cancelled note: emission sent again (204), status query, event.
    EXPECT_EQ(daNota(dia(), cancelada.chave()), QStringList { u"OK-CAN-OK.XML"_s });
    QFile evento(dia() + Terminal::nome(cancelada, u"OK-CAN-OK.XML"_s));
    ASSERT_TRUE(evento.open(QIODevice::ReadOnly));
    EXPECT_TRUE(evento.readAll().contains("<procEventoNFe"));
    // The contingency note SEFAZ holds under its twin (539): send and digest query.
    EXPECT_EQ(daNota(dia(), contingente.chave()), QStringList { u"OK.Xml"_s });
    espera([&] { return sefaz.pedidos() >= autorizadas + 5; }, 10000);
    EXPECT_EQ(sefaz.pedidos() - autorizadas, 3 + 2) << sefaz.saida().constData();
    EXPECT_TRUE(mensagens().contains(u"Nota foi Cancelada, Contabilizado"_s));
}

// A kill at any moment of either road leaves every cancellation either in the
// contingency folder with its note's emission still somewhere, or filed in the
// day folder; every document either where it was or filed; and no
// half-written file under a final name.
TEST_F(ProgramaEstradas, KilledAtAnyMomentOfEitherRoadLosesNothing)
{
    const int total = 6;
    QList<NfceBuilder> notas, gemeas;
    for (int i = 0; i < total; ++i) {
        NfceBuilder b;
        b.numero(400 + i).itens(1 + i % 3);
        notas << b;
        NfceBuilder g = b;
        g.numero(500 + i).tipoEmissao(1);
        gemeas << g;
    }
    // SEFAZ holds every note to be cancelled, and the twins of the
    // contingency notes of the second half.
    for (int i = 0; i < total; ++i) {
        poeNota(notas[i]);
        poe(contingencia(), gemeas[i].chave() + u"_001-CT.XML"_s, terminal.documento(gemeas[i]));
    }
    p->inicia(100);
    ASSERT_TRUE(ateQue([&] {
        return nomes(contingencia()).isEmpty() && int(nomes(dia()).size()) == 2 * total;
    })) << p->erros().constData();
    QList<NfceBuilder> contingentes;
    for (int i = 0; i < total; ++i) {
        QFile::remove(dia() + gemeas[i].chave() + u"_001-OK.Xml"_s);
        NfceBuilder c = gemeas[i];
        c.tipoEmissao(9);
        contingentes << c;
        poeCancelamento(notas[i]);
        poeNota(c);
    }

    const auto inteiro = [](const QString &caminho) {
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QByteArray t = f.readAll().trimmed();
        return t.endsWith("</NFe>") || t.endsWith("</nfeProc>") || t.endsWith("</evento>")
            || t.endsWith("</procEventoNFe>");
    };
    const auto confere = [&](int rodada) {
        for (const NfceBuilder &b : notas) {
            const QStringList pendente = daNota(contingencia(), b.chave()).filter(u"CAN"_s);
            const QStringList arquivada = daNota(dia(), b.chave()).filter(u"CAN"_s);
            EXPECT_FALSE(pendente.isEmpty() && arquivada.isEmpty())
                << "round " << rodada << ": the cancellation of " << b.chave().toStdString() << " is nowhere";
            if (!pendente.isEmpty()) {
                QStringList emissoes = daNota(dia(), b.chave()) + daNota(contingencia(), b.chave());
                emissoes.removeIf([](const QString &t) { return t.contains(u"CAN"_s); });
                EXPECT_FALSE(emissoes.isEmpty())
                    << "round " << rodada << ": a pending cancellation lost its emission "
                    << b.chave().toStdString();
            }
        }
        for (const NfceBuilder &c : contingentes)
            EXPECT_FALSE(daNota(contingencia(), c.chave()).isEmpty() && daNota(dia(), c.chave()).isEmpty())
                << "round " << rodada << ": note " << c.chave().toStdString() << " is nowhere";
        QDirIterator it(gravacao(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (f.endsWith(u".xml"_s, Qt::CaseInsensitive)) {
                EXPECT_TRUE(inteiro(f)) << "round " << rodada << ": " << qPrintable(f);
            }
        }
    };

    const auto feitas = [&] {
        int n = 0;
        for (const QString &m : mensagens())
            n += m == u"Nota foi Cancelada, Contabilizado"_s
                || m == u"Nota já havia sido Cancelada, Contabilizado"_s
                || m == u"Pegamos protocolo de NFCe sem Resposta da Sefaz"_s;
        return n;
    };
    for (int rodada = 0; rodada < 8 && feitas() < 2 * total; ++rodada) {
        const int pedidosAntes = sefaz.pedidos();
        p->inicia(100);
        espera([&] { return sefaz.pedidos() > pedidosAntes + rodada % 4; }, 60000);
        p->mata();
        confere(rodada);
    }
    // Left to run, it finishes both roads for every note.
    p->inicia(100);
    EXPECT_TRUE(espera([&] {
        return daNota(contingencia(), notas[0].chave()).isEmpty() && nomes(contingencia()).isEmpty();
    })) << nomes(contingencia()).join(u' ').toStdString()
        << p->erros().constData();
    EXPECT_EQ(p->encerra(SIGTERM), 0) << p->erros().constData();
    confere(99);
    for (const NfceBuilder &b : notas) {
        const QStringList arquivada = daNota(dia(), b.chave()).filter(u"CAN"_s);
        EXPECT_EQ(arquivada.size(), 1)
            << b.chave().toStdString() << ' ' << arquivada.join(u' ').toStdString();
    }
    for (const NfceBuilder &c : contingentes)
        EXPECT_FALSE(daNota(dia(), c.chave()).isEmpty()) << c.chave().toStdString();
}
