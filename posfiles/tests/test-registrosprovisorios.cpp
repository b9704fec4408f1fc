// Records written into day files of the terminals' formats, and the day key
// turned back into a date.
#include "posfiles/RegistrosProvisorios.h"

#include "foundation/FuncArquivos.h"
#include "platform/rtl/Strings.h"
#include "posfiles/tests/ServidorTemporario.h"

using namespace Qt::StringLiterals;

namespace {

// Works on the Cupons file of terminal folder data that the base fixture sets up; the tests read
// it back byte for byte, so line ends and padding count.
class RegistrosProvisorios : public ServidorTemporario
{
protected:
    void SetUp() override
    {
        ServidorTemporario::SetUp();
        // Width of a coupon record in bytes, CR LF not included; the expected lengths in the first
        // test are worked out from it.
        Public_Registro_Cupons = 103;
    }
    QString arquivo() const { return gravacao() + u"Cupons_240812_001.Log"_s; }
};

TEST_F(RegistrosProvisorios, CouponRecordsTakeTheRecordWidthOtherKindsStayAsGiven)
{
    // 5 + 105 = 110 characters, seven over the width, so the record has to be cut.
    const QString longo = u"0000H"_s + QString(105, u'9');
    ASSERT_EQ(TFuncGerais::GravaProvisorio(arquivo(), longo, u"Cupons"_s), u"OK"_s);
    ASSERT_EQ(TFuncGerais::GravaProvisorio(arquivo(), u"0001V7891000Açúcar01"_s, u"Cupons"_s), u"OK"_s);
    ASSERT_EQ(TFuncGerais::GravaProvisorio(arquivo(), u"09 Fechamento"_s, u"Log"_s), u"OK"_s);

    // 5 + 98 = 103 bytes for the cut record and 20 + 83 = 103 for the padded one. The literal is
    // split after \xfa because the c and a that follow are hex digits and would be read into the
    // escape.
    const QByteArray esperado = "0000H" + QByteArray(98, '9') + "\r\n"
        + "0001V7891000A\xe7\xfa"
          "car01"
        + QByteArray(83, ' ') + "\r\n" + "09 Fechamento\r\n";
    EXPECT_EQ(le(arquivo()), esperado)
        << "appended in Windows-1252 with CR LF, the file created when missing";
}

TEST_F(RegistrosProvisorios, AppendingLinesAndCopyingAFile)
{
    // Success is an empty string here, where GravaProvisorio answers OK.
    EXPECT_EQ(TFuncGerais::GravaCupons2(arquivo(), u"linha 1"_s), QString());
    const QString origem = gravacao() + u"origem.Log"_s;
    // The blank line must survive the copy, and the last line, which has no line end, gets one in
    // the target.
    grava(origem, "a\r\nb\r\n\r\nc");
    TFuncGerais::LeCupons(origem, arquivo());
    EXPECT_EQ(le(arquivo()), "linha 1\r\na\r\nb\r\n\r\nc\r\n");

    // A missing source copies nothing and creates no target.
    TFuncGerais::LeCupons(gravacao() + u"nao-existe.Log"_s, gravacao() + u"alvo.Log"_s);
    EXPECT_FALSE(QFile::exists(gravacao() + u"alvo.Log"_s));
}

TEST_F(RegistrosProvisorios, AWriteThatFailsIsReported)
{
    // The folder is missing, so the file cannot be created, and the write must not create the
    // folder either.
    const QString semPasta = gravacao() + u"nao-existe/arquivo.Log"_s;
    EXPECT_EQ(TFuncGerais::GravaProvisorio(semPasta, u"x"_s, u"Cupons"_s),
        u"ERR.Erro de Acesso. Gravar em Cupom Prov."_s);
    EXPECT_EQ(TFuncGerais::GravaCupons2(semPasta, u"x"_s), u"ERR.Erro de Acesso. Gravar em Cupom"_s);
    EXPECT_FALSE(QFile::exists(semPasta));
}

TEST(Car_Dat, DayKeyToDate)
{
    EXPECT_EQ(TFuncGerais::Car_Dat(u"240812"_s), QDate(2024, 8, 12));
    EXPECT_EQ(TFuncGerais::Car_Dat(TFuncGerais::Dat_Car(QDate(2031, 1, 31))), QDate(2031, 1, 31));
    // In turn: month 13, 30 February, too short, letters in the year, and empty.
    for (const QString &ruim : { u"241332"_s, u"240230"_s, u"2408"_s, u"ab0812"_s, QString() })
        EXPECT_THROW(TFuncGerais::Car_Dat(ruim), rtl::EConvertError) << qPrintable(ruim);
}

} // namespace
