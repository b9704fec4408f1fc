#include <gtest/gtest.h>

#include <QSignalSpy>

#include <stdexcept>

#include "gerenciador/tests/LojaTeste.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class Ciclo : public LojaTeste
{
protected:
    void SetUp() override
    {
        LojaTeste::SetUp();
        motor = std::make_unique<TMotorGerenciador>();
        motor->Pausa = [this](int ms) {
            pausas << ms;
            if (durantePausa)
                durantePausa(ms);
        };
    }
    void TearDown() override
    {
        motor.reset();
        LojaTeste::TearDown();
    }

    void em(const QTime &hora) { rtl::Clock::setFixed(QDateTime(QDate::currentDate(), hora)); }

    // The tags of the tag lines written since the last call.
    QStringList novasTags()
    {
        const QStringList linhas = log();
        QStringList out;
        for (qsizetype i = m_lidas; i < linhas.size(); ++i)
            out << linhas.at(i).mid(24, 9);
        m_lidas = linhas.size();
        return out;
    }

    std::unique_ptr<TMotorGerenciador> motor;
    QList<int> pausas;
    std::function<void(int)> durantePausa;

private:
    qsizetype m_lidas = 0;
};

} // namespace

TEST_F(Ciclo, ScanMeetsAtMost39EntriesCountingDotAndDotDot)
{
    // Names of eight characters or fewer are met and skipped without a look.
    const struct
    {
        int arquivos;
        int pausasDe300;
    } casos[] = { { 0, 2 }, { 36, 38 }, { 37, 39 }, { 100, 39 } };
    for (const auto &c : casos) {
        QDir(contingencia()).removeRecursively();
        QDir().mkpath(contingencia());
        for (int i = 0; i < c.arquivos; ++i)
            grava(contingencia() + u"a%1.xml"_s.arg(i, 3, 10, QLatin1Char('0')), "x");
        pausas.clear();
        motor->TimerSincronize();
        QList<int> esperado(c.pausasDe300, 300);
        esperado << 200; // before the timer is turned on again
        EXPECT_EQ(pausas, esperado) << c.arquivos << " files";
        EXPECT_EQ(nomes(contingencia()).size(), c.arquivos);
    }
    // The next tick starts again from the first entry.
    pausas.clear();
    motor->TimerSincronize();
    EXPECT_EQ(pausas.count(300), 39);
}

TEST_F(Ciclo, WithoutTheWriteFolderOnlyTheTicketsAreTried)
{
    ini().Gravacao = raiz() + u"servidor-fora/"_s;
    em(QTime(10, 15));
    for (int i = 0; i < 4; ++i)
        motor->TimerSincronize();
    EXPECT_EQ(pausas, QList<int>(4, 200)); // no scan
    EXPECT_EQ(novasTags(), QStringList()); // and no synchronisation
    EXPECT_EQ(motor->publicCiclosRelogio, 4);
}

TEST_F(Ciclo, TimeWindowsOfTheSynchronisation)
{
    struct Passo
    {
        QTime hora;
        QStringList tags; // written by the synchronisation tick (the second of two)
        int produtosDepois;
    };
    const QString abc[] = { u"ABC Inic "_s, u"ABC Fim  "_s };
    const Passo dia[] = {
        { QTime(3, 0), {}, 0 },
        // Without a backend address the day's first window says so, once.
        { QTime(10, 15), { abc[0], u"Sem API  "_s, abc[1], u"Prd Ini 1"_s, u"Prd Fim 1"_s }, 1 },
        { QTime(10, 40), { abc[0], abc[1] }, 1 }, // once in the 10 o'clock hour
        { QTime(14, 30), { abc[0], abc[1], u"Prd Ini 2"_s, u"Prd Fim 2"_s }, 2 },
        { QTime(15, 10), {}, 2 }, // the sales stay closed after the second push
        { QTime(16, 0), {}, 0 }, // the counter is reset ...
        { QTime(16, 5), { abc[0], abc[1] }, 0 }, // ... and the sales open again
        { QTime(23, 59), { abc[0], abc[1] }, 0 },
    };
    for (const Passo &p : dia) {
        em(p.hora);
        motor->vFaixas[3] = rtl::Currency::fromRaw(12345);
        motor->TimerSincronize();
        EXPECT_EQ(novasTags(), QStringList()) << qPrintable(p.hora.toString());
        EXPECT_EQ(motor->vFaixas[3], rtl::Currency::fromRaw(12345)) << "cleared only by a synchronisation";
        motor->TimerSincronize();
        EXPECT_EQ(novasTags(), p.tags) << qPrintable(p.hora.toString());
        EXPECT_EQ(motor->publicQuantosSelectProd, p.produtosDepois) << qPrintable(p.hora.toString());
        EXPECT_EQ(motor->publicCiclosRelogio, 0);
        EXPECT_EQ(motor->vFaixas[3], rtl::Currency()) << qPrintable(p.hora.toString());
    }
}

TEST_F(Ciclo, StartedAfterTenTheAfternoonPushesTwice)
{
    em(QTime(14, 0));
    for (int tick = 0; tick < 6; ++tick)
        motor->TimerSincronize();
    const QStringList tags = novasTags();
    EXPECT_EQ(tags.count(u"Prd Ini 2"_s), 2);
    EXPECT_EQ(tags.count(u"ABC Inic "_s), 2);
    EXPECT_EQ(motor->publicQuantosSelectProd, 2);
}

TEST_F(Ciclo, SynchronisationLinesAreTagLines)
{
    em(QTime(10, 15, 7));
    motor->publicSeraoTransmitidos = 42;
    motor->TimerSincronize();
    motor->TimerSincronize();
    const QString agora = rtl::DateToStr(rtl::Date()) + u" 10:15:07"_s;
    const QString data = agora.left(10) + u"10:15:07"_s;
    const QStringList esperado = {
        data + QString(6, u' ') + u"ABC Inic "_s + QString(50, u' ') + agora + u" Trans.Início"_s,
        data + QString(6, u' ') + u"Sem API  "_s + QString(50, u' ')
            + u"Endereço do backend não configurado (SERVIDORWEB, URL_API): vendas e produtos não são enviados"_s,
        data + QString(6, u' ') + u"ABC Fim  "_s + QString(50, u' ') + agora + u" Trans.Final"_s,
        data + QString(6, u' ') + u"Prd Ini 1"_s + QString(50, u' ') + agora + u" Transf.42"_s,
        data + QString(6, u' ') + u"Prd Fim 1"_s + QString(50, u' ') + agora + u" Transf.42"_s,
    };
    EXPECT_EQ(log(), esperado);
    // Written as ANSI: one byte per character, CR LF.
    const QByteArray bytes = le(programa() + u"Log_Gerenciador.Log"_s);
    EXPECT_TRUE(bytes.contains("Trans.In\xED"
                               "cio\r\n"));
}

TEST_F(Ciclo, NoTickStartsInsideATick)
{
    for (int i = 0; i < 3; ++i)
        grava(contingencia() + u"a%1.xml"_s.arg(i), "x");
    int dentro = 0;
    durantePausa = [&](int) {
        // A timer firing inside a pause's event loop, or a button that turns
        // the timer on: neither may start a second tick.
        motor->Timer1.start();
        motor->TimerSincronize();
        ++dentro;
        EXPECT_TRUE(motor->EmTick());
    };
    motor->TimerSincronize();
    EXPECT_EQ(motor->publicCiclosRelogio, 1);
    EXPECT_EQ(dentro, 6); // five entries (".", "..", three files) and the final pause
    EXPECT_FALSE(motor->EmTick());
    EXPECT_TRUE(motor->Timer1.isActive());
}

TEST_F(Ciclo, ModalWorkWaitsForTheEndOfTheTick)
{
    QStringList ordem;
    durantePausa = [&](int ms) {
        if (ms != 300 || ordem.contains(u"pedido"_s))
            return;
        ordem << u"pedido"_s;
        motor->AposTick(u"conf"_s, [&] { ordem << u"primeiro pedido"_s; });
        motor->AposTick(u"conf"_s, [&] { ordem << u"conf"_s; }); // the same button again: once
        motor->AposTick(u"close"_s, [&] {
            EXPECT_FALSE(motor->EmTick());
            ordem << u"close"_s;
        });
    };
    QObject::connect(motor.get(), &TMotorGerenciador::TickTerminado, [&] { ordem << u"fim"_s; });
    motor->TimerSincronize();
    EXPECT_EQ(ordem, (QStringList { u"pedido"_s, u"conf"_s, u"close"_s, u"fim"_s }));
    // With no tick under way it runs at once.
    motor->AposTick(u"conf"_s, [&] { ordem << u"agora"_s; });
    EXPECT_EQ(ordem.last(), u"agora"_s);
}

TEST_F(Ciclo, AnUnexpectedErrorEndsTheTickAndTheTimerRunsAgain)
{
    grava(contingencia() + u"a1.xml"_s, "x");
    durantePausa = [](int ms) {
        if (ms == 300)
            throw std::runtime_error("disco cheio");
    };
    motor->TimerSincronize();
    ASSERT_EQ(log().size(), 1);
    EXPECT_EQ(log().first().mid(18, 6), QString(6, u' '));
    EXPECT_EQ(log().first().mid(24, 9), u"Err Timer"_s);
    EXPECT_EQ(log().first().mid(83), u"Erro no ciclo: disco cheio"_s);
    EXPECT_TRUE(motor->Timer1.isActive());
    EXPECT_FALSE(motor->EmTick());
    EXPECT_EQ(pausas.last(), 200);
}

TEST_F(Ciclo, TheSessionEndsOnceTheEntryInHandIsDone)
{
    for (int i = 0; i < 5; ++i)
        grava(contingencia() + u"a%1.xml"_s.arg(i), "x");
    QSignalSpy encerrar(motor.get(), &TMotorGerenciador::Encerrar);
    motor->Timer1.start();
    durantePausa = [&](int) {
        motor->PedeEncerramento();
        EXPECT_EQ(encerrar.count(), 0); // not inside the tick
    };
    em(QTime(10, 15));
    motor->publicCiclosRelogio = 1; // this tick would synchronise
    motor->TimerSincronize();
    EXPECT_EQ(pausas, QList<int> { 300 }); // no next entry, no final pause
    EXPECT_EQ(encerrar.count(), 1);
    EXPECT_FALSE(motor->Timer1.isActive());
    EXPECT_TRUE(motor->PublicEncerrar);
    EXPECT_EQ(novasTags(), QStringList());

    // Asked between ticks, it ends at once; no tick runs afterwards.
    auto outro = std::make_unique<TMotorGerenciador>();
    QSignalSpy fim(outro.get(), &TMotorGerenciador::Encerrar);
    outro->PedeEncerramento();
    EXPECT_EQ(fim.count(), 1);
}

TEST_F(Ciclo, DocumentIsTakenOnlyOnceItStoppedChanging)
{
    // Where the terminal is still writing it (outside the contingency folder
    // here, so that the ticks in between leave it alone).
    const QString arq = raiz() + u"terminal/documento-CT.XML"_s;
    grava(arq, "<NFe>metade");
    EXPECT_FALSE(motor->TentaAbrirArquivo(arq)); // just written: the first look only notes it
    motor->TimerSincronize(); // a tick goes by
    EXPECT_TRUE(motor->TentaAbrirArquivo(arq)) << "unchanged since the previous look";

    QFile f(arq);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("<resto/></NFe>");
    f.close();
    motor->TimerSincronize();
    EXPECT_FALSE(motor->TentaAbrirArquivo(arq)) << "it grew since";

    envelhece(arq);
    EXPECT_TRUE(motor->TentaAbrirArquivo(arq)) << "last changed a minute ago";

    EXPECT_FALSE(motor->TentaAbrirArquivo(contingencia() + u"ausente-CT.XML"_s));
    EXPECT_FALSE(motor->TentaAbrirArquivo(raiz()));
    ASSERT_TRUE(QFile::link(u"/proc/self/mem"_s, contingencia() + u"ilegivel-CT.XML"_s));
    EXPECT_FALSE(motor->TentaAbrirArquivo(contingencia() + u"ilegivel-CT.XML"_s));
}
