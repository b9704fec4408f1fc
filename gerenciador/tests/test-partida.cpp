/*
 * Exercises the engine's start-up without its form. One group of tests writes the configuration
 * file, calls FormCreate and checks which of three outcomes it returns: second copy, no
 * certificate, or in service. Another fills the shared configuration object directly and calls
 * ConfiguraNFCe, to follow each setting into the ACBrNFe1 component. The last checks the tick
 * interval, which is settled when the engine is constructed. FormCreate publishes its
 * configuration through the global ClObjetoIni, so tests compare or read that pointer afterwards.
 */
#include <gtest/gtest.h>

#include "gerenciador/tests/LojaTeste.h"
#include "platform/win/SingleInstance.h"
#include "posfiles/Finalizadoras.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class Partida : public LojaTeste
{
protected:
    // Has to come before FormCreate. Unlike the bare keys passed in, both folders are always
    // written, so the start can find its data.
    void configura(const QByteArray &nfce)
    {
        grava(programa() + u"Config_Corvane.Ini"_s,
            "[SERVIDORLOCAL]\r\nLeitura=" + QFile::encodeName(leitura())
                + "\r\nGravacao=" + QFile::encodeName(gravacao()) + "\r\n[NFCe]\r\n" + nfce);
    }
};

} // namespace

TEST_F(Partida, SecondCopyReadsAndWritesNothing)
{
    win::SingleInstance primeira(programa(), u"Brandel Gerenciador"_s);
    ASSERT_EQ(primeira.acquire(), win::SingleInstance::Result::Acquired);
    // A complete configuration, so the held lock is the one thing that keeps this start from going
    // into service.
    configura("NumSerieCertificado=ABC\r\n");
    TObjetoIni *antes = ClObjetoIni;
    TMotorGerenciador motor;
    EXPECT_EQ(motor.FormCreate(), TMotorGerenciador::TPartida::SegundaInstancia);
    EXPECT_TRUE(motor.PublicEncerrar);
    EXPECT_FALSE(motor.Timer1.isActive());
    // The same pointer as before means that no configuration object was created or swapped.
    EXPECT_EQ(ClObjetoIni, antes);
    // The lock is therefore tested before the start line is logged.
    EXPECT_FALSE(QFile::exists(programa() + u"Log_Gerenciador.Log"_s));
}

TEST_F(Partida, WithoutACertificateSerialTheWindowWaitsForTheParameters)
{
    configura("TipoAbiente=1\r\n");
    TMotorGerenciador motor;
    EXPECT_EQ(motor.FormCreate(), TMotorGerenciador::TPartida::SemCertificado);
    EXPECT_FALSE(motor.Timer1.isActive());
    ASSERT_EQ(dialogos.shown.size(), 1);
    EXPECT_EQ(dialogos.shown[0].text, u"Configure os Parâmetros do Cliente"_s);
    EXPECT_EQ(dialogos.shown[0].caption, u"Parametrização NFCe"_s);
    // The start line is written all the same, before the database check's.
    ASSERT_FALSE(log().isEmpty());
    // The line has fixed columns: date and time, six spaces, a nine-character tag ("Início Ge"),
    // fifty spaces, then the text. The literal 11:30:00 holds only while the fixture's clock
    // stands there.
    EXPECT_EQ(log().first(),
        rtl::DateToStr(rtl::Date()) + u"11:30:00"_s + QString(6, u' ') + u"Início Ge"_s + QString(50, u' ')
            + u"Data/Hora "_s + rtl::DateToStr(rtl::Date()) + u" 11:30:00"_s);
    EXPECT_EQ(ClObjetoIni->Gravacao, gravacao());
    // "Fin.Cnf" missing: the built-in payment types.
    EXPECT_EQ(Public_QtdFinalizadoras, 5);
    // The component keeps its design values.
    EXPECT_EQ(motor.ACBrNFe1.Configuracoes.Geral.FormaEmissao, teContingencia);
    EXPECT_EQ(motor.ACBrNFe1.Configuracoes.WebServices.TimeOut, 20000);
}

TEST_F(Partida, WithASerialTheComponentIsSetUpAndTheTimerRuns)
{
    configura("NumSerieCertificado=0A1B2C\r\nTipoAbiente=2\r\nTimeOut=9.000\r\nUF_Destino=24\r\n");
    TMotorGerenciador motor;
    EXPECT_EQ(motor.FormCreate(), TMotorGerenciador::TPartida::EmServico);
    EXPECT_TRUE(motor.Timer1.isActive());
    EXPECT_EQ(motor.Timer1.interval(), 10800);
    EXPECT_TRUE(dialogos.shown.isEmpty());
    const TConfiguracoes &c = motor.ACBrNFe1.Configuracoes;
    EXPECT_EQ(c.Certificados.NumeroSerie, u"0A1B2C"_s);
    EXPECT_EQ(c.WebServices.Ambiente, taProducao);
    // "9.000" in the file becomes 9000: the dot is dropped, not read as a decimal point.
    EXPECT_EQ(c.WebServices.TimeOut, 9000);
    EXPECT_EQ(c.WebServices.UF.value(), u"SP"_s);
}

TEST_F(Partida, ComponentSettingsFromTheConfiguration)
{
    TMotorGerenciador motor;
    // Filled by hand with no file and no FormCreate, so ConfiguraNFCe is tested alone.
    TObjetoIni &o = ini();
    o.xNumSerieCert = u"0A1B2C"_s;
    // These numbers, kept as text, select enumerators: "2" here gives libCapicom, and "8" for
    // xFormaEmissao gives teOffLine.
    o.xSSLLib = u"2"_s;
    o.xCryptLib = u"2"_s;
    o.xHttpLib = u"1"_s;
    o.xXmlSignLib = u"3"_s;
    o.xFormaEmissao = u"8"_s;
    o.xModeloDF = u"1"_s;
    o.xVersaoDF = u"0"_s;
    o.xSSLType = u"5"_s;
    o.xTime_Out = u"20.000"_s;
    o.xAguardar = u"abc"_s;
    o.xTentativas = u"3"_s;
    o.xIntervalo = u"2500"_s;
    o.xIdCSC = u"000002"_s;
    o.xCSC = u"SEGREDO"_s;
    o.Emit_Estado = u"RJ"_s;
    o.Salva_XMLS = u"/prog/XML/"_s;
    o.Salva_Cancel = u"/prog/XML/Cancelados/"_s;
    o.Pasta_Schemas = u"/prog/Schemas"_s;
    o.Proxy_Host = u"proxy.loja"_s;
    o.Proxy_Porta = u"3128"_s;
    // Filled in first, so that finding both empty later proves ConfiguraNFCe clears them.
    motor.ACBrNFe1.Configuracoes.Certificados.ArquivoPFX = u"/algum/arquivo.pfx"_s;
    motor.ACBrNFe1.Configuracoes.Certificados.Senha = u"x"_s;

    // Only the exact text "1" selects taHomologacao; anything else, even " 1" with a leading space
    // or an empty text, means taProducao.
    const struct
    {
        const char *tipoAmbiente;
        TpcnTipoAmbiente ambiente;
    } ambientes[] = { { "1", taHomologacao }, { "2", taProducao }, { "0", taProducao }, { "", taProducao },
        { " 1", taProducao } };
    for (const auto &a : ambientes) {
        o.TipoAbiente = QString::fromLatin1(a.tipoAmbiente);
        // Runs again on the same engine, so each pass must overwrite the last: "2" has to undo the
        // taHomologacao left by "1".
        motor.ConfiguraNFCe();
        EXPECT_EQ(motor.ACBrNFe1.Configuracoes.WebServices.Ambiente, a.ambiente) << a.tipoAmbiente;
    }

    const TConfiguracoes &c = motor.ACBrNFe1.Configuracoes;
    EXPECT_EQ(c.Certificados.ArquivoPFX, QString()); // the store, by serial number
    EXPECT_EQ(c.Certificados.Senha, QString());
    EXPECT_EQ(c.Certificados.NumeroSerie, u"0A1B2C"_s);
    EXPECT_EQ(c.Geral.SSLLib, libCapicom);
    EXPECT_EQ(c.Geral.SSLCryptLib, cryCapicom);
    EXPECT_EQ(c.Geral.SSLHttpLib, httpWinINet);
    EXPECT_EQ(c.Geral.SSLXmlSignLib, xsMsXmlCapicom);
    EXPECT_EQ(c.Geral.FormaEmissao, teOffLine);
    EXPECT_EQ(c.Geral.ModeloDF, moNFCe);
    EXPECT_EQ(c.Geral.VersaoDF, ve400); // whatever is configured
    EXPECT_EQ(c.Geral.VersaoQRCode, veqr200);
    EXPECT_TRUE(c.Geral.Salvar);
    EXPECT_TRUE(c.Geral.ExibirErroSchema);
    EXPECT_TRUE(c.Geral.RetirarAcentos);
    EXPECT_TRUE(c.Geral.AtualizarXMLCancelado); // a design value that stays
    EXPECT_EQ(c.Geral.IdCSC, u"000002"_s);
    EXPECT_EQ(c.Geral.CSC, u"SEGREDO"_s);
    EXPECT_EQ(c.WebServices.UF.value(), u"RJ"_s);
    EXPECT_EQ(c.WebServices.TimeOut, 20000); // the digits of "20.000"
    EXPECT_EQ(c.WebServices.AguardarConsultaRet, 0); // no digit at all
    EXPECT_EQ(c.WebServices.Tentativas, 3);
    EXPECT_EQ(c.WebServices.IntervaloTentativas, 2500);
    EXPECT_FALSE(c.WebServices.AjustaAguardaConsultaRet);
    EXPECT_FALSE(c.WebServices.Visualizar);
    EXPECT_EQ(c.WebServices.ProxyHost, u"proxy.loja"_s);
    EXPECT_EQ(c.WebServices.ProxyPort, u"3128"_s);
    EXPECT_EQ(c.WebServices.QuebradeLinha, u"|"_s);
    EXPECT_EQ(motor.ACBrNFe1.SSL.SSLType, LT_TLSv1_2);
    EXPECT_EQ(c.Arquivos.PathSalvar, u"/prog/XML/"_s);
    // One setting feeds two paths: Salva_XMLS gives PathSalvar and PathNFe, Salva_Cancel gives
    // PathInu and PathEvento.
    EXPECT_EQ(c.Arquivos.PathNFe, u"/prog/XML/"_s);
    EXPECT_EQ(c.Arquivos.PathSchemas, u"/prog/Schemas"_s);
    EXPECT_EQ(c.Arquivos.PathInu, u"/prog/XML/Cancelados/"_s);
    EXPECT_EQ(c.Arquivos.PathEvento, u"/prog/XML/Cancelados/"_s);
    EXPECT_FALSE(c.Arquivos.Salvar);

    // A setting whose digits do not fit a whole number stops the set-up.
    o.xTime_Out = u"99999999999"_s;
    // 99999999999 is beyond 2147483647, the 32-bit limit. It throws, whereas text without digits
    // quietly gives 0.
    EXPECT_ANY_THROW(motor.ConfiguraNFCe());
}

TEST_F(Partida, OnlyTheTestSettingShortensTheTick)
{
    // A fresh engine each time, because the variable is read during construction and a later
    // change would not reach an existing timer.
    EXPECT_EQ(TMotorGerenciador().Timer1.interval(), 10800);
    qputenv(TMotorGerenciador::kVariavelIntervaloTeste, "250");
    EXPECT_EQ(TMotorGerenciador().Timer1.interval(), 250);
    // Text that is not a number falls back to the normal 10800.
    qputenv(TMotorGerenciador::kVariavelIntervaloTeste, "zero");
    EXPECT_EQ(TMotorGerenciador().Timer1.interval(), 10800);
    // The environment belongs to the whole process, so a leftover value would shorten the timer in
    // later tests. The checks above are EXPECTs, which do not return early, so this line is
    // reached even when one fails.
    qunsetenv(TMotorGerenciador::kVariavelIntervaloTeste);
}
