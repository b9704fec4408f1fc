// The census of a terminal's XML files in a day folder: which versions it
// deletes, what it counts and totals, and how it sorts.
#include "posfiles/CensoXml.h"

#include "posfiles/TotaisDia.h"
#include "posfiles/tests/ServidorTemporario.h"

using namespace Qt::StringLiterals;

namespace {

// An access key of terminal (series) serie, note numero, emission type tipo.
QString chave(int numero, const QString &serie = u"001"_s, QChar tipo = u'1')
{
    return u"33240812345678000190650"_s.left(22) + serie + QString::number(numero).rightJustified(9, u'0')
        + tipo + u"12345678"_s + u'7';
}

QString nome(const QString &chaveNota, const QString &token, const QString &ext = u".XML"_s,
    const QString &pdv = u"001"_s, QChar separador = u'-')
{
    return chaveNota + separador + pdv + u'-' + token + ext;
}

// A document whose total is valor (written as the XML has it, with a point).
QByteArray nota(const QByteArray &valor)
{
    return "<?xml version=\"1.0\" "
           "encoding=\"UTF-8\"?>\r\n<NFe><infNFe><total><ICMSTot>\r\n<vProd>999.99</vProd>"
           "<vNF>"
        + valor + "</vNF>\r\n</ICMSTot></total></infNFe></NFe>\r\n";
}

QStringList ordenados(QStringList nomes)
{
    nomes.sort();
    return nomes;
}

class Censo : public ServidorTemporario
{
protected:
    void SetUp() override
    {
        ServidorTemporario::SetUp();
        ASSERT_TRUE(QDir().mkpath(dia()));
        // Figures of an earlier census, which this one must replace.
        pXML_Cp_Qt = pXML_Cp_CAN = 99;
        pXML_Cp_tot = pXML_Vl_CAN = rtl::Currency::fromInt(99);
    }
    QString dia() const { return gravacao() + u"240812/"_s; }
    void poe(const QString &arquivo, const QByteArray &conteudo = nota("1.00"))
    {
        grava(dia() + arquivo, conteudo);
    }
    void censo(const QString &pdv = u"001"_s) { ASSERT_TRUE(TFuncGerais::Le_XMLs(dia() + u"*.*"_s, pdv)); }
    static rtl::Currency reais(const char *texto) { return rtl::StrToCurr(QString::fromLatin1(texto)); }
};

TEST_F(Censo, KeepsTheBestVersionOfEachDocumentAndTotalsWhatRemains)
{
    const QString a = chave(1), b = chave(2), c = chave(3), d = chave(4);
    // a: contingency and authorised versions; the authorised one has another case of extension.
    poe(nome(a, u"CT"_s), nota("12.50"));
    poe(nome(a, u"OK"_s, u".Xml"_s), nota("12.50"));
    // b: authorised, and cancelled in three steps.
    poe(nome(b, u"OK"_s), nota("7.25"));
    poe(nome(b, u"CT-CAN-CT"_s), "<evento/>");
    poe(nome(b, u"OK-CAN-CT"_s), "<evento/>");
    poe(nome(b, u"OK-CAN-OK"_s), "<evento/>");
    // c: contingency only, its value split over two lines.
    poe(nome(c, u"CT"_s), "<NFe><vNF>1\r\n00.00</vNF></NFe>");
    // d: refused; not part of the census.
    poe(nome(d, u"ER.539"_s), nota("5.00"));
    // Another terminal with the same keys and the day files.
    poe(nome(a, u"CT"_s, u".XML"_s, u"002"_s), nota("3.00"));
    poe(nome(a, u"OK"_s, u".XML"_s, u"002"_s), nota("3.00"));
    poe(u"Cupons_240812_001.Log"_s, "0000H\r\n");

    censo();

    EXPECT_EQ(ordenados(nomes(dia())),
        ordenados({ nome(a, u"CT"_s, u".XML"_s, u"002"_s), nome(a, u"OK"_s, u".XML"_s, u"002"_s),
            nome(a, u"OK"_s, u".Xml"_s), nome(d, u"ER.539"_s), nome(b, u"OK-CAN-OK"_s), nome(b, u"OK"_s),
            nome(c, u"CT"_s), u"Cupons_240812_001.Log"_s }))
        << "of terminal 001 the contingency version of a and the pending cancellations of b are gone";
    EXPECT_EQ(pXML_Cp_Qt, 3);
    EXPECT_EQ(pXML_Cp_CAN, 1);
    EXPECT_EQ(pXML_Cp_tot, reais("119,75"));
    EXPECT_EQ(pXML_Vl_CAN, reais("7,25"));
}

TEST_F(Censo, VersionsAreTheSameDocumentOnlyWithTheSameKeySeparatorAndTerminal)
{
    const QString a = chave(1);
    poe(nome(a, u"CT"_s), nota("10.00"));
    poe(nome(a, u"OK"_s, u".XML"_s, u"001"_s, u'_'), nota("10.00"));
    // The twin key (emission type 9) is another name, another document here.
    poe(nome(chave(1, u"001"_s, u'9'), u"OK"_s), nota("10.00"));
    censo();
    EXPECT_EQ(nomes(dia()).size(), 3);
    EXPECT_EQ(pXML_Cp_Qt, 3);
    EXPECT_EQ(pXML_Cp_tot, reais("30"));
}

TEST_F(Censo, CancellationTokensRankAndTheirCaseDoesNotMatter)
{
    const QString a = chave(1);
    poe(nome(a, u"OK"_s), nota("4.00"));
    // The terminals write ".XML"; a copy with ".Xml" is the same file to the
    // store's server and must be superseded all the same.
    poe(nome(a, u"CT-CAN-OK"_s, u".Xml"_s), "<evento/>");
    poe(nome(a, u"OK-CAN-OK"_s), "<evento/>");
    poe(nome(a, u"CT-CAN-CT"_s, u".xml"_s), "<evento/>");
    censo();
    EXPECT_EQ(ordenados(nomes(dia())), ordenados({ nome(a, u"OK-CAN-OK"_s), nome(a, u"OK"_s) }));
    EXPECT_EQ(pXML_Cp_CAN, 1) << "each cancellation counted once";
    EXPECT_EQ(pXML_Vl_CAN, reais("4"));
}

TEST_F(Censo, NothingToCountGivesZeros)
{
    // Only cancellation files of the terminal: every figure is zero, the
    // cancellations too, and nothing is read.
    poe(nome(chave(1), u"OK-CAN-OK"_s), "<evento/>");
    poe(nome(chave(2), u"OK"_s, u".XML"_s, u"002"_s), nota("8.00"));
    censo();
    EXPECT_EQ(pXML_Cp_Qt, 0);
    EXPECT_EQ(pXML_Cp_CAN, 0);
    EXPECT_EQ(pXML_Cp_tot, rtl::Currency());
    EXPECT_EQ(pXML_Vl_CAN, rtl::Currency());

    // A missing day folder: zeros, nothing raised.
    pXML_Cp_Qt = 5;
    EXPECT_TRUE(TFuncGerais::Le_XMLs(gravacao() + u"991231/*.*"_s, u"001"_s));
    EXPECT_EQ(pXML_Cp_Qt, 0);

    // A document without a total counts with 0.
    poe(nome(chave(3), u"OK"_s), "<NFe/>");
    censo();
    EXPECT_EQ(pXML_Cp_Qt, 1);
    EXPECT_EQ(pXML_Cp_tot, rtl::Currency());
}

TEST_F(Censo, AFileGoneBeforeItIsReadIsLeftOutAnUnreadableOneStopsTheCensus)
{
    poe(nome(chave(1), u"OK"_s), nota("2.00"));
    // Listed but gone when read: a link whose file Gerenciador just moved away.
    ASSERT_TRUE(QFile::link(dia() + u"movido.xml"_s, dia() + nome(chave(2), u"OK"_s)));
    censo();
    EXPECT_EQ(pXML_Cp_Qt, 1);
    EXPECT_EQ(pXML_Cp_tot, reais("2"));

    ilegivel(dia() + nome(chave(3), u"OK"_s));
    try {
        TFuncGerais::Le_XMLs(dia() + u"*.*"_s, u"001"_s);
        ADD_FAILURE() << "an unreadable document must stop the census";
    } catch (const std::runtime_error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(nome(chave(3), u"OK"_s))) << e.what();
    }
}

TEST(SortArray, AscendingByCodeUnitsEmptyFirst)
{
    QStringList m { u"b"_s, QString(), u"B"_s, u"é"_s, u"ab"_s, u"a"_s, u"b"_s };
    TFuncGerais::SortArray(m);
    EXPECT_EQ(m, (QStringList { QString(), u"B"_s, u"a"_s, u"ab"_s, u"b"_s, u"b"_s, u"é"_s }));
    QStringList vazia;
    TFuncGerais::SortArray(vazia);
    EXPECT_TRUE(vazia.isEmpty());
}

} // namespace
