#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "gerenciador/tests/LojaTeste.h"
#include "testing/diapdv/DiaPdv.h"
#include "testing/rest-backend/RestBackendStandIn.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray kChave = QByteArray("eyJhbGciOiJIUzI1NiJ9.") + QByteArray(150, 'Q') + ".assinatura-_09";

// The cycle's windows against the REST backend stand-in, with today's coupon
// files of two terminals.
class Sincronizacao : public LojaTeste
{
protected:
    void SetUp() override
    {
        LojaTeste::SetUp();
        QString erro;
        ASSERT_TRUE(m_backend.start(&erro)) << erro.toStdString();
        ini().URL_API = m_backend.baseUrl();
        ini().Chave_API = QString::fromLatin1(kChave);
        ini().CA_API = RestBackendStandIn::caFile();
        motor = std::make_unique<TMotorGerenciador>();
        motor->Pausa = [](int) {};
        Etapa::ParametrizaBackend(*motor);
        ASSERT_TRUE(QDir().mkpath(pastaDia(hoje())));
        for (const char *pdv : { "001", "002" })
            ASSERT_TRUE(diapdv::grava(
                pastaDia(hoje()) + u"Cupons_"_s + hoje() + u'_' + QLatin1StringView(pdv) + u".Log"_s,
                { diapdv::cabecalhoCupom({ .serie = pdv, .total = "12,50" }),
                    diapdv::itemCupom({ .valor = "12,50" }), diapdv::pagamentoCupom("Dinheiro", "12,50") }));
    }
    void TearDown() override
    {
        motor.reset();
        LojaTeste::TearDown();
    }

    void em(const QTime &hora) { rtl::Clock::setFixed(QDateTime(QDate::currentDate(), hora)); }
    // Two ticks: the second one synchronises.
    void sincroniza()
    {
        motor->TimerSincronize();
        motor->TimerSincronize();
    }
    QList<QByteArray> procedimentos() const
    {
        QList<QByteArray> out;
        for (const RestBackendStandIn::Call &c : m_backend.calls())
            out.append(c.procedure);
        return out;
    }
    QStringList tags() const
    {
        QStringList out;
        for (const QString &l : log())
            out << l.mid(24, 9);
        return out;
    }

    RestBackendStandIn m_backend { kChave };
    std::unique_ptr<TMotorGerenciador> motor;
};

} // namespace

TEST_F(Sincronizacao, TheSettingsReachTheTrayFormsFields)
{
    EXPECT_EQ(motor->pURL_API, m_backend.baseUrl());
    EXPECT_EQ(motor->ASupabaseKey.toLatin1(), kChave);
}

// The sales window sends the terminals' totals file by file, the payment
// totals, the hourly bands and the per-product totals, in that order, with
// the key in both headers.
TEST_F(Sincronizacao, TheSalesWindowSendsTheDayInOrder)
{
    em(QTime(11, 30));
    sincroniza();
    EXPECT_EQ(procedimentos(),
        (QList<QByteArray> { "upsert_vendas_pdv", "upsert_vendas_pdv", "upsert_finalizadoras",
            "upsert_faixahoraria", "upsert_abc" }));
    for (const RestBackendStandIn::Call &c : m_backend.calls())
        EXPECT_TRUE(c.authorized) << c.procedure.toStdString();
    EXPECT_EQ(m_backend.calls().value(4).json.object().value(u"p_dados"_s).toArray().size(), 1);
    EXPECT_EQ(tags(), (QStringList { u"ABC Inic "_s, u"ABC Fim  "_s }));
    EXPECT_EQ(motor->pData, hoje());
    EXPECT_EQ(motor->vFaixas[10 - 5], rtl::Currency::fromRaw(250000)) << "band 10-11 of the coupons' hour";
    EXPECT_FALSE(le(programa() + u"Log_Gerenciador.Log"_s).contains(kChave));
}

// Without an address nothing is read or sent, and the log says so once a day,
// whatever the windows.
TEST_F(Sincronizacao, WithoutAnAddressOneLineADay)
{
    motor->pURL_API.clear();
    em(QTime(10, 15));
    sincroniza(); // sales and the first product window
    em(QTime(11, 0));
    sincroniza();
    EXPECT_TRUE(m_backend.calls().isEmpty());
    EXPECT_EQ(tags().count(u"Sem API  "_s), 1);
    EXPECT_TRUE(motor->pData.isEmpty()) << "the coupon files were not read";
    rtl::Clock::setFixed(QDateTime(QDate::currentDate().addDays(1), QTime(8, 0)));
    sincroniza();
    EXPECT_EQ(tags().count(u"Sem API  "_s), 2);
}
