// The invalidation's settings: what the reader takes from the configuration
// file, how the component is set up from it, the failure text, and the clean-up
// of the save folder that Gerenciador shares.
#include "nulvane/Inutilizacao.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "nulvane/tests/NulvaneTestSupport.h"
#include "testing/dialogs/RecordingDialogs.h"

using namespace Qt::StringLiterals;
using namespace nulvane;
using namespace nulvanetest;

// Puts a configuration file into the fixture's program folder, reads it with LeConfiguracao and
// hands the result to TransfereDados, then compares the settings of a TACBrNFe with what the file
// said. The fixture joins these steps in two helpers: one stops after reading, the other goes on
// to the component. Refusals come back as false plus messages collected by RecordingDialogs, which
// pile up within a test until they are cleared. The DANFE set-up and the clean-up of the save
// folder work on the same program folder, while the pure text functions are tested without the
// fixture.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// GoogleTest builds a new fixture for each test, so settings files and messages do not carry over.
// The component is no member: a test makes its own, and may keep one over two calls to see what
// the second changes.
class Inutilizacao : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test goes on without a usable
    // program folder.
    void SetUp() override { ASSERT_TRUE(pf.valid()); }

    TConfigInutilizacao ler(const Configuracao &c)
    {
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns one.
        EXPECT_TRUE(pf.writeConfig(c));
        return LeConfiguracao();
    }

    // Read and applied to a fresh component; the messages are in `dialogs`.
    bool aplicar(const Configuracao &c, TACBrNFe &nfe)
    {
        // Four of the values travel twice, inside cfg and as arguments of their own. A false
        // result means the settings were refused; the caller then looks in `dialogs` for the
        // reason.
        const TConfigInutilizacao cfg = ler(c);
        return TransfereDados(
            cfg, cfg.pCaminho, cfg.pSEnhaCert, cfg.pSerieCert, cfg.Public_UF_Loja, nfe, nullptr);
    }

    // LeConfiguracao is given no path, so what it reads depends on this folder; the expected
    // default paths start with pf.path() for the same reason.
    ProgramFolder pf;
    // Messages of several calls add up in one list. A test that counts them or compares the whole
    // list must clear it between cases.
    RecordingDialogs dialogs;
};

TEST_F(Inutilizacao, MissingFileReadsTheDefaultsAndCreatesFourFolders)
{
    // Read directly and not through ler(), which would write a file first.
    const TConfigInutilizacao c = LeConfiguracao();
    EXPECT_EQ(c.pCaminho, pf.path() + u"Certificados"_s);
    EXPECT_EQ(c.p_pathschemas, pf.path() + u"Schemas"_s);
    EXPECT_EQ(c.p_pathsalvar, pf.path() + u"XML/Cancelados"_s);
    EXPECT_EQ(c.p_ambiente, u"1"_s);
    // The reader hands on 3500 as it stands. The lower bound of 5000 is applied later, when the
    // component is set up.
    EXPECT_EQ(c.p_timeout, u"3500"_s);
    EXPECT_EQ(c.p_aguardar, u"2000"_s);
    EXPECT_EQ(c.p_tentativas, u"3"_s);
    EXPECT_EQ(c.p_intervalo, u"2500"_s);
    EXPECT_EQ(c.p_formaemissao, u"0"_s);
    EXPECT_EQ(c.p_modelodf, u"1"_s);
    EXPECT_EQ(c.p_versaodf, u"3"_s);
    EXPECT_EQ(c.p_ssllib, u"2"_s);
    EXPECT_EQ(c.p_cryptlib, u"2"_s);
    EXPECT_EQ(c.p_httplib, u"1"_s);
    EXPECT_EQ(c.p_xmlsignlib, u"3"_s);
    EXPECT_EQ(c.p_sssltype, u"0"_s);
    // Qt treats a null and an empty QString as equal, so this accepts either.
    EXPECT_EQ(c.pCNPJ, QString());
    EXPECT_EQ(c.pSEnhaCert, QString());
    // No UF_Destino either: the writer's default state index, RJ.
    EXPECT_EQ(c.Public_UF_Loja, u"RJ"_s);

    for (const char *folder : { "Certificados", "Schemas", "XML", "XML/Contingencia" })
        EXPECT_TRUE(QDir(pf.path() + QLatin1String(folder)).exists()) << folder;
    // The save folder is the component set-up's to create.
    EXPECT_FALSE(QDir(pf.cancelados()).exists());
}

// One key per row, with the field it should land in. Values too short to be a folder, such as "C:"
// and "XS", give way to the default folder, backslashes come back as slashes, and a layout version
// under 3 is read as 3.
TEST_F(Inutilizacao, FolderKeysAndTheLayoutVersion)
{
    struct Caso
    {
        const char *chave;
        const char *valor;
        // A pointer to member lets one loop check a different field of the result in each row.
        QString TConfigInutilizacao::*campo;
        QString esperado;
    };
    const QString pp = pf.path();
    const Caso casos[] = {
        // A drive letter and its colon are no folder: the program folder's own.
        { "Certificado", "C:", &TConfigInutilizacao::pCaminho, pp + u"Certificados"_s },
        { "Certificado", "C:\\Certificados\\loja.pfx", &TConfigInutilizacao::pCaminho,
            u"C:/Certificados/loja.pfx"_s },
        { "Pasta_Schemas", "XS", &TConfigInutilizacao::p_pathschemas, pp + u"Schemas"_s },
        { "Salva_Cancel", "", &TConfigInutilizacao::p_pathsalvar, pp + u"XML/Cancelados"_s },
        { "Salva_Cancel", "D:\\NFe\\Canc", &TConfigInutilizacao::p_pathsalvar, u"D:/NFe/Canc"_s },
        { "VersaoDF", "2", &TConfigInutilizacao::p_versaodf, u"3"_s },
        { "VersaoDF", "10", &TConfigInutilizacao::p_versaodf, u"3"_s }, // sorts before "3" as text
        { "VersaoDF", "3", &TConfigInutilizacao::p_versaodf, u"3"_s },
        { "VersaoDF", "4", &TConfigInutilizacao::p_versaodf, u"4"_s },
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.chave) + "=" + c.valor);
        // Salva_XMLS is set in every row to a folder no row expects. With Salva_Cancel empty the
        // result must still be XML/Cancelados, so a reader that fell back on Salva_XMLS would be
        // noticed.
        const TConfigInutilizacao cfg
            = ler(Configuracao()
                      .set(u"NFCe"_s, QLatin1String(c.chave), QLatin1String(c.valor))
                      .set(u"NFCe"_s, u"Salva_XMLS"_s, u"/outra/pasta"_s));
        // The member access in c.campo binds tighter than .*, so this picks the field named by the
        // row out of cfg.
        EXPECT_EQ(cfg.*c.campo, c.esperado);
    }
}

// No program writes Emit_Estado: the store's state comes from UF_Destino then.
TEST_F(Inutilizacao, TheStateIsEmitEstadoOrElseTheOneOfUFDestino)
{
    // Two results per row: `lido` is what the reader returns, `noComponente` what the component
    // ends up with. They part where the text read is no known code: "rj" is read as "rj", yet the
    // component stays at SP, the state it starts with. Index 27 is the first one past the 27
    // codes, which run from 0 to 26, and reads as empty.
    const struct
    {
        const char *name;
        const char *emitEstado; // nullptr: key absent
        const char *ufDestino; // nullptr: key absent
        const char *lido;
        const char *noComponente;
    } casos[] = {
        { "absent key, index 18", nullptr, "18", "RJ", "RJ" },
        { "empty key, index 24", "", "24", "SP", "SP" },
        { "absent key and index", nullptr, nullptr, "RJ", "RJ" },
        { "key set", "MG", "18", "MG", "MG" },
        // Not one of the 27 upper-case codes: the component keeps its state.
        { "lower case", "rj", "18", "rj", "SP" },
        { "bad index", nullptr, "27", "", "SP" },
        { "index not a number", nullptr, "RJ", "", "SP" },
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.name);
        Configuracao conf = configuracaoDaLoja();
        // An absent key and a bad one differ: without UF_Destino the default index gives RJ, while
        // "27" gives an empty state. The key therefore has to be dropped, not set to an empty
        // text.
        if (c.ufDestino)
            conf.set(u"NFCe"_s, u"UF_Destino"_s, QLatin1String(c.ufDestino));
        else
            conf.drop(u"NFCe"_s, u"UF_Destino"_s);
        // A null entry leaves the base configuration alone, so those rows need
        // configuracaoDaLoja() to bring no state of its own in this key.
        if (c.emitEstado)
            conf.set(u"EMITENTE"_s, u"Emit_Estado"_s, QLatin1String(c.emitEstado));
        EXPECT_EQ(ler(conf).Public_UF_Loja, QLatin1String(c.lido));
        // A component used before could still hold the state of the previous row, and SP would no
        // longer show that the setting was passed over.
        TACBrNFe nfe;
        // An unknown state is no refusal: the call succeeds for "rj" and for the empty text as
        // well.
        EXPECT_TRUE(aplicar(conf, nfe)) << dialogs.texts().join(u" | "_s).toStdString();
        EXPECT_EQ(nfe.Configuracoes.WebServices.UF.value(), QLatin1String(c.noComponente));
    }
}

// A value under its bound is replaced, not raised to the bound. Aguardar accepts 1000, but 999
// becomes 2000; Tentativas accepts 1, but 0 becomes 5; Intervalo accepts 1000, but 999 becomes
// 3000. Only for TimeOut are bound and replacement the same, 5000. The rows sit on both sides of
// each bound to pin it exactly.
TEST_F(Inutilizacao, TimingSettingsHaveTheirLowerBounds)
{
    const struct
    {
        const char *chave;
        const char *valor;
        int TWebServicesConf::*campo;
        int aplicado;
    } casos[] = {
        { "TimeOut", "3000", &TWebServicesConf::TimeOut, 5000 },
        { "TimeOut", "4999", &TWebServicesConf::TimeOut, 5000 },
        { "TimeOut", "5000", &TWebServicesConf::TimeOut, 5000 },
        { "TimeOut", "8000", &TWebServicesConf::TimeOut, 8000 },
        { "Aguardar", "0", &TWebServicesConf::AguardarConsultaRet, 2000 },
        { "Aguardar", "999", &TWebServicesConf::AguardarConsultaRet, 2000 },
        { "Aguardar", "1000", &TWebServicesConf::AguardarConsultaRet, 1000 },
        { "Tentativas", "0", &TWebServicesConf::Tentativas, 5 },
        { "Tentativas", "1", &TWebServicesConf::Tentativas, 1 },
        { "Intervalo", "999", &TWebServicesConf::IntervaloTentativas, 3000 },
        { "Intervalo", "1000", &TWebServicesConf::IntervaloTentativas, 1000 },
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.chave) + "=" + c.valor);
        // A new component per row, so a value left by an earlier row cannot pass for the one
        // expected here.
        TACBrNFe nfe;
        ASSERT_TRUE(aplicar(
            configuracaoDaLoja().set(u"NFCe"_s, QLatin1String(c.chave), QLatin1String(c.valor)), nfe));
        EXPECT_EQ(nfe.Configuracoes.WebServices.*c.campo, c.aplicado);
    }
    // The defaults of a file without these keys.
    TACBrNFe nfe;
    // An absent key is not the same as a value that is too low: the reader's defaults of 3
    // attempts and 2500 pass their bounds and stay, where a low value would give 5 and 3000. The
    // default time-out of 3500 is under its bound and comes out as 5000.
    ASSERT_TRUE(aplicar(configuracaoDaLoja(), nfe));
    EXPECT_EQ(nfe.Configuracoes.WebServices.TimeOut, 5000);
    EXPECT_EQ(nfe.Configuracoes.WebServices.AguardarConsultaRet, 2000);
    EXPECT_EQ(nfe.Configuracoes.WebServices.Tentativas, 3);
    EXPECT_EQ(nfe.Configuracoes.WebServices.IntervaloTentativas, 2500);
    // Covers the rows above too, since the list was not cleared: a low value is replaced without
    // telling the user.
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(u" | "_s).toStdString();
}

// The file is read anew for every request: a certificate the component holds
// from before must not sign the next one after the settings changed.
TEST_F(Inutilizacao, TheComponentLetsGoOfTheCertificateItHeld)
{
    const TestPki &pki = TestPki::shared();
    // The certificate has to be in the store before CertCNPJ is asked for it below.
    pf.importCertificate();
    TACBrNFe nfe;
    ASSERT_TRUE(aplicar(configuracaoDaLoja(), nfe)) << dialogs.texts().join(u" | "_s).toStdString();
    // More than a check: after this answer the component holds a certificate, without which the
    // second half would prove nothing.
    ASSERT_EQ(nfe.SSL.CertCNPJ(), pki.cnpj);

    // The same component is set up again, now with a serial number that belongs to no certificate
    // in the store.
    ASSERT_TRUE(aplicar(configuracaoDaLoja().set(u"NFCe"_s, u"NumSerieCertificado"_s, u"0ABC"_s), nfe));
    EXPECT_EQ(nfe.Configuracoes.Certificados.NumeroSerie, u"0ABC"_s);
    // A component still holding the first certificate would answer with its CNPJ here; the
    // exception shows it looked for the new serial and found none.
    EXPECT_THROW(nfe.SSL.CertCNPJ(), EACBrNFeException);
}

// Each key of the file reaches its own setting: values unlike the defaults and
// unlike each other, so a key read into the wrong setting, or not at all, shows.
TEST_F(Inutilizacao, EachBackEndAndProxyKeyReachesItsSetting)
{
    TACBrNFe nfe;
    // The keys must be spelt as the reader knows them, "XmlSignLig" included; under another
    // spelling the default would be used and the matching check below would fail.
    ASSERT_TRUE(aplicar(configuracaoDaLoja()
                            .set(u"NFCe"_s, u"SSLLib"_s, u"1"_s)
                            .set(u"NFCe"_s, u"CryptLib"_s, u"3"_s)
                            .set(u"NFCe"_s, u"HttpLib"_s, u"4"_s)
                            .set(u"NFCe"_s, u"XmlSignLig"_s, u"2"_s)
                            .set(u"NFCe"_s, u"SSLType"_s, u"5"_s)
                            .set(u"NFCe"_s, u"FormaEmissao"_s, u"6"_s)
                            .set(u"NFCe"_s, u"ModeloDF"_s, u"0"_s)
                            .set(u"NFCe"_s, u"VersaoDF"_s, u"2"_s)
                            .set(u"NFCe"_s, u"Proxy_Host"_s, u"proxy.loja"_s)
                            .set(u"NFCe"_s, u"Proxy_Porta"_s, u"3128"_s)
                            .set(u"NFCe"_s, u"Proxy_Usuario"_s, u"caixa"_s)
                            .set(u"NFCe"_s, u"Proxy_Senha"_s, u"segredo"_s),
        nfe))
        << dialogs.texts().join(u" | "_s).toStdString();
    const TConfiguracoes &c = nfe.Configuracoes;
    EXPECT_EQ(c.Geral.SSLLib, libOpenSSL);
    EXPECT_EQ(c.Geral.SSLCryptLib, cryWinCrypt);
    EXPECT_EQ(c.Geral.SSLHttpLib, httpIndy);
    EXPECT_EQ(c.Geral.SSLXmlSignLib, xsMsXml);
    // The protocol is kept in the SSL part of the component, not under Configuracoes like its
    // neighbours.
    EXPECT_EQ(nfe.SSL.SSLType, LT_TLSv1_2);
    EXPECT_EQ(c.Geral.FormaEmissao, teSVCRS);
    EXPECT_EQ(c.Geral.ModeloDF, moNFe);
    EXPECT_EQ(c.Geral.VersaoDF, ve400); // 2 is raised to 3
    EXPECT_EQ(c.WebServices.ProxyHost, u"proxy.loja"_s);
    EXPECT_EQ(c.WebServices.ProxyPort, u"3128"_s);
    EXPECT_EQ(c.WebServices.ProxyUser, u"caixa"_s);
    EXPECT_EQ(c.WebServices.ProxyPass, u"segredo"_s);
}

TEST_F(Inutilizacao, TheComponentSavesEverythingIntoTheSaveFolderAndShowsItsSummary)
{
    TACBrNFe nfe;
    // Filled beforehand, so that the empty value found below proves the set-up clears it and not
    // merely that it was never set.
    nfe.Configuracoes.Geral.IdCSC = u"000001"_s;
    ASSERT_TRUE(aplicar(configuracaoDaLoja(), nfe));
    const TConfiguracoes &c = nfe.Configuracoes;
    EXPECT_EQ(c.Certificados.ArquivoPFX, pf.path() + u"Certificados"_s);
    EXPECT_EQ(c.Certificados.NumeroSerie, TestPki::shared().storeSerialHex);
    EXPECT_EQ(c.Certificados.Senha, QString());
    // Four separate settings must name one folder, the one ApagarSoap later cleans. A file saved
    // elsewhere would be out of its reach.
    for (const QString *p :
        { &c.Arquivos.PathSalvar, &c.Arquivos.PathInu, &c.Arquivos.PathEvento, &c.Arquivos.PathNFe })
        EXPECT_EQ(*p, pf.cancelados());
    EXPECT_EQ(c.Arquivos.PathSchemas, schemas());
    EXPECT_TRUE(c.Geral.Salvar);
    EXPECT_TRUE(c.WebServices.Visualizar);
    // Unlike Geral.Salvar above, this one stays off; the two flags are set independently.
    EXPECT_FALSE(c.WebServices.Salvar);
    EXPECT_EQ(c.Geral.IdCSC, QString());
    EXPECT_EQ(c.Geral.ModeloDF, moNFCe);
    EXPECT_EQ(c.Geral.VersaoDF, ve400);
    EXPECT_EQ(c.WebServices.Ambiente, taHomologacao);
    // The save folder is created when missing.
    EXPECT_TRUE(QDir(pf.cancelados()).exists());

    // Of these three values "1" alone selects homologation. "0" and "2" both lead to production,
    // so the test environment has to be chosen explicitly.
    const struct
    {
        const char *valor;
        TpcnTipoAmbiente ambiente;
    } ambientes[] = { { "0", taProducao }, { "1", taHomologacao }, { "2", taProducao } };
    for (const auto &a : ambientes) {
        TACBrNFe outro;
        ASSERT_TRUE(
            aplicar(configuracaoDaLoja().set(u"NFCe"_s, u"TipoAbiente"_s, QLatin1String(a.valor)), outro));
        EXPECT_EQ(outro.Configuracoes.WebServices.Ambiente, a.ambiente) << a.valor;
    }
}

// Three refusals, each with its own component. The first is a value that cannot be converted, the
// other two are folders that are missing or cannot be made; these show two messages, the path
// first and then the advice.
TEST_F(Inutilizacao, SettingsThatCannotBeAppliedAreReported)
{
    {
        TACBrNFe nfe;
        EXPECT_FALSE(aplicar(configuracaoDaLoja().set(u"NFCe"_s, u"TimeOut"_s, u"5 s"_s), nfe));
        // Fatal, because the lines below index the first message.
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_TRUE(dialogs.shown[0].text.startsWith(u"Erro: "_s)) << dialogs.shown[0].text.toStdString();
        EXPECT_TRUE(dialogs.shown[0].text.contains(u"5 s"_s));
        EXPECT_EQ(dialogs.shown[0].caption, u"Parametrização Web Service Receita"_s);
        // The rest of the block did not run.
        EXPECT_EQ(nfe.Configuracoes.Arquivos.PathInu, QString());
    }
    // The next block compares the complete list of messages, so the one from the bad time-out has
    // to go first.
    dialogs.clear();
    {
        TACBrNFe nfe;
        const QString semSchemas = pf.path() + u"nao-ha"_s;
        // A missing schema folder is reported and not created, in contrast to a missing save
        // folder.
        EXPECT_FALSE(aplicar(configuracaoDaLoja().set(u"NFCe"_s, u"Pasta_Schemas"_s, semSchemas), nfe));
        EXPECT_EQ(dialogs.texts(),
            (QStringList { u"Pasta de Schemas não Encontrada "_s + semSchemas,
                u"Crie a Pasta e Coloque os Schemas da NFe na mesma"_s }));
        EXPECT_EQ(dialogs.shown[1].caption, u"Dados de Parametrização da NFe"_s);
    }
    dialogs.clear();
    {
        // A plain file stands where the path needs a folder. Creating "arquivo/Cancelados" then
        // fails whatever rights the user running the test has.
        ASSERT_TRUE(writeFile(pf.path() + u"arquivo"_s, "x"));
        const QString impossivel = pf.path() + u"arquivo/Cancelados"_s;
        TACBrNFe nfe;
        EXPECT_FALSE(aplicar(configuracaoDaLoja().set(u"NFCe"_s, u"Salva_Cancel"_s, impossivel), nfe));
        EXPECT_EQ(dialogs.texts(),
            (QStringList { u"Pasta onde Salva XMLs "_s + impossivel,
                u"Crie a Pasta. Certifique-se que o Caminho esteja Correto"_s }));
        EXPECT_EQ(dialogs.shown[1].caption, u"Dados de Parametrização da NFe"_s);
    }
}

// Runs the set-up twice on one object, without the template and then with it, so the second run
// also shows that a failed attempt does not stand in the way of a later one.
TEST_F(Inutilizacao, ConfiguraDanfeNeedsThePortraitTemplate)
{
    TACBrNFeDANFEFR danfe;
    const QString modelo = pf.path() + u"Relatorios/DANFeRetrato.fr3"_s;
    EXPECT_FALSE(ConfiguraDanfe(danfe));
    // Exactly one message, and the count is compared again after the successful run to show that
    // success is silent.
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, u"Não Achei o Modelo "_s + modelo + u", avise ao Suporte"_s);
    EXPECT_EQ(dialogs.shown[0].caption, u"Configuração Impressão do DANFE"_s);
    // A refused set-up must not leave the path of a template that does not exist.
    EXPECT_EQ(danfe.FastFile, QString());

    // The folder comes first, because opening a file for writing does not create the folders above
    // it.
    ASSERT_TRUE(QDir().mkpath(pf.path() + u"Relatorios"_s));
    ASSERT_TRUE(writeFile(modelo, "<report/>"));
    EXPECT_TRUE(ConfiguraDanfe(danfe));
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(danfe.FastFile, modelo);
    // PDFs go to the folder that holds the template, not to the save folder for XML files.
    EXPECT_EQ(danfe.PathPDF, pf.path() + u"Relatorios"_s);
    EXPECT_TRUE(danfe.ExibeDadosDocReferenciados);
    EXPECT_DOUBLE_EQ(danfe.MargemDireita, 0.51);
    EXPECT_EQ(danfe.CasasQuantidade, 3);
    EXPECT_EQ(danfe.MascaraValorUnitario, u"#,###,##0.00########"_s);
}

// The result is "ERR." plus the text from "Rejeicao" up to the first "[", or to the end if there
// is none. "Lote: Rejeicao: CNPJ do emitente invalido [cStat 207]" loses "Lote: " and the bracket
// but keeps the blank before it. Without "Rejeicao" the whole message is kept. Outer blanks are
// removed, as the second row shows. If the first bracket comes before the word, nothing but the
// prefix is left.
TEST(InutilizacaoTexto, MotivoFalhaCutsSefazReasonBeforeItsBracket)
{
    const struct
    {
        const char *mensagem;
        const char *esperado;
    } casos[] = {
        { "Rejeicao: Numero ja inutilizado [nProt:133240000000001]", "ERR.Rejeicao: Numero ja inutilizado " },
        { "  Rejeicao: Faixa de inicio maior que a de fim  ",
            "ERR.Rejeicao: Faixa de inicio maior que a de fim" },
        { "Erro [12002] Rejeicao: x", "ERR." }, // the first "[" stands before "Rejeicao"
        { "Lote: Rejeicao: CNPJ do emitente invalido [cStat 207]",
            "ERR.Rejeicao: CNPJ do emitente invalido " },
        { "TimeOut 12002: sem resposta de 127.0.0.1 em 5000 ms",
            "ERR.TimeOut 12002: sem resposta de 127.0.0.1 em 5000 ms" },
        { "CNPJ: 123, inválido.", "ERR.CNPJ: 123, inválido." },
    };
    // Both sides are decoded as UTF-8, since "inválido" holds a letter that takes more than one
    // byte in the source.
    for (const auto &c : casos)
        EXPECT_EQ(MotivoFalha(QString::fromUtf8(c.mensagem)), QString::fromUtf8(c.esperado)) << c.mensagem;
}

// The cancellation folder is shared with Gerenciador: only this request's own
// files may go.
TEST_F(Inutilizacao, ApagarSoapRemovesOnlyTheFilesOfThisInvalidation)
{
    const QString pasta = pf.cancelados();
    ASSERT_TRUE(QDir().mkpath(pasta + u"/sub"_s));
    // cUF, year, CNPJ, model, series, first and last number.
    const QString id
        = u"33"_s + u"26"_s + u"11222333000181"_s + u"65"_s + u"001"_s + u"000000100"_s + u"000000110"_s;
    // Differs from `id` only in the two numbers at the end, so matching on state, year, CNPJ,
    // model and series alone would delete these files too.
    const QString anterior
        = u"33"_s + u"26"_s + u"11222333000181"_s + u"65"_s + u"001"_s + u"000000050"_s + u"000000051"_s;
    const QString chave = u"33260111222333000181650010000001231000001234"_s;
    // The kinds of file expected to go, each starting with the full id. The list below has the
    // same "-inu.xml" ending under another id and a "soap-env.xml" without any: neither ending nor
    // name is enough by itself.
    const QStringList deste
        = { id + u"-ped-inu.xml"_s, id + u"-inu.xml"_s, id + u"-procInutNFe.xml"_s, id + u"-SOAP-ENV.XML"_s };
    const QStringList ficam = {
        // Gerenciador's event files, about to be filed.
        u"110111"_s + chave + u"01-procEventoNFe.XML"_s,
        u"000000000000123-ped-eve.XML"_s,
        u"000000000000123-eve.XML"_s,
        chave + u"01-eve.XML"_s,
        // An earlier refused invalidation keeps its files.
        anterior + u"-inu.xml"_s,
        u"nota.xml"_s,
        u"A1-B.txt"_s,
        u"soap-env.xml"_s,
    };
    // Fatal, because a file that was never written would look like one that was deleted.
    for (const QString &n : deste + ficam)
        ASSERT_TRUE(writeFile(pasta + u'/' + n, "<x/>")) << n.toStdString();
    // Bears a name that would be deleted in the main folder, so only its place can save it.
    ASSERT_TRUE(writeFile(pasta + u"/sub/"_s + id + u"-inu.xml"_s, "<x/>"));

    // Given here with "ID" in front and further down without it. The file names carry the bare
    // number, so both forms must find the same files.
    ApagarSoap(pasta, u"ID"_s + id);

    QStringList esperado = ficam;
    // The lists are compared in order, and filesIn gives its names sorted.
    esperado.sort();
    EXPECT_EQ(pf.filesIn(pasta), esperado);
    EXPECT_TRUE(QFile::exists(pasta + u"/sub/"_s + id + u"-inu.xml"_s)); // sub-folders are not entered

    // The name matches in any case.
    ASSERT_TRUE(writeFile(pasta + u'/' + id + u"-PROCINUTNFE.XML"_s, "<x/>"));
    ApagarSoap(pasta, id);
    EXPECT_EQ(pf.filesIn(pasta), esperado);

    // Without a folder or an id nothing is touched, whatever the current folder holds.
    ApagarSoap(QString(), id);
    // An empty id is a prefix of any name, so a plain prefix match would empty the shared folder
    // here.
    ApagarSoap(pasta, QString());
    EXPECT_EQ(pf.filesIn(pasta), esperado);
}

// Every status of the component, in its order, for this form's display and
// the base form's: a text shifted by one row, or spelt otherwise, shows.
TEST(InutilizacaoTexto, ProgressTexts)
{
    // The two displays differ in one status: stNFeConsulta has a text in the base form and none in
    // this one. The last five statuses and stIdle have none in either.
    const struct
    {
        TStatusACBrNFe status;
        const char16_t *formulario; // nullptr: the label keeps its text
        const char16_t *base;
    } casos[] = {
        { stIdle, nullptr, nullptr },
        { stNFeStatusServico, u"Verificando Status do servico...", u"Verificando Status do servico..." },
        { stNFeRecepcao, u"Enviando dados da NFe...", u"Enviando dados da NFe..." },
        { stNFeRetRecepcao, u"Recebendo dados da NFe...", u"Recebendo dados da NFe..." },
        { stNFeConsulta, nullptr, u"Enviando dados da NFe..." },
        { stNFeCancelamento, u"Enviando cancelamento de NFe...", u"Enviando cancelamento de NFe..." },
        { stNFeInutilizacao, u"Enviando pedido de Inutilização...", u"Enviando pedido de Inutilização..." },
        { stNFeRecibo, u"Consultando Recibo de Lote...", u"Consultando Recibo de Lote..." },
        { stNFeCadastro, u"Consultando Cadastro...", u"Consultando Cadastro..." },
        { stNFeEmail, u"Enviando Email...", u"Enviando Email..." },
        { stNFeCCe, u"Enviando Carta de Correção...", u"Enviando Carta de Correção..." },
        { stNFeEvento, u"Enviando Evento...", u"Enviando Evento..." },
        { stConsNFeDest, nullptr, nullptr },
        { stDownloadNFe, nullptr, nullptr },
        { stDistDFeInt, nullptr, nullptr },
        { stEnvioWebService, nullptr, nullptr },
        { stNFeAutorizacao, nullptr, nullptr },
    };
    // A null entry becomes a null QString, the value TextoStatus must return when the label is to
    // stay as it is. The other texts are read up to their terminating zero.
    const auto texto = [](const char16_t *t) { return t ? QString::fromUtf16(t) : QString(); };
    for (const auto &c : casos) {
        SCOPED_TRACE(int(c.status));
        // The second argument chooses the display: false for this form, true for the base form.
        EXPECT_EQ(TextoStatus(c.status, false), texto(c.formulario));
        EXPECT_EQ(TextoStatus(c.status, true), texto(c.base));
    }
}

} // namespace
