// The four sources of one terminal side by side, the terminal list in order,
// and the movement of every terminal with its warnings and totals.
#include "posfiles/MovimentoPDVs.h"

#include "platform/rtl/TextFile.h"
#include "posfiles/tests/ServidorTemporario.h"
#include "testing/diapdv/DiaPdv.h"

using namespace Qt::StringLiterals;
using rtl::Currency;

void PrintTo(const Currency &c, std::ostream *os)
{
    *os << rtl::CurrToStr(c).toStdString();
}

namespace {

Currency reais(const char *texto)
{
    return rtl::StrToCurr(QString::fromLatin1(texto));
}

const QString kDia = u"240812"_s;

class MovimentoPDVsTest : public ServidorTemporario
{
protected:
    void SetUp() override
    {
        ServidorTemporario::SetUp();
        ASSERT_TRUE(QDir().mkpath(pasta()));
    }
    QString pasta() const { return gravacao() + kDia + u'/'; }

    // A terminal's day: its sales in the flash (each with a coupon number),
    // its coupon headers and event log, and its NFC-e documents with their
    // values; cancelled lists the documents that have a cancellation file.
    void terminal(const QString &pdv, const QList<QByteArray> &vendas, const QList<QByteArray> &notas,
        const QList<int> &cancelados = {}, const QList<QByteArray> &extrasFlash = {})
    {
        QList<QByteArray> flash = extrasFlash, cupons, log;
        for (int i = 0; i < vendas.size(); ++i) {
            const QByteArray numero = QByteArray::number(i + 1).rightJustified(9, '0');
            flash.prepend(diapdv::registroFlash(diapdv::vendaFlash(vendas[i], numero)));
            cupons << diapdv::cabecalhoCupom({ .numero = numero, .total = vendas[i] });
            log << diapdv::eventoLog({ .codigo = "09", .valor = vendas[i] });
        }
        ASSERT_TRUE(diapdv::grava(pasta() + u"Flash-240812-"_s + pdv + u".Log"_s, flash));
        ASSERT_TRUE(diapdv::grava(pasta() + u"Cupons_240812_"_s + pdv + u".Log"_s, cupons));
        ASSERT_TRUE(diapdv::grava(pasta() + u"Log-240812-"_s + pdv + u".Log"_s, log));
        for (int i = 0; i < notas.size(); ++i)
            grava(pasta() + diapdv::nomeXml(i + 1, pdv, u"OK"_s), diapdv::notaXml(notas[i]));
        for (int n : cancelados)
            grava(pasta() + diapdv::nomeXml(n, pdv, u"OK-CAN-OK"_s), "<procEventoNFe/>");
    }

    void lista(const QStringList &linhas)
    {
        ASSERT_TRUE(rtl::writeTextLines(gravacao() + u"PDV.Cnf"_s, linhas));
    }
};

TEST_F(MovimentoPDVsTest, EachSourceOfOneTerminal)
{
    terminal(u"001"_s, { "10,00", "20,50" }, { "10.00", "20.50", "4.00" }, { 3 });
    const auto f = MovimentoPDVs::ConfereFontes(kDia, u"001"_s);
    EXPECT_EQ(f.vendasLog, reais("30,50"));
    EXPECT_EQ(f.cuponsLog, 2);
    EXPECT_EQ(f.vendasCupons, reais("30,50"));
    EXPECT_EQ(f.cuponsCupons, 2);
    EXPECT_EQ(f.vendasFlash, reais("30,50"));
    EXPECT_EQ(f.cuponsFlash, 2);
    EXPECT_EQ(f.liquidoNFCe, reais("30,50")) << "34,50 issued less the 4,00 cancelled";
    EXPECT_EQ(f.cuponsNFCe, 3);

    // A terminal without any day file or document.
    const auto nada = MovimentoPDVs::ConfereFontes(kDia, u"009"_s);
    EXPECT_EQ(nada.vendasLog, Currency());
    EXPECT_EQ(nada.cuponsLog + nada.cuponsCupons + nada.cuponsFlash + nada.cuponsNFCe, 0);
    EXPECT_EQ(nada.vendasCupons + nada.vendasFlash + nada.liquidoNFCe, Currency());
}

TEST_F(MovimentoPDVsTest, MoreCancelledThanIssuedIsNoNegativeNFCeValue)
{
    // Two cancellation files of one document whose names the census cannot
    // tell apart from each other survive it, and both count its value.
    grava(pasta() + diapdv::nomeXml(1, u"001"_s, u"OK"_s), diapdv::notaXml("8.00"));
    const QString cancelamento = diapdv::nomeXml(1, u"001"_s, u"OK-CAN-OK"_s).chopped(4);
    grava(pasta() + cancelamento + u"-1.XML"_s, "<procEventoNFe/>");
    grava(pasta() + cancelamento + u"-2.XML"_s, "<procEventoNFe/>");
    const auto f = MovimentoPDVs::ConfereFontes(kDia, u"001"_s);
    EXPECT_EQ(f.liquidoNFCe, Currency());
    EXPECT_EQ(f.cuponsNFCe, 1);
}

TEST_F(MovimentoPDVsTest, TheTerminalListInOrderWithoutBlankLines)
{
    struct Caso
    {
        const char *nome;
        QStringList linhas;
        QStringList terminais;
    };
    const QList<Caso> casos {
        { "out of order", { u"003"_s, u"001"_s, u"002"_s }, { u"001"_s, u"002"_s, u"003"_s } },
        // A blank line took the place of a terminal in the sorted list.
        { "blank lines", { u"002"_s, QString(), u"003"_s, u"001"_s, u"   "_s },
            { u"001"_s, u"002"_s, u"003"_s } },
        { "empty", {}, {} },
        { "only blank lines", { QString(), QString() }, {} },
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        lista(c.linhas);
        EXPECT_EQ(MovimentoPDVs::Terminais(), c.terminais);
    }
    QFile::remove(gravacao() + u"PDV.Cnf"_s);
    EXPECT_TRUE(MovimentoPDVs::Terminais().isEmpty()) << "no list";
}

TEST_F(MovimentoPDVsTest, EveryTerminalWithItsWarningAndTheTotals)
{
    // 001 agrees everywhere; 002 has no NFC-e at all; 003 and 004 have NFC-e
    // that disagree with their day files, and only 003 closed its day; 005 is
    // listed but wrote nothing; in 006 one sale and a cancelled change leave
    // no customer.
    terminal(u"001"_s, { "30,00", "20,00" }, { "30.00", "20.00" });
    terminal(u"002"_s, { "50,00" }, {});
    terminal(u"003"_s, { "20,00", "20,00" }, { "20.00", "20.00", "9.00" }, {},
        { diapdv::registroFlash({ .tipo = 'C', .valor = "0,00", .descricao = "Dinheiro Troco" }) });
    grava(pasta() + u"Z-240812-003.Log"_s, "Z\r\n");
    terminal(u"004"_s, { "12,00" }, { "10.00" });
    terminal(u"006"_s, { "7,00" }, { "7.00" }, {},
        { diapdv::registroFlash({ .tipo = 'C', .valor = "0,00", .descricao = "Dinheiro Troco" }) });

    QList<MovimentoPDVs::MovimentoPDV> vistos;
    const auto totais
        = MovimentoPDVs::Movimento(kDia, { u"001"_s, u"002"_s, u"003"_s, u"004"_s, u"005"_s, u"006"_s },
            [&](const MovimentoPDVs::MovimentoPDV &m) { vistos << m; });
    ASSERT_EQ(vistos.size(), 6);
    struct Esperado
    {
        const char *vendas;
        int clientes;
        const char *ticket;
        bool divergente;
        bool temZ;
    };
    const Esperado esperados[] = {
        { "50,00", 2, "25,00", false, false },
        { "50,00", 1, "50,00", false, false },
        { "40,00", 1, "40,00", true, true },
        { "12,00", 1, "12,00", true, false },
        { "0,00", 0, "0,00", false, false },
        { "7,00", 0, "0,00", false, false },
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(vistos[i].pdv.toStdString());
        EXPECT_EQ(vistos[i].vendas, reais(esperados[i].vendas));
        EXPECT_EQ(vistos[i].clientes, esperados[i].clientes);
        EXPECT_EQ(vistos[i].ticket, reais(esperados[i].ticket));
        EXPECT_EQ(vistos[i].divergente, esperados[i].divergente);
        EXPECT_EQ(vistos[i].temZ, esperados[i].temZ);
    }
    EXPECT_EQ(totais.vendas, reais("159,00"));
    EXPECT_EQ(totais.clientes, 5);
    EXPECT_EQ(totais.media, reais("31,80"))
        << "total sales over total customers, not the mean of the tickets";
}

TEST_F(MovimentoPDVsTest, CancelledNFCeValuePerTerminalAndInTotal)
{
    terminal(u"001"_s, { "10,00" }, { "10.00", "2.50" }, { 2 });
    terminal(u"002"_s, { "5,00" }, { "5.00", "1.25" }, { 2 });
    QList<Currency> cancelados;
    const auto totais
        = MovimentoPDVs::Movimento(kDia, { u"001"_s, u"002"_s }, [&](const MovimentoPDVs::MovimentoPDV &m) {
              cancelados << m.cancelado;
              EXPECT_FALSE(m.divergente) << "issued less cancelled agrees with the day files";
          });
    EXPECT_EQ(cancelados, (QList<Currency> { reais("2,50"), reais("1,25") }));
    EXPECT_EQ(totais.cancelado, reais("3,75"));
    EXPECT_EQ(totais.vendas, reais("15,00"));
}

} // namespace
