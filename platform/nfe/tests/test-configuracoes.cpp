// Settings with rules of their own, the access key and the services table.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/nfe/ACBrUtil.h"
#include "platform/nfe/ChaveAcesso.h"
#include "platform/nfe/TACBrNFe.h"
#include "platform/nfe/tests/NfeTestSupport.h"

TEST(Configuracoes, EveryTlsChoiceMeansTls12OrLater)
{
    TACBrNFe nfe;
    // Even the choices older than TLS 1.2, and the SSH one, are raised to that minimum instead of
    // being refused, so old settings still connect.
    for (TSSLType t : { LT_all, LT_SSLv2, LT_SSLv3, LT_TLSv1, LT_TLSv1_1, LT_TLSv1_2, LT_SSHv2 }) {
        nfe.SSL.SSLType = t;
        EXPECT_EQ(nfe.SSL.protocoloTls(), QSsl::TlsV1_2OrLater) << int(t);
    }
    nfe.SSL.SSLType = LT_TLSv1_3;
    EXPECT_EQ(nfe.SSL.protocoloTls(), QSsl::TlsV1_3OrLater);
}

TEST(Configuracoes, StateKeepsItsValueWhenGivenNoValidCode)
{
    TACBrNFe nfe;
    EXPECT_EQ(nfe.Configuracoes.WebServices.UF.value(), "SP");
    // Codes are matched exactly: lower case and a leading space are not corrected, and the
    // assignment is ignored without an error.
    for (const char *bad : { "", "sp", "XX", " RJ" }) {
        nfe.Configuracoes.WebServices.UF = QString::fromLatin1(bad);
        EXPECT_EQ(nfe.Configuracoes.WebServices.UF.value(), "SP") << bad;
    }
    nfe.Configuracoes.WebServices.UF = QStringLiteral("MG");
    EXPECT_EQ(nfe.Configuracoes.WebServices.UF.value(), "MG");
}

TEST(ChaveAcesso, CheckDigitTwinAndCnpj)
{
    // Published keys: remainders 0 and 5.
    EXPECT_TRUE(nfe::chaveValida("13181017921427000125650010000000309887251170"));
    // A remainder of 5 gives the check digit 11 - 5 = 6, the key's last digit, while a remainder
    // of 0 gives 0. The next two lines change that 6 to 5 and drop it, leaving 43 digits.
    EXPECT_TRUE(nfe::chaveValida("43171207364617000135550000000120141000120146"));
    EXPECT_FALSE(nfe::chaveValida("43171207364617000135550000000120141000120145"));
    EXPECT_FALSE(nfe::chaveValida("4317120736461700013555000000012014100012014"));
    // A non-digit yields -1, which cannot be mistaken for a check digit.
    EXPECT_EQ(nfe::modulo11("12a"), -1);

    const QString contingency = nfe::montarChave(35, 2026, 12, "11222333000181", 65, 1, 42, 9, "12345678");
    ASSERT_TRUE(nfe::chaveValida(contingency));
    const QString twin = nfe::chaveGemea(contingency);
    // The twin swaps the 9 for a 1 and gets its own check digit; every other field stays. Applying
    // it twice returns the first key.
    EXPECT_EQ(twin, nfe::montarChave(35, 2026, 12, "11222333000181", 65, 1, 42, 1, "12345678"));
    EXPECT_EQ(nfe::chaveGemea(twin), contingency);
    // Month 13 gives an empty key, not an exception.
    EXPECT_EQ(nfe::montarChave(35, 2026, 13, "11222333000181", 65, 1, 42, 9, "12345678"), QString());

    // The weighted sums are 102 and 120, with remainders 3 and 10 by 11, so the check digits are 8
    // and 1. All zeros would satisfy the same arithmetic and has to be refused separately.
    EXPECT_TRUE(nfe::cnpjValido("11222333000181"));
    EXPECT_FALSE(nfe::cnpjValido("11222333000182"));
    EXPECT_FALSE(nfe::cnpjValido("00000000000000"));
    EXPECT_FALSE(nfe::cnpjValido("1122233300018"));
}

TEST(TabelaServicos, StateSectionThenItsAuthoriser)
{
    const nfe::TabelaServicos shipped(nfetest::servicos());
    EXPECT_EQ(shipped.endereco("SP", 2, "QRCode"), "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode");
    // RJ authorises at SVRS but has its own QR code address.
    EXPECT_EQ(shipped.endereco("RJ", 1, "NFeAutorizacao4"),
        "https://nfce.svrs.rs.gov.br/ws/NfeAutorizacao/NFeAutorizacao4.asmx");
    EXPECT_TRUE(shipped.endereco("RJ", 1, "QRCode").contains("fazenda.rj.gov.br"));
    // An address found in neither section comes back empty, so callers must test for it.
    EXPECT_EQ(shipped.endereco("AC", 1, "QRCode"), QString());

    // A technician's table: a circular "Usar" gives nothing instead of hanging.
    QTemporaryDir dir;
    const QString path = dir.path() + "/servicos-nfce.ini";
    ASSERT_TRUE(nfetest::writeFile(
        path, "[SP_Producao]\r\nUsar=RJ_Producao\r\n[RJ_Producao]\r\nUsar=SP_Producao\r\n"));
    // SP leads to RJ and RJ back to SP, so the lookup has to notice the repetition to end.
    EXPECT_EQ(nfe::TabelaServicos(path).endereco("SP", 1, "NFeAutorizacao4"), QString());
}

TEST(ACBrUtil, DateHelpersOfTheRoads)
{
    const QDateTime dt(QDate(2026, 12, 1), QTime(9, 5, 7));
    const QString dataHora = pcnAuxiliar::DateTimeToDataHora(dt);
    // The roads take characters 7-8, 3-4 and 1-2 as yymmdd.
    EXPECT_EQ(dataHora.mid(6, 2) + dataHora.mid(2, 2) + dataHora.mid(0, 2), "261201");
    // A note without a readable emission date gives no day at all.
    EXPECT_THROW(pcnAuxiliar::DateTimeToDataHora(QDateTime()), EACBrNFeException);
    EXPECT_EQ(ACBrUtil::StringToDateTime("01/12/2026 09:05:07"), dt);
    // A one-digit day is accepted, and a missing time means midnight.
    EXPECT_EQ(ACBrUtil::StringToDateTime("1/12/2026"), QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
    // Another layout, a day the month lacks, empty text and hour 25 each throw; none is rounded to
    // a nearby date.
    for (const char *bad : { "2026-12-01T09:05:07", "31/02/2026 10:00:00", "", "01/12/2026 25:00:00" })
        EXPECT_THROW(ACBrUtil::StringToDateTime(QString::fromLatin1(bad)), EACBrNFeException) << bad;
    // Day 9 and month 3 would show a swapped order, and both need their leading zero.
    EXPECT_EQ(ACBrUtil::FormatDateBr(QDate(2026, 3, 9)), "09/03/2026");
}
