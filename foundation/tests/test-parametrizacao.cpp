// The parameters form's work without its widgets: the NF-e component's set-up,
// the database test against the test cluster, the service-status test against
// the local SEFAZ, and the certificate choice over a store of test certificates.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include "foundation/Data_Modulo1.h"
#include "foundation/FuncConfiguracao.h"
#include "foundation/ObjetoIni.h"
#include "foundation/ParametrizacaoNFCe.h"
#include "foundation/TabelasEmbaralhador.h"
#include "platform/nfe/Falhas.h"
#include "platform/nfe/tests/NfeTestSupport.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "platform/win/Ping.h"
#include "testing/dialogs/RecordingDialogs.h"
#include "testing/pgcluster/PgCluster.h"
#include "testing/pki/TestPki.h"
#include "testing/sefaz-sim/SefazSim.h"

using namespace Qt::StringLiterals;

// GoogleTest finds this overload through the argument's type, so it has to stay in the global
// namespace with QString; inside the anonymous namespace below it would not be picked up and
// failures would print less readable values.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Hidden files are included so that a leftover with a leading dot is noticed too. The result is
// sorted by name, so a list compared with it must be written in that order.
QStringList arquivos(const QString &pasta)
{
    return QDir(pasta).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Gives each test its own program folder and its own configuration object. The object is owned
// here and only lent to the code under test through the global ClObjetoIni, so tests built on this
// fixture cannot run at the same time in one process.
class Parametrizacao : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The final slash is needed because file and folder names are appended directly to m_pf,
        // as in le().
        m_pf = m_dir.filePath(u"prog"_s) + u'/';
        ASSERT_TRUE(QDir().mkpath(m_pf));
        rtl::setProgramFolder(m_pf);
        TFuncGerais::AtribuiTabelasConfiguracao();
        m_objeto = std::make_unique<TObjetoIni>();
        ClObjetoIni = m_objeto.get();
    }

    void TearDown() override
    {
        // The global is cleared before the fixture's members are destroyed, so it never points at
        // a deleted object.
        ClObjetoIni = nullptr;
        rtl::setProgramFolder({});
    }

    // The object as the program reads it from a file with these lines.
    void le(const QStringList &linhas)
    {
        // The lines are stored as Latin-1 with CRLF endings. A failed assertion here leaves only
        // this helper, not the test that called it.
        ASSERT_TRUE(
            nfetest::writeFile(m_pf + u"Config_Corvane.Ini"_s, linhas.join(u"\r\n"_s).toLatin1() + "\r\n"));
        TFuncGerais::LeIniFile(u"TODOS"_s, u"INI"_s, TFuncGerais::Programa::Gerenciador);
    }

    TObjetoIni &o() { return *m_objeto; }

    QTemporaryDir m_dir;
    QString m_pf;
    std::unique_ptr<TObjetoIni> m_objeto;
    // Collects the dialogs shown during the test in order, so a test with several cases clears it
    // between them.
    RecordingDialogs m_dialogos;
};

} // namespace

TEST_F(Parametrizacao, ComponentTakesTheConfiguredSettingsAndLetsGoOfItsCertificate)
{
    const TestPki &pki = TestPki::shared();
    // Choices are stored as list positions, not as names: UF_Destino=20 becomes RS, FormaEmissao=8
    // becomes teOffLine, VersaoDF=3 becomes ve400 and SSLType=5 becomes LT_TLSv1_2. The checks
    // below trace each code to its setting.
    le({ u"[NFCe]"_s, u"TipoAbiente=0"_s, u"UF_Destino=20"_s, u"FormaEmissao=8"_s, u"ModeloDF=1"_s,
        u"VersaoDF=3"_s, u"SSLLib=1"_s, u"CryptLib=1"_s, u"HttpLib=3"_s, u"XmlSignLig=4"_s, u"SSLType=5"_s,
        u"IdCSC=000002"_s, u"CSC=CSC-DA-LOJA"_s, u"TimeOut=4000"_s, u"Aguardar=1500"_s, u"Tentativas=4"_s,
        u"Intervalo=700"_s, u"Proxy_Host=proxy.loja"_s, u"Proxy_Porta=3128"_s, u"Proxy_Usuario=loja"_s,
        u"Proxy_Senha=segredo"_s, u"NumSerieCertificado=0ABC"_s, u"Salva_XMLS=/srv/xml/"_s,
        u"Salva_Cancel=/srv/cancelados/"_s, u"Pasta_Schemas=/srv/schemas"_s });

    TParametrizacaoNFCe p;
    TConfiguracoes &c = p.ACBrNFe1.Configuracoes;
    // Leaves the component in a used state, with a PFX and its password, another QR code version
    // and a cleared flag, so the checks after the set-up show that these are overwritten and not
    // merely found at their defaults.
    c.Certificados.ArquivoPFX = pki.storePfx;
    c.Certificados.Senha = pki.storePassword;
    // Reading the CNPJ proves that the certificate is really held at this point; without this, the
    // later failure to read it would say nothing about letting it go.
    ASSERT_EQ(p.ACBrNFe1.SSL.CertCNPJ(), pki.cnpj);
    c.Geral.VersaoQRCode = veqr200;
    c.Geral.AtualizarXMLCancelado = false;

    p.ConfiguracaoNFCe();
    EXPECT_EQ(c.Certificados.ArquivoPFX, QString());
    EXPECT_EQ(c.Certificados.Senha, QString());
    EXPECT_EQ(c.Certificados.NumeroSerie, u"0ABC"_s);
    // Serial 0ABC names no certificate in this test's store, so only the old certificate could
    // still supply a CNPJ. A certificate error therefore means that it was dropped.
    EXPECT_TRUE(nfe::falhas::falhaDeCertificado(nfetest::errorOf([&] { p.ACBrNFe1.SSL.CertCNPJ(); })))
        << "the certificate held before is let go";
    EXPECT_EQ(c.Geral.SSLLib, libOpenSSL);
    EXPECT_EQ(c.Geral.SSLCryptLib, cryOpenSSL);
    EXPECT_EQ(c.Geral.SSLHttpLib, httpOpenSSL);
    EXPECT_EQ(c.Geral.SSLXmlSignLib, xsLibXml2);
    EXPECT_EQ(c.Geral.FormaEmissao, teOffLine);
    EXPECT_EQ(c.Geral.ModeloDF, moNFCe);
    EXPECT_EQ(c.Geral.VersaoDF, ve400);
    // The file has no key for this version or for the next flag: the set-up itself replaces the
    // veqr200 and false given above with veqr000 and true.
    EXPECT_EQ(c.Geral.VersaoQRCode, veqr000);
    EXPECT_TRUE(c.Geral.AtualizarXMLCancelado);
    EXPECT_EQ(c.Geral.IdCSC, u"000002"_s);
    EXPECT_EQ(c.Geral.CSC, u"CSC-DA-LOJA"_s);
    EXPECT_TRUE(c.Geral.Salvar);
    EXPECT_TRUE(c.Geral.RetirarAcentos);
    EXPECT_EQ(c.Geral.FormatoAlerta, u"TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."_s);
    EXPECT_EQ(c.WebServices.UF.value(), u"RS"_s);
    EXPECT_EQ(c.WebServices.Ambiente, taProducao);
    EXPECT_FALSE(c.WebServices.Salvar);
    EXPECT_EQ(c.WebServices.AguardarConsultaRet, 1500);
    EXPECT_EQ(c.WebServices.Tentativas, 4);
    EXPECT_EQ(c.WebServices.IntervaloTentativas, 700);
    EXPECT_EQ(c.WebServices.TimeOut, 4000);
    EXPECT_EQ(c.WebServices.ProxyHost, u"proxy.loja"_s);
    EXPECT_EQ(c.WebServices.ProxyPort, u"3128"_s);
    EXPECT_EQ(c.WebServices.ProxyUser, u"loja"_s);
    EXPECT_EQ(c.WebServices.ProxyPass, u"segredo"_s);
    EXPECT_EQ(c.WebServices.QuebradeLinha, u"|"_s);
    EXPECT_EQ(p.ACBrNFe1.SSL.SSLType, LT_TLSv1_2);
    EXPECT_FALSE(c.Arquivos.Salvar);
    // One key feeds several folders: Salva_XMLS gives both PathSalvar and PathNFe, and
    // Salva_Cancel gives both PathInu and PathEvento.
    EXPECT_EQ(c.Arquivos.PathSalvar, u"/srv/xml/"_s);
    EXPECT_EQ(c.Arquivos.PathNFe, u"/srv/xml/"_s);
    EXPECT_EQ(c.Arquivos.PathSchemas, u"/srv/schemas"_s);
    EXPECT_EQ(c.Arquivos.PathInu, u"/srv/cancelados/"_s);
    EXPECT_EQ(c.Arquivos.PathEvento, u"/srv/cancelados/"_s);

    // "1" is homologation; a coded value that is no number stops the set-up
    // where it stands.
    o().TipoAbiente = u"1"_s;
    o().xSSLType = u"x"_s;
    o().Salva_XMLS = u"/outra/"_s;
    EXPECT_THROW(p.ConfiguracaoNFCe(), rtl::EConvertError);
    // Nothing is rolled back. The environment is assigned before the SSL type is converted, so it
    // has already changed to homologation, while the folder comes after the failing conversion and
    // keeps /srv/xml/ instead of /outra/.
    EXPECT_EQ(c.WebServices.Ambiente, taHomologacao);
    EXPECT_EQ(c.Arquivos.PathSalvar, u"/srv/xml/"_s);
}

// ---------------------------------------------------------------- database

namespace {

// Adds a real database server, the global data module and a scripted ping to the base fixture, so
// the connection test runs its whole path without depending on the network.
class ParametrizacaoBanco : public Parametrizacao
{
protected:
    void SetUp() override
    {
        Parametrizacao::SetUp();
        m_info = PgCluster::connectionInfo();
        ASSERT_TRUE(m_info.ok) << m_info.error.toStdString();
        DataModulo1 = new TDataModulo1;
        // A ping that answers and notes its arguments, one line per echo.
        m_ping = m_dir.filePath(u"ping.sh"_s);
        ASSERT_TRUE(nfetest::writeFile(
            m_ping, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$(dirname \"$0\")/pings\"\nexit 0\n"));
        // The script needs the execute bit to be started at all; without it every address would
        // look unreachable.
        QFile::setPermissions(m_ping, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        win::setPingProgram(m_ping);
        // The cluster's port goes in through the configuration object because TestaConexaoBanco
        // takes no port argument.
        o().BancoPorta = QString::number(m_info.port);
    }

    void TearDown() override
    {
        win::setPingProgram({});
        // The module is deleted before the base TearDown, while ClObjetoIni still points at a live
        // object.
        delete DataModulo1;
        DataModulo1 = nullptr;
        Parametrizacao::TearDown();
    }

    QStringList pings() const
    {
        QFile f(m_dir.filePath(u"pings"_s));
        // The log exists only once the script has run, so a file that cannot be opened counts as
        // no echoes.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    PgClusterInfo m_info;
    QString m_ping;
};

} // namespace

TEST_F(ParametrizacaoBanco, EveryOutcomeOfTheDatabaseTestHasItsMessage)
{
    // textos and titulos run in parallel, one entry per dialog in the order shown, with a null
    // string where the dialog has no caption.
    struct Caso
    {
        const char *nome;
        QString endereco, banco, usuario, senha;
        QString ping; // empty: the one that answers
        QStringList textos;
        QStringList titulos;
        int pings;
        bool noObjeto; // the typed settings went into the object
    };
    const QString host = m_info.host;
    // The trimmed address decides the first steps: "abcd", with four characters, counts as
    // undefined, and "local", with exactly five, is refused without a ping. /bin/false fails
    // without writing to the log, so its count is 0 as well. An address that answers logs six
    // echoes, and its settings reach the object even when the login is then refused.
    const Caso casos[] = {
        { "four characters", u"  abcd  "_s, m_info.database, m_info.user, m_info.password, {},
            { u"Defina o Endereço do Servidor"_s }, { QString() }, 0, false },
        { "exactly five characters, no ping", u"local"_s, m_info.database, m_info.user, m_info.password, {},
            { u"Não consegui acesso ao endereço local"_s }, { QString() }, 0, false },
        { "no answer", host, m_info.database, m_info.user, m_info.password, u"/bin/false"_s,
            { u"Não consegui acesso ao endereço "_s + host }, { QString() }, 0, false },
        { "refused password", host, m_info.database, m_info.user, u"errada"_s, {},
            { u"Sem Conexão com o Banco de Dados"_s }, { QString() }, 6, true },
        { "unknown database", host, u"NaoExiste"_s, m_info.user, m_info.password, {},
            { u"Sem Conexão com o Banco de Dados"_s }, { QString() }, 6, true },
        { "accepted", u" "_s + host + u" "_s, u" "_s + m_info.database, m_info.user + u" "_s,
            u"  "_s + m_info.password, {},
            { u"Acesso ao Endereço do Servidor OK"_s, u"Conexão com o Banco de Dados OK"_s },
            { QString(), u"Conexão ao Banco de Dados"_s }, 6, true },
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The script appends to its log, so the log is removed to make each case count only its
        // own echoes.
        QFile::remove(m_dir.filePath(u"pings"_s));
        win::setPingProgram(c.ping.isEmpty() ? m_ping : c.ping);
        m_dialogos.clear();
        // Marker values that no case uses, so an object left alone can be told from one that was
        // written.
        o().BancoEndereco = u"anterior"_s;
        o().BancoSenha = u"anterior"_s;

        TParametrizacaoNFCe p;
        p.TestaConexaoBanco(c.endereco, c.banco, c.usuario, c.senha);

        QStringList titulos;
        for (const RecordingDialogs::Shown &s : m_dialogos.shown)
            titulos << s.caption;
        EXPECT_EQ(m_dialogos.texts(), c.textos);
        EXPECT_EQ(titulos, c.titulos);
        const QStringList ecos = pings();
        EXPECT_EQ(ecos.size(), c.pings);
        // The script joins its arguments with blanks, so an address passed with its trailing
        // blank, as typed in the last case, would fail the endsWith check.
        for (const QString &eco : ecos)
            EXPECT_TRUE(eco.contains(u"-s 16"_s) && eco.endsWith(rtl::Trim(c.endereco))) << eco.toStdString();
        if (c.noObjeto) {
            EXPECT_EQ(o().BancoEndereco, rtl::Trim(c.endereco));
            EXPECT_EQ(o().BancoNome, rtl::Trim(c.banco));
            EXPECT_EQ(o().BancoUsuario, rtl::Trim(c.usuario));
            EXPECT_EQ(o().BancoSenha, rtl::Trim(c.senha));
        } else {
            EXPECT_EQ(o().BancoEndereco, u"anterior"_s);
            EXPECT_EQ(o().BancoSenha, u"anterior"_s);
        }
        EXPECT_FALSE(DataModulo1->FDConnection1.isOpen()) << "the test leaves no connection open";
    }

    // A port that is not a number ends the test with its error.
    o().BancoPorta = u"54x"_s;
    TParametrizacaoNFCe p;
    EXPECT_THROW(
        p.TestaConexaoBanco(host, m_info.database, m_info.user, m_info.password), rtl::EConvertError);
}

TEST_F(ParametrizacaoBanco, FormsOwnConnectionTellsARefusedPasswordFromOtherFailures)
{
    // tituloComOErro tells whether the caption carries the error's text: a refused password gets a
    // plain message with no caption, while any other failure is passed on in the caption.
    const struct
    {
        const char *nome;
        QString senha;
        int porta;
        QString texto;
        bool tituloComOErro;
    } casos[] = {
        { "refused password", u"errada"_s, m_info.port,
            u"Parâmetros de conexão com o Banco de Dados incorretos."_s, false },
        { "nobody listening", m_info.password, PgCluster::closedPort(),
            u"Tentativa de Conexão com Banco-Conecta()"_s, true },
    };
    TParametrizacaoNFCe p;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        m_dialogos.clear();
        // Conecta takes no arguments. The settings travel through these globals, and
        // ParametrizaServidor has to run after each change to them and before Conecta.
        pDatabaseEndereco = m_info.host;
        pDatabaseNome = m_info.database;
        pDatabaseUsuario = m_info.user;
        pDatabaseSenha = c.senha;
        pPorta = c.porta;
        ASSERT_TRUE(DataModulo1->ParametrizaServidor());
        EXPECT_FALSE(p.Conecta());
        ASSERT_EQ(m_dialogos.shown.size(), 1);
        EXPECT_EQ(m_dialogos.shown[0].text, c.texto);
        EXPECT_EQ(!m_dialogos.shown[0].caption.isEmpty(), c.tituloComOErro)
            << m_dialogos.shown[0].caption.toStdString();
        // This matters for the case with nobody listening, where the caption holds error text and
        // the password is the real one.
        EXPECT_FALSE(m_dialogos.shown[0].caption.contains(c.senha));
    }

    m_dialogos.clear();
    pDatabaseSenha = m_info.password;
    pPorta = m_info.port;
    ASSERT_TRUE(DataModulo1->ParametrizaServidor());
    EXPECT_TRUE(p.Conecta());
    // Calling again while connected succeeds and shows no dialog, as the empty list at the end
    // confirms.
    EXPECT_TRUE(p.Conecta()) << "an open connection";
    EXPECT_TRUE(p.Desconecta());
    EXPECT_FALSE(DataModulo1->FDConnection1.isOpen());
    EXPECT_TRUE(m_dialogos.shown.isEmpty());
}

// ---------------------------------------------------------------- SEFAZ

namespace {

// Runs the form against a local HTTPS simulator, with a services table that points at it and the
// test certificate imported into the program folder's store, where the form finds it by serial
// number.
class ParametrizacaoSefaz : public Parametrizacao
{
protected:
    void SetUp() override
    {
        Parametrizacao::SetUp();
        const TestPki &pki = TestPki::shared();
        sefazsim::SefazSim::Options options;
        options.serverCertPem = pki.serverCertPem;
        options.serverKeyPem = pki.serverKeyPem;
        options.clientCaPem = pki.caCertPem;
        m_sim = std::make_unique<sefazsim::SefazSim>(options);
        QString error;
        // Port 0 lets the system pick a free port. The services table needs the real number, so it
        // can be written only after the start.
        ASSERT_TRUE(m_sim->start(0, &error)) << error.toStdString();
        m_tabela = m_dir.filePath(u"servicos.ini"_s);
        ASSERT_TRUE(nfetest::writeFile(m_tabela, sefazsim::servicesTable(m_sim->port(), pki.caCertPem)));
        nfe::CertificateStore(m_pf + u"Certificados"_s).importPkcs12(pki.storePfx, [&] {
            return std::optional<QByteArray>(pki.storePassword.toUtf8());
        });
    }

    // The form's component as its creation leaves it, pointed at the simulator.
    void configura(TParametrizacaoNFCe &p)
    {
        p.ConfiguracaoNFCe();
        // Assigned after the set-up, so that nothing ConfiguracaoNFCe does can replace the
        // simulator's table.
        p.ACBrNFe1.Configuracoes.Arquivos.ArquivoServicos = m_tabela;
    }

    std::unique_ptr<sefazsim::SefazSim> m_sim;
    QString m_tabela;
};

} // namespace

// The component keeps its request and answer in Salva_XMLS, which the file may
// point at a server folder: the test removes its own two files and nothing of
// the terminals' or of earlier exchanges.
TEST_F(ParametrizacaoSefaz, StatusTestShowsTheAnswerAndRemovesOnlyItsOwnFiles)
{
    const QString servidor = m_dir.filePath(u"servidor"_s) + u'/';
    ASSERT_TRUE(QDir().mkpath(servidor));
    // Written in name order to match what arquivos returns. The first two end like a kept request
    // and answer, so a removal by name pattern would delete them and fail the comparison.
    const QStringList antes { u"20240101120000-ped-sta.xml"_s, u"20240101120000-sta.xml"_s,
        u"Cupons_241205_001.Log"_s, u"Flash-241205-001.Log"_s, u"Log-241205-001.Log"_s };
    for (const QString &nome : antes)
        ASSERT_TRUE(nfetest::writeFile(servidor + nome, "dia\r\n"));
    le({ u"[NFCe]"_s, u"UF_Destino=24"_s, u"TipoAbiente=1"_s, u"Salva_XMLS="_s + servidor,
        u"NumSerieCertificado="_s + TestPki::shared().storeSerialHex });

    TParametrizacaoNFCe p;
    configura(p);
    p.TestaStatusServico();
    ASSERT_EQ(m_dialogos.shown.size(), 1);
    EXPECT_EQ(m_dialogos.shown[0].text, u"Status: 107 Servico em Operacao"_s);
    EXPECT_EQ(m_dialogos.shown[0].caption, u"Status Web Services"_s);
    const QList<sefazsim::Record> pedidos = m_sim->requests(sefazsim::Service::StatusServico);
    ASSERT_EQ(pedidos.size(), 1);
    // Shows that the certificate named by NumSerieCertificado was really presented in the TLS
    // handshake.
    EXPECT_TRUE(pedidos[0].clientCertificate);
    // Two names are still listed although the files are gone, so the unchanged folder below comes
    // from removal and not from files that were never written.
    EXPECT_EQ(p.ACBrNFe1.WebServices.StatusServico.ArquivosSalvos.size(), 2) << "the exchange was kept";
    EXPECT_EQ(arquivos(servidor), antes);

    // A failed exchange raises its error and removes the request it kept.
    m_dialogos.clear();
    m_sim->push(sefazsim::Service::StatusServico, sefazsim::Step::httpError(500));
    const QString erro = nfetest::errorOf([&] { p.TestaStatusServico(); });
    // An HTTP 500 is classed as a failure worth trying again in the next cycle, and the form
    // passes it on without showing a dialog.
    EXPECT_TRUE(nfe::falhas::tentarNoProximoCiclo(erro)) << erro.toStdString();
    EXPECT_TRUE(m_dialogos.shown.isEmpty());
    EXPECT_EQ(arquivos(servidor), antes);

    // With the reader's fallback folder (no final separator) the test's own
    // files go as well.
    le({ u"[NFCe]"_s, u"UF_Destino=24"_s, u"TipoAbiente=1"_s,
        u"NumSerieCertificado="_s + TestPki::shared().storeSerialHex });
    // Confirms the precondition: here a file name cannot simply be appended to the folder's text,
    // unlike in the first part.
    ASSERT_FALSE(o().Salva_XMLS.endsWith(u'/'));
    TParametrizacaoNFCe local;
    configura(local);
    local.TestaStatusServico();
    EXPECT_EQ(m_dialogos.texts(), QStringList { u"Status: 107 Servico em Operacao"_s });
    // Nothing else was put in this folder, so it must end up empty.
    EXPECT_EQ(arquivos(o().Salva_XMLS), QStringList());
}

TEST_F(ParametrizacaoSefaz, CertificateChoiceFillsTheObjectOnlyWhenOneIsChosen)
{
    const TestPki &pki = TestPki::shared();
    // A certificate of a person, with no CNPJ: the test server's own.
    const QString pessoa = m_dir.filePath(u"pessoa.pfx"_s);
    // Needs the openssl command on the search path. The PFX gets an empty password, which is why
    // the import below passes no password callback.
    QProcess openssl;
    openssl.start(u"openssl"_s,
        { u"pkcs12"_s, u"-export"_s, u"-in"_s, pki.serverCertPem, u"-inkey"_s, pki.serverKeyPem,
            u"-passout"_s, u"pass:"_s, u"-out"_s, pessoa });
    ASSERT_TRUE(openssl.waitForFinished(60000) && openssl.exitCode() == 0)
        << openssl.readAllStandardError().toStdString();
    const nfe::CertificadoInfo semCnpj
        = nfe::CertificateStore(m_pf + u"Certificados"_s).importPkcs12(pessoa, {});
    ASSERT_TRUE(semCnpj.cnpj.isEmpty());

    le({ u"[NFCe]"_s, u"NumSerieCertificado="_s, u"[EMITENTE]"_s, u"Emit_Cnpj=99888777000155"_s });
    TParametrizacaoNFCe p;
    p.ConfiguracaoNFCe();
    EXPECT_EQ(
        p.AvisoCertificado(), u"Nenhum Certificado Digital escolhido. Use \"Seleciona Certificado\"."_s);

    QString escolha;
    int listadas = 0;
    // The selector captures by reference, so assigning escolha later changes the next choice
    // without installing it again, and listadas shows how many certificates were offered.
    p.ACBrNFe1.SSL.Seletor = [&](const QList<nfe::CertificadoInfo> &lista) {
        listadas = int(lista.size());
        return escolha;
    };
    EXPECT_FALSE(p.SelecionaCertificado().has_value()) << "closed without a choice";
    // The two are the store certificate imported by SetUp and the one without CNPJ imported above.
    EXPECT_EQ(listadas, 2);
    EXPECT_EQ(o().xNumSerieCert, QString());
    EXPECT_EQ(o().Emit_Cnpj, u"99888777000155"_s);

    escolha = semCnpj.numeroSerie;
    ASSERT_TRUE(p.SelecionaCertificado().has_value());
    EXPECT_EQ(o().xNumSerieCert, semCnpj.numeroSerie);
    EXPECT_EQ(o().Emit_Cnpj, u"99888777000155"_s) << "a certificate without CNPJ keeps the store's";

    escolha = pki.storeSerialHex;
    const auto escolhido = p.SelecionaCertificado();
    ASSERT_TRUE(escolhido.has_value());
    EXPECT_EQ(escolhido->NumeroSerie, pki.storeSerialHex);
    EXPECT_EQ(escolhido->RazaoSocial, pki.companyName);
    EXPECT_EQ(escolhido->Cnpj, pki.cnpj);
    // Validade is text in day-first order: a certificate ending on 2030-05-09 would read
    // 09/05/2030.
    EXPECT_EQ(
        escolhido->Validade, QDate::fromString(pki.storeNotAfter, u"yyyy-MM-dd"_s).toString(u"dd/MM/yyyy"_s));
    EXPECT_EQ(o().xNumSerieCert, pki.storeSerialHex);
    // This certificate has a CNPJ, so it replaces the 99888777000155 read from the file.
    EXPECT_EQ(o().Emit_Cnpj, pki.cnpj);
    EXPECT_EQ(p.AvisoCertificado(), QString());

    p.ACBrNFe1.Configuracoes.Certificados.NumeroSerie = u"0123456789ABCDEF"_s;
    // The certificate just chosen is still loaded; unloading it makes the notice look for the
    // unknown serial set above.
    p.ACBrNFe1.SSL.DescarregarCertificado();
    const QString aviso = p.AvisoCertificado();
    EXPECT_TRUE(aviso.startsWith(u"Nenhum Certificado Digital escolhido que possa ser carregado: "_s))
        << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(u"não encontrado"_s)) << aviso.toStdString();
}
