/*
 * Checks how settings travel between Config_Corvane.Ini and the TObjetoIni behind the global
 * ClObjetoIni. The usual path is escreve for raw lines, LeIniFile into the object, a change
 * through o(), GravaIniFile, then valor for one key or texto for the exact content. A test that
 * reads back calls novoObjeto first, otherwise values still held in memory would pass for values
 * read. SetUp has to set the program folder, the clock and the scrambler tables beforehand,
 * because the defaults, the saved layout version and the secrets depend on them. Many tests run
 * for both programs, which read and write different sections.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <unistd.h>

#include "foundation/FuncConfiguracao.h"
#include "foundation/FuncEmbaralhador.h"
#include "foundation/ObjetoIni.h"
#include "foundation/TabelasEmbaralhador.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Strings.h"

using namespace Qt::Literals::StringLiterals;
using namespace TFuncGerais;

namespace {

constexpr Programa G = Programa::Gerenciador;
constexpr Programa P = Programa::Pervista;

// For trace and failure messages; a value other than G is shown as Pervista.
const char *nome(Programa p)
{
    return p == G ? "Gerenciador" : "Pervista";
}

class Configuracao : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_pf = m_dir.path() + u"/prog/"_s;
        ASSERT_TRUE(QDir().mkpath(m_pf));
        rtl::setProgramFolder(m_pf);
        // The saved layout version depends on today's date. This day is after 1 October 2018, so
        // tests that leave the clock alone see Gerenciador write VersaoDF=3.
        rtl::Clock::setFixed(QDateTime(QDate(2026, 12, 21), QTime(10, 0)));
        // One test below selects another table set for the process, so the configuration tables
        // are chosen again here and the order of the tests does not matter.
        AtribuiTabelasConfiguracao();
        novoObjeto();
    }

    // The global is cleared before the fixture frees the object, so it is not left pointing to
    // freed memory between tests.
    void TearDown() override
    {
        ClObjetoIni = nullptr;
        rtl::setProgramFolder(QString());
        rtl::Clock::reset();
    }

    // The assignment frees the old object, so a reference or pointer taken from o() before this
    // call must not be used after it.
    void novoObjeto()
    {
        m_objeto = std::make_unique<TObjetoIni>();
        ClObjetoIni = m_objeto.get();
    }

    // m_pf ends with a slash, so names are appended to it directly, here and in the expected
    // values.
    QString arquivo() const { return m_pf + u"Config_Corvane.Ini"_s; }

    // The file as the store's Windows server writes it: ANSI, CR LF.
    void escreve(const QStringList &linhas)
    {
        QFile f(arquivo());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The lines are joined with CR LF and closed with one more, so the last line is complete
        // too. toLatin1 stores an accented letter such as the "ó" of "Niterói" as a single byte.
        f.write((linhas.join(u"\r\n"_s) + u"\r\n"_s).toLatin1());
    }

    // Latin-1 maps each byte to one character, so comparing two of these texts is a comparison
    // byte for byte. A missing file gives an empty text.
    QString texto() const
    {
        QFile f(arquivo());
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    // The default "<ausente>" keeps a missing key apart from an empty one: expecting an empty
    // string here also proves that the key is in the file. The file is opened anew on each call,
    // so the answer is what is on disk now.
    QString valor(const QString &section, const QString &key) const
    {
        return rtl::IniFile(arquivo()).ReadString(section, key, u"<ausente>"_s);
    }

    TObjetoIni &o() { return *m_objeto; }

    // After a save the file holds the save folders recomputed from the program
    // folder, whatever they held; Salva_Aprov keeps its value.
    void confirmaPastasRecalculadas(const QString &salvaAprov) const
    {
        // Saved folders end with a slash, whereas the defaults that a read fills in do not: "XML/"
        // here against "XML" in the defaults test.
        const QString xml = m_pf + u"XML/"_s;
        // Four keys share the "Outros" folder. Only the last row takes its value from the caller.
        const std::pair<const char16_t *, QString> pastas[] = {
            { u"Salva_XMLS", xml },
            { u"Salva_Contig", xml + u"Contingencia/"_s },
            { u"Salva_ContErr", xml + u"ContingenciaErro/"_s },
            { u"Salva_Cancel", xml + u"Cancelados/"_s },
            { u"Salva_Carta", xml + u"Outros/"_s },
            { u"Salva_Inutil", xml + u"Outros/"_s },
            { u"Salva_DPED", xml + u"Outros/"_s },
            { u"Salva_Evento", xml + u"Outros/"_s },
            { u"Salva_Aprov", salvaAprov },
        };
        for (const auto &[key, value] : pastas) {
            const QString k = QString::fromUtf16(key);
            EXPECT_EQ(valor(u"NFCe"_s, k), value) << k.toStdString();
        }
    }

    QTemporaryDir m_dir;
    QString m_pf;
    std::unique_ptr<TObjetoIni> m_objeto;
};

} // namespace

TEST_F(Configuracao, MissingOrEmptyFileGivesTheDefaultsAndCreatesTheFolders)
{
    // A missing file and an empty one must lead to the same values, in both programs.
    for (const auto &[programa, vazio] :
        { std::pair { G, false }, std::pair { P, false }, std::pair { G, true }, std::pair { P, true } }) {
        SCOPED_TRACE(std::string(nome(programa)) + (vazio ? " empty file" : " missing file"));
        QFile::remove(arquivo());
        if (vazio) {
            QFile f(arquivo());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        novoObjeto();
        EXPECT_EQ(LeIniFile(u"TODOS"_s, u"INI"_s, programa), QString());
        // The table holds pointers into the current object, so it has to be built after
        // novoObjeto. BancoPorta is the one row that depends on the program: Pervista does not
        // read the SERVIDOR section and leaves the property empty. Emit_Estado is "RJ" because it
        // is derived from the default state index 18.
        const std::pair<const QString *, QString> esperado[] = {
            { &o().VERSAOINI, u"01.00.001"_s },
            { &o().Regime, u"1"_s },
            { &o().TipoAbiente, u"1"_s },
            { &o().xTime_Out, u"3500"_s },
            { &o().xAguardar, u"2000"_s },
            { &o().xTentativas, u"3"_s },
            { &o().xIntervalo, u"2500"_s },
            { &o().xUF_Destino, u"18"_s },
            { &o().Emit_Estado, u"RJ"_s },
            { &o().xFormaEmissao, u"0"_s },
            { &o().xModeloDF, u"1"_s },
            { &o().xVersaoDF, u"2"_s },
            { &o().xSSLLib, u"2"_s },
            { &o().xCryptLib, u"2"_s },
            { &o().xHttpLib, u"1"_s },
            { &o().xXmlSignLib, u"3"_s },
            { &o().xSSLType, u"0"_s },
            { &o().xIdCSC, u"000001"_s },
            { &o().Danfe_Tipo, u"0"_s },
            { &o().Emit_Razao, u"Configurar o Cliente"_s },
            { &o().Pasta_Schemas, m_pf + u"Schemas"_s },
            { &o().Salva_XMLS, m_pf + u"XML"_s },
            { &o().Salva_Contig, m_pf + u"XML/Contingencia"_s },
            { &o().Salva_ContErr, m_pf + u"XML/ContingenciaErro"_s },
            { &o().Salva_Aprov, m_pf + u"XML/Aprovados"_s },
            { &o().Salva_Cancel, m_pf + u"XML/Cancelados"_s },
            { &o().Salva_Carta, m_pf + u"XML/Outros"_s },
            { &o().Salva_Inutil, m_pf + u"XML/Outros"_s },
            { &o().Salva_DPED, m_pf + u"XML/Outros"_s },
            { &o().Salva_Evento, m_pf + u"XML/Outros"_s },
            { &o().BancoPorta, programa == G ? u"5432"_s : QString() },
            { &o().Certificado, QString() },
            { &o().Leitura, QString() },
            { &o().Gravacao, QString() },
            { &o().xCSC, QString() },
            { &o().xNumSerieCert, QString() },
            { &o().BancoSenha, QString() },
            { &o().URL_API, QString() },
            { &o().Chave_API, QString() },
            { &o().CA_API, QString() },
        };
        for (const auto &[property, value] : esperado)
            EXPECT_EQ(*property, value);
        for (const char16_t *pasta : { u"Certificados", u"Schemas", u"XML", u"XML/Contingencia",
                 u"XML/ContingenciaErro", u"XML/Aprovados", u"XML/Cancelados", u"XML/Outros" })
            EXPECT_TRUE(QFileInfo(m_pf + QString::fromUtf16(pasta)).isDir())
                << QString::fromUtf16(pasta).toStdString();
        // In the empty-file rounds the file was made above, in the others it was removed, so its
        // presence must equal vazio.
        EXPECT_EQ(QFileInfo::exists(arquivo()), vazio) << "reading never creates the file";
    }
}

TEST_F(Configuracao, AFolderThatCannotBeCreatedIsIgnored)
{
    // A plain file where the XML tree would go: none of its folders can be made.
    QFile bloqueio(m_pf + u"XML"_s);
    // With a file named "XML" in the way, "XML" and whatever lies below it cannot be made, while
    // "Schemas" beside it still can.
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    escreve({ u"[NFCe]"_s, u"TimeOut=4000"_s, u"[EMITENTE]"_s, u"Emit_Razao=Mercado Brandel"_s });
    for (Programa programa : { G, P }) {
        SCOPED_TRACE(nome(programa));
        novoObjeto();
        EXPECT_NO_THROW(LeIniFile(u"TODOS"_s, u"INI"_s, programa));
        EXPECT_EQ(o().Salva_XMLS, m_pf + u"XML"_s);
        EXPECT_EQ(o().Salva_Cancel, m_pf + u"XML/Cancelados"_s);
        EXPECT_EQ(o().xTime_Out, u"4000"_s);
        EXPECT_EQ(o().Emit_Razao, u"Mercado Brandel"_s) << "the read goes on to the end";
        EXPECT_TRUE(QFileInfo(m_pf + u"Schemas"_s).isDir());
        EXPECT_TRUE(QFileInfo(m_pf + u"XML"_s).isFile());
    }
}

TEST_F(Configuracao, SaveRecomputesTheLocalSaveFoldersInEitherProgram)
{
    for (Programa programa : { G, P }) {
        SCOPED_TRACE(nome(programa));
        // Folders as the store's Windows server left them.
        escreve({ u"[NFCe]"_s, u"UF_Destino=18"_s, u"Salva_XMLS=C:\\Loja\\XML\\"_s,
            u"Salva_Contig=C:\\Loja\\Contig"_s, u"Salva_ContErr=C:\\Loja\\Erros"_s,
            u"Salva_Aprov=C:\\Loja\\Aprovados"_s, u"Salva_Cancel=C:\\Loja\\Cancel"_s,
            u"Salva_Carta=C:\\Loja\\Carta"_s, u"Salva_Inutil=C:\\Loja\\Inutil"_s,
            u"Salva_DPED=C:\\Loja\\DPED"_s, u"Salva_Evento=C:\\Loja\\Evento"_s });
        // A fresh object for each program, because the save in the previous round left recomputed
        // folders in the old one.
        novoObjeto();
        LeIniFile(u"TODOS"_s, u"INI"_s, programa);
        GravaIniFile(u"TODOS"_s, programa);
        // The read turns the backslashes of C:\Loja\Aprovados into slashes and adds none at the
        // end; the save then writes that value back. The other folders lose their C:\Loja values.
        confirmaPastasRecalculadas(u"C:/Loja/Aprovados"_s);
        EXPECT_EQ(o().Salva_Cancel, m_pf + u"XML/Cancelados/"_s) << "the object holds what was written";
    }
}

// A save folder of fewer than three characters counts as not set. "X:" and "ab" have 2 and "z" has
// 1, so they give way to the defaults, while "abc" with 3 is kept.
TEST_F(Configuracao, ShortFolderValuesFallBackToTheLocalFolders)
{
    escreve({ u"[NFCe]"_s, u"Certificado=C:\\Loja\\Certificados\\loja.pfx"_s, u"Pasta_Schemas="_s,
        u"Salva_XMLS=X:"_s, u"Salva_Contig=abc"_s, u"Salva_Cancel=ab"_s,
        u"Salva_Aprov=C:\\Loja\\XML\\Aprovados\\"_s, u"Salva_Evento=z"_s, u"Salva_Carta=/srv/cartas"_s });
    LeIniFile(u"TODOS"_s, u"INI"_s, G);
    EXPECT_EQ(o().Certificado, QString()) << "a certificate path is never kept";
    EXPECT_EQ(o().Pasta_Schemas, m_pf + u"Schemas"_s);
    EXPECT_EQ(o().Salva_XMLS, m_pf + u"XML"_s);
    EXPECT_EQ(o().Salva_Contig, u"abc"_s) << "three characters are used as they are";
    EXPECT_EQ(o().Salva_Cancel, m_pf + u"XML/Cancelados"_s);
    // Backslashes become slashes, and the separator at the end stays because the file had one; the
    // path is not cut to match the form of the defaults.
    EXPECT_EQ(o().Salva_Aprov, u"C:/Loja/XML/Aprovados/"_s);
    EXPECT_EQ(o().Salva_Evento, m_pf + u"XML/Outros"_s);
    EXPECT_EQ(o().Salva_Carta, u"/srv/cartas"_s);

    // The certificate path is written back empty.
    GravaIniFile(u"TODOS"_s, G);
    // An empty result, not "<ausente>", means that the key is still written, with nothing after
    // the equals sign.
    EXPECT_EQ(valor(u"NFCe"_s, u"Certificado"_s), QString());
}

// The rule in steps: trim the blanks, turn backslashes into slashes, then add one slash unless
// there is one. "   /mnt/loja   " becomes "/mnt/loja/". A blank value must stay empty: adding a
// slash to it would give "/", the root of the file system.
TEST_F(Configuracao, ServerFoldersAreTrimmedAndEndWithASeparator)
{
    const struct
    {
        QString lido, esperado;
    } cases[] = {
        { u"//servidor/leitura"_s, u"//servidor/leitura/"_s },
        { u"//servidor/leitura/"_s, u"//servidor/leitura/"_s },
        { u"\\\\servidor\\leitura\\"_s, u"//servidor/leitura/"_s },
        { u"\\\\servidor\\leitura"_s, u"//servidor/leitura/"_s },
        { u"   /mnt/loja   "_s, u"/mnt/loja/"_s },
        { u"    "_s, QString() },
        { QString(), QString() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lido.toStdString());
        for (Programa programa : { G, P }) {
            escreve({ u"[SERVIDORLOCAL]"_s, u"Leitura="_s + c.lido, u"Gravacao="_s + c.lido });
            novoObjeto();
            LeIniFile(u"TODOS"_s, u"INI"_s, programa);
            EXPECT_EQ(o().Leitura, c.esperado) << nome(programa);
            EXPECT_EQ(o().Gravacao, c.esperado) << nome(programa);
        }
    }
}

TEST_F(Configuracao, StateComesFromTheStateIndex)
{
    // The index counts from 0: 0 is AC, 18 is RJ and 26, the last valid one, is TO. The file says
    // PR in each round, so a match with the list proves that the state was derived.
    for (const auto &[indice, estado] :
        { std::pair { u"0"_s, u"AC"_s }, std::pair { u"18"_s, u"RJ"_s }, std::pair { u"26"_s, u"TO"_s } }) {
        escreve({ u"[NFCe]"_s, u"UF_Destino="_s + indice, u"[EMITENTE]"_s, u"Emit_Estado=PR"_s });
        LeIniFile(u"TODOS"_s, u"INI"_s, G);
        EXPECT_EQ(o().Emit_Estado, estado) << "the file's Emit_Estado is never read";
    }
    // The writer derives it again, in the object only.
    o().xUF_Destino = u"24"_s;
    o().Emit_Estado = u"XX"_s;
    GravaIniFile(u"TODOS"_s, G);
    EXPECT_EQ(o().Emit_Estado, u"SP"_s);
    // PR was written by the last round of the loop and must survive the save, although the object
    // now says SP.
    EXPECT_EQ(valor(u"EMITENTE"_s, u"Emit_Estado"_s), u"PR"_s);
}

TEST_F(Configuracao, LayoutVersionRuleFollowsTheDate)
{
    // escolhida and gravada are positions in the list of layouts: by the rows, 2 stands for 3.10
    // and 3 for 4.00. The days 30 September and 1 October 2018 lie on either side of the change,
    // so a comparison that is off by one day fails.
    const struct
    {
        QDate hoje;
        Programa programa;
        QString escolhida, gravada;
    } cases[] = {
        { QDate(2018, 9, 30), G, u"1"_s, u"2"_s }, // below 4.00 is raised to 3.10 before October 2018
        { QDate(2018, 9, 30), G, u"2"_s, u"2"_s },
        { QDate(2018, 9, 30), G, u"3"_s, u"3"_s },
        { QDate(2018, 10, 1), G, u"2"_s, u"3"_s }, // from 1 October 2018 always 4.00
        { QDate(2018, 10, 1), G, u"0"_s, u"3"_s },
        { QDate(2026, 12, 21), G, u"2"_s, u"3"_s },
        { QDate(2026, 12, 21), P, u"2"_s, u"2"_s }, // Pervista writes what it read
        { QDate(2026, 12, 21), P, u"1"_s, u"1"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hoje.toString(Qt::ISODate).toStdString() + " " + nome(c.programa) + " "
            + c.escolhida.toStdString());
        rtl::Clock::setFixed(QDateTime(c.hoje, QTime(12, 0)));
        novoObjeto();
        // A save derives the state from this index and throws when it is not a number from 0 to
        // 26, so a fresh object needs a valid one before it can be saved.
        o().xUF_Destino = u"18"_s;
        o().xVersaoDF = c.escolhida;
        GravaIniFile(u"TODOS"_s, c.programa);
        EXPECT_EQ(valor(u"NFCe"_s, u"VersaoDF"_s), c.gravada);
        // The file stays from one round to the next, so from the second round on the save meets a
        // VersaoDF line that is already there and has to replace it, not add another.
        EXPECT_EQ(texto().count(u"VersaoDF="_s), 1);
    }
}

TEST_F(Configuracao, SaveAndReadKeepEveryValueAndTheRestOfTheFile)
{
    // The comment line, the unknown key and the unknown section are there to be found again after
    // the save; the checks at the end look for them.
    escreve({ u"; configuração da loja"_s, u"[EMITENTE]"_s, u"Emit_Razao=Mercado Brandel Ltda"_s,
        u"Emit_Cidade=Niterói"_s, u"Emit_Estado=RJ"_s, u"[NFCe]"_s, u"ChaveDesconhecida=fica"_s,
        u"[TERMINAIS]"_s, u"Quantidade=4"_s });
    LeIniFile(u"TODOS"_s, u"INI"_s, G);
    o().BancoEndereco = u"192.168.0.10"_s;
    o().BancoNome = u"retaguarda"_s;
    o().BancoUsuario = u"loja"_s;
    o().BancoSenha = u"Senha Forte 2026"_s;
    o().BancoPorta = u"5433"_s;
    o().Leitura = u"//servidor/leitura/"_s;
    o().Gravacao = u"//servidor/gravacao/"_s;
    o().TipoAbiente = u"2"_s;
    o().Proxy_Host = u"proxy.loja"_s;
    o().Proxy_Porta = u"3128"_s;
    o().Proxy_Usuario = u"caixa"_s;
    // The semicolon and the equals sign mean something in an INI file. Inside a value they must be
    // kept: the line splits at its first equals sign, and the semicolon starts no comment.
    o().Proxy_Senha = u"p@ss;word=1"_s;
    o().Pasta_Schemas = u"/opt/schemas"_s;
    o().Salva_Aprov = u"/srv/aprovados/"_s;
    o().xTime_Out = u"9000"_s;
    o().xAguardar = u"1000"_s;
    o().xTentativas = u"5"_s;
    o().xIntervalo = u"700"_s;
    o().xUF_Destino = u"24"_s;
    o().xFormaEmissao = u"8"_s;
    o().xModeloDF = u"1"_s;
    o().xSSLLib = u"1"_s;
    o().xCryptLib = u"1"_s;
    o().xHttpLib = u"3"_s;
    o().xXmlSignLib = u"4"_s;
    o().xSSLType = u"5"_s;
    o().xNumSerieCert = u"4E2A9F"_s;
    o().xIdCSC = u"000002"_s;
    o().xCSC = u"A1B2-C3D4"_s;
    o().Danfe_Tipo = u"1"_s;
    o().Danfe_Logo = u"/opt/logo.png"_s;
    o().Email_SMTP = u"smtp.loja"_s;
    o().Email_PORTA = u"587"_s;
    o().Email_USUARIO = u"nfe@loja"_s;
    o().Email_SENHA = u"correio"_s;
    o().Email_ASSUNTO = u"Nota fiscal"_s;
    o().Email_MENSAGEM = u"Segue a nota"_s;
    o().Emit_Cnpj = u"11222333000181"_s;
    o().ServWeb = u"https://api.loja/v1"_s;
    o().URL_API = u"https://abcd.backend.example"_s;
    o().Chave_API = u"eyJhbGciOiJIUzI1NiJ9.e30.sig-_"_s;
    o().CA_API = u"/etc/ssl/backend-ca.pem"_s;
    GravaIniFile(u"TODOS"_s, G);
    // The copy is taken after the save, because the save itself changes the object: it recomputes
    // the save folders and derives the state. Values noted before it would not match what was
    // written.
    const TObjetoIni gravado = o();

    novoObjeto();
    LeIniFile(u"TODOS"_s, u"INI"_s, G);
    // Pointers to members let one row address the same property in two objects, the saved copy and
    // the one read back. The name is there for the failure message, since a pointer to member
    // prints nothing useful.
    const std::pair<QString TObjetoIni::*, const char *> mantidos[] = {
        { &TObjetoIni::BancoEndereco, "BancoEndereco" },
        { &TObjetoIni::BancoNome, "BancoNome" },
        { &TObjetoIni::BancoUsuario, "BancoUsuario" },
        { &TObjetoIni::BancoSenha, "BancoSenha" },
        { &TObjetoIni::BancoPorta, "BancoPorta" },
        { &TObjetoIni::Leitura, "Leitura" },
        { &TObjetoIni::Gravacao, "Gravacao" },
        { &TObjetoIni::TipoAbiente, "TipoAbiente" },
        { &TObjetoIni::Proxy_Host, "Proxy_Host" },
        { &TObjetoIni::Proxy_Porta, "Proxy_Porta" },
        { &TObjetoIni::Proxy_Usuario, "Proxy_Usuario" },
        { &TObjetoIni::Proxy_Senha, "Proxy_Senha" },
        { &TObjetoIni::Pasta_Schemas, "Pasta_Schemas" },
        { &TObjetoIni::Salva_XMLS, "Salva_XMLS" },
        { &TObjetoIni::Salva_Contig, "Salva_Contig" },
        { &TObjetoIni::Salva_ContErr, "Salva_ContErr" },
        { &TObjetoIni::Salva_Aprov, "Salva_Aprov" },
        { &TObjetoIni::Salva_Cancel, "Salva_Cancel" },
        { &TObjetoIni::Salva_Carta, "Salva_Carta" },
        { &TObjetoIni::Salva_Inutil, "Salva_Inutil" },
        { &TObjetoIni::Salva_DPED, "Salva_DPED" },
        { &TObjetoIni::Salva_Evento, "Salva_Evento" },
        { &TObjetoIni::xTime_Out, "xTime_Out" },
        { &TObjetoIni::xAguardar, "xAguardar" },
        { &TObjetoIni::xTentativas, "xTentativas" },
        { &TObjetoIni::xIntervalo, "xIntervalo" },
        { &TObjetoIni::xUF_Destino, "xUF_Destino" },
        { &TObjetoIni::Emit_Estado, "Emit_Estado" },
        { &TObjetoIni::xFormaEmissao, "xFormaEmissao" },
        { &TObjetoIni::xModeloDF, "xModeloDF" },
        { &TObjetoIni::xVersaoDF, "xVersaoDF" },
        { &TObjetoIni::xSSLLib, "xSSLLib" },
        { &TObjetoIni::xCryptLib, "xCryptLib" },
        { &TObjetoIni::xHttpLib, "xHttpLib" },
        { &TObjetoIni::xXmlSignLib, "xXmlSignLib" },
        { &TObjetoIni::xSSLType, "xSSLType" },
        { &TObjetoIni::xNumSerieCert, "xNumSerieCert" },
        { &TObjetoIni::xIdCSC, "xIdCSC" },
        { &TObjetoIni::xCSC, "xCSC" },
        { &TObjetoIni::Danfe_Tipo, "Danfe_Tipo" },
        { &TObjetoIni::Danfe_Logo, "Danfe_Logo" },
        { &TObjetoIni::Email_SMTP, "Email_SMTP" },
        { &TObjetoIni::Email_PORTA, "Email_PORTA" },
        { &TObjetoIni::Email_USUARIO, "Email_USUARIO" },
        { &TObjetoIni::Email_SENHA, "Email_SENHA" },
        { &TObjetoIni::Email_ASSUNTO, "Email_ASSUNTO" },
        { &TObjetoIni::Email_MENSAGEM, "Email_MENSAGEM" },
        { &TObjetoIni::Emit_Cnpj, "Emit_Cnpj" },
        { &TObjetoIni::ServWeb, "ServWeb" },
        { &TObjetoIni::URL_API, "URL_API" },
        { &TObjetoIni::Chave_API, "Chave_API" },
        { &TObjetoIni::CA_API, "CA_API" },
    };
    for (const auto &[member, name] : mantidos)
        EXPECT_EQ(o().*member, gravado.*member) << name;
    // The file had no VersaoDF, so the read gave the default 2, and the save raised it to 3
    // because of the fixed date.
    EXPECT_EQ(o().xVersaoDF, u"3"_s);
    // Index 24 gives SP, while the file keeps its own Emit_Estado=RJ, as checked further down.
    EXPECT_EQ(o().Emit_Estado, u"SP"_s);
    // Keys the writer does not write are read as the file had them.
    EXPECT_EQ(o().Emit_Razao, u"Mercado Brandel Ltda"_s);
    EXPECT_EQ(o().Emit_Cidade, u"Niterói"_s);

    confirmaPastasRecalculadas(u"/srv/aprovados/"_s);

    const QString t = texto();
    EXPECT_TRUE(t.startsWith(u"; configuração da loja\r\n"_s));
    EXPECT_TRUE(t.contains(u"ChaveDesconhecida=fica\r\n"_s));
    EXPECT_TRUE(t.contains(u"[TERMINAIS]\r\nQuantidade=4\r\n"_s));
    EXPECT_TRUE(t.contains(u"Emit_Estado=RJ\r\n"_s));
    EXPECT_TRUE(t.contains(u"XmlSignLig=4\r\n"_s)) << "the signature back-end key keeps its spelling";
    EXPECT_FALSE(t.contains(u"XmlSignLib"_s));
}

TEST_F(Configuracao, NewFileFollowsTheWritersOrder)
{
    o().xUF_Destino = u"18"_s;
    GravaIniFile(u"TODOS"_s, G);
    const QString t = texto();
    // Each section must start after the one before it. Starting from -1 also catches a missing
    // section, since indexOf then gives -1, which is never greater than last.
    qsizetype last = -1;
    for (const char16_t *section : { u"[CONFIG]", u"[SERVIDORLOCAL]", u"[SERVIDOR]", u"[NFCe]", u"[DANFE]",
             u"[EMAIL]", u"[EMITENTE]", u"[SERVIDORWEB]" }) {
        const qsizetype at = t.indexOf(QString::fromUtf16(section));
        EXPECT_GT(at, last) << QString::fromUtf16(section).toStdString();
        last = at;
    }
    EXPECT_FALSE(t.contains(u"Emit_Razao"_s)) << "only Emit_Cnpj of EMITENTE is written";
    EXPECT_FALSE(t.contains(u"[PDV]"_s)) << "Regime is never written";
}

TEST_F(Configuracao, PervistaLeavesTheDatabaseAndWebSectionsAlone)
{
    // The password is put into the file in scrambled form, as Gerenciador stores it, so that its
    // read at the end of the test can restore "segredo".
    const QString scrambled = EncryptSTR2(u"segredo"_s, 16);
    escreve({ u"[SERVIDOR]"_s, u"IpServidor=10.0.0.5"_s, u"BancoSenha="_s + scrambled, u"BancoPorta=6543"_s,
        u"[SERVIDORWEB]"_s, u"ServWeb=https://api"_s, u"[NFCe]"_s, u"VersaoDF=2"_s });
    // The marks "antes" show that Pervista does not touch these properties at all: a read that
    // merely found no key would have set a default over them.
    o().BancoEndereco = u"antes"_s;
    o().ServWeb = u"antes"_s;
    LeIniFile(u"TODOS"_s, u"INI"_s, P);
    EXPECT_EQ(o().BancoEndereco, u"antes"_s);
    EXPECT_EQ(o().BancoSenha, QString());
    EXPECT_EQ(o().ServWeb, u"antes"_s);

    // These differ from what the file holds, so a save that wrote the two sections would be seen
    // at once in the checks below.
    o().BancoEndereco = u"outro"_s;
    o().BancoSenha = u"outra"_s;
    o().ServWeb = u"outro"_s;
    GravaIniFile(u"TODOS"_s, P);
    EXPECT_EQ(valor(u"SERVIDOR"_s, u"IpServidor"_s), u"10.0.0.5"_s);
    EXPECT_EQ(valor(u"SERVIDOR"_s, u"BancoSenha"_s), scrambled);
    EXPECT_EQ(valor(u"SERVIDOR"_s, u"BancoPorta"_s), u"6543"_s);
    EXPECT_EQ(valor(u"SERVIDORWEB"_s, u"ServWeb"_s), u"https://api"_s);
    // The fixed date is in 2026, yet 2 stays 2: the rule that raises the layout version belongs to
    // Gerenciador.
    EXPECT_EQ(valor(u"NFCe"_s, u"VersaoDF"_s), u"2"_s);

    // And Gerenciador reads what it wrote.
    novoObjeto();
    LeIniFile(u"TODOS"_s, u"INI"_s, G);
    EXPECT_EQ(o().BancoSenha, u"segredo"_s);
    EXPECT_EQ(o().BancoPorta, u"6543"_s);
}

TEST_F(Configuracao, SavedFileIsReadableByItsOwnerOnly)
{
    escreve({ u"[NFCe]"_s, u"CSC=antigo"_s });
    // Group and others are given read access first, so the save has to narrow the permissions;
    // keeping those of the old file would fail the test.
    ASSERT_TRUE(QFile::setPermissions(
        arquivo(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    o().xUF_Destino = u"18"_s;
    o().xCSC = u"novo"_s;
    GravaIniFile(u"TODOS"_s, G);
    const QFile::Permissions p = QFileInfo(arquivo()).permissions();
    EXPECT_TRUE(p & QFile::ReadOwner);
    EXPECT_TRUE(p & QFile::WriteOwner);
    EXPECT_FALSE(p
        & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
            | QFile::ExeOther));
    EXPECT_EQ(valor(u"NFCe"_s, u"CSC"_s), u"novo"_s);
    // No temporary copy is left beside it.
    EXPECT_EQ(QDir(m_pf).entryList(QDir::Files), QStringList { u"Config_Corvane.Ini"_s });
}

// The database password and the backend's API key (a JWT of 208 characters).
TEST_F(Configuracao, SecretsStayPlainInTheObjectAndScrambledInTheFile)
{
    // 37 + 130 + 9 + 32 = 208 characters. The text includes both letter cases, digits, hyphen,
    // underscore and dots, so the scrambler table is tried with each kind of character that such a
    // key uses.
    const QString jwt = u"eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9."_s + QString(130, u'x') + u"-_09AZaz."_s
        + QString(32, u'Q');
    ASSERT_EQ(jwt.size(), 208);
    // Each row pairs a property with the section and key where it is stored, so both secrets go
    // through the same steps.
    const struct
    {
        QString TObjetoIni::*propriedade;
        QString secao;
        QString chave;
        QString segredo;
    } segredos[] = {
        { &TObjetoIni::BancoSenha, u"SERVIDOR"_s, u"BancoSenha"_s, u"Banco Seguro 77"_s },
        { &TObjetoIni::Chave_API, u"SERVIDORWEB"_s, u"Chave_API"_s, jwt },
    };
    for (const auto &s : segredos) {
        SCOPED_TRACE(s.chave.toStdString());
        novoObjeto();
        o().xUF_Destino = u"18"_s;
        o().*s.propriedade = s.segredo;
        GravaIniFile(u"TODOS"_s, G);
        // The save must scramble a copy: the running program goes on using the plain text held in
        // the object.
        EXPECT_EQ(o().*s.propriedade, s.segredo);
        const QString noArquivo = valor(s.secao, s.chave);
        EXPECT_EQ(noArquivo, EncryptSTR2(s.segredo, 16));
        // The scrambler leaves out a character that it has no entry for, which would make the text
        // shorter. Equal length therefore shows that nothing was lost.
        EXPECT_EQ(noArquivo.size(), s.segredo.size()) << "every character is in the table";
        EXPECT_FALSE(texto().contains(s.segredo));

        // A second save does not scramble it twice.
        GravaIniFile(u"TODOS"_s, G);
        EXPECT_EQ(valor(s.secao, s.chave), noArquivo);
        novoObjeto();
        LeIniFile(u"TODOS"_s, u"INI"_s, G);
        EXPECT_EQ(o().*s.propriedade, s.segredo);
    }
}

// One setting written alone: its line, scrambled when it is a secret, and every
// other line of the file as it was; a value the scrambler cannot keep changes
// nothing.
TEST_F(Configuracao, OneValueIsWrittenAloneAndTheRestOfTheFileStays)
{
    // The backslashes in Gravacao matter here: a full read would turn them into slashes, so
    // finding them unchanged shows that the single write leaves foreign lines alone.
    const QStringList antes = { u"; feito na loja"_s, u"[SERVIDORLOCAL]"_s, u"Gravacao=G:\\Gravacao\\"_s,
        u"[SERVIDORWEB]"_s, u"URL_API=https://api.loja"_s, u"Chave_API=antiga"_s, u"Desconhecida=1"_s,
        u"[EMITENTE]"_s, u"Emit_Razao=Loja Ltda"_s };
    escreve(antes);
    const QString jwt = u"eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.ab-_09"_s;
    // The caller names just the property; the section, the key and whether the value is a secret
    // follow from the pointer to member.
    GravaValorIniFile(&TObjetoIni::Chave_API, jwt);
    QStringList depois = antes;
    // Counting from 0, entry 5 is the line "Chave_API=antiga". The other entries stay, so the
    // comparison covers the order and the line ends as well.
    depois[5] = u"Chave_API="_s + EncryptSTR2(jwt, 16);
    EXPECT_EQ(texto(), depois.join(u"\r\n"_s) + u"\r\n"_s);
    EXPECT_TRUE(o().Chave_API.isEmpty()) << "the object is not touched";
    LeIniFile(u"TODOS"_s, u"INI"_s, G);
    EXPECT_EQ(o().Chave_API, jwt);

    // CA_API is not in the file yet, so this call has to add a line under an existing section
    // instead of replacing one.
    GravaValorIniFile(&TObjetoIni::CA_API, u"/etc/ssl/ca-backend.pem"_s);
    EXPECT_EQ(valor(u"SERVIDORWEB"_s, u"CA_API"_s), u"/etc/ssl/ca-backend.pem"_s) << "not a secret: as it is";

    const QString guardado = texto();
    // The refusal has to come before the file is opened for writing; the comparison that follows
    // would show a value cut short or a file emptied.
    EXPECT_THROW(GravaValorIniFile(&TObjetoIni::Chave_API, u"chave!#"_s), std::runtime_error);
    EXPECT_EQ(texto(), guardado);
}

// The scrambler would drop "!" and "#" from the file: the save refuses the
// password and changes neither the file nor the object.
TEST_F(Configuracao, PasswordTheScramblerCannotKeepIsNotSaved)
{
    o().xUF_Destino = u"18"_s;
    o().BancoSenha = u"segredo"_s;
    o().xCSC = u"antigo"_s;
    // A save that works comes first, so the file holds a known good state against which the
    // refused one can be compared.
    GravaIniFile(u"TODOS"_s, G);
    const QString antes = texto();

    o().BancoSenha = u"s3nha!#"_s;
    // The CSC changes along with the password. If the save wrote some keys before it checked the
    // password, "novo" would appear in the file.
    o().xCSC = u"novo"_s;
    o().Salva_Contig = u"/outra/pasta/"_s;
    // A try block instead of EXPECT_THROW, because the message is checked too: it must be the text
    // that RecusaSenhaBanco gives for the same password. ADD_FAILURE is reached only when nothing
    // was thrown.
    try {
        GravaIniFile(u"TODOS"_s, G);
        ADD_FAILURE() << "saved";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromStdString(e.what()), RecusaSenhaBanco(u"s3nha!#"_s));
    }
    EXPECT_EQ(texto(), antes);
    EXPECT_EQ(o().BancoSenha, u"s3nha!#"_s);
    EXPECT_EQ(o().Salva_Contig, u"/outra/pasta/"_s) << "the save folders are recomputed only by a save";

    // Pervista writes no password and saves.
    EXPECT_NO_THROW(GravaIniFile(u"TODOS"_s, P));
    EXPECT_EQ(valor(u"NFCe"_s, u"CSC"_s), u"novo"_s);
    EXPECT_EQ(valor(u"SERVIDOR"_s, u"BancoSenha"_s), EncryptSTR2(u"segredo"_s, 16));
}

TEST_F(Configuracao, PasswordScrambledWithAnotherTableSetReadsAsAnotherText)
{
    // The password is scrambled with other tables and another function than the ones a save uses.
    // The stored text carries no sign of this, so the read gives some other text and no error; a
    // wrong password shows up only when it is used. SetUp selects the configuration tables again
    // for the next test.
    AtribuiTabelasArquivosMestre();
    escreve({ u"[SERVIDOR]"_s, u"BancoSenha="_s + EncryptSTR(u"SENHA 77"_s, 11), u"BancoPorta=6543"_s });
    EXPECT_NO_THROW(LeIniFile(u"TODOS"_s, u"INI"_s, G));
    EXPECT_NE(o().BancoSenha, u"SENHA 77"_s);
    EXPECT_EQ(o().BancoPorta, u"6543"_s) << "nothing stops the read";
}

TEST_F(Configuracao, BadStateIndexStopsTheReadBeforeTheLaterGroups)
{
    // 27 is one past the last state, -1 lies below the first and "x" is no number; the three end
    // in the same exception.
    for (const QString &indice : { u"27"_s, u"-1"_s, u"x"_s }) {
        SCOPED_TRACE(indice.toStdString());
        escreve({ u"[SERVIDORLOCAL]"_s, u"Leitura=//servidor/leitura"_s, u"[NFCe]"_s,
            u"UF_Destino="_s + indice, u"CSC=lido"_s, u"[DANFE]"_s, u"Danfe_Tipo=1"_s, u"[EMAIL]"_s,
            u"Email_SMTP=smtp"_s, u"[EMITENTE]"_s, u"Emit_Cnpj=11222333000181"_s, u"[SERVIDORWEB]"_s,
            u"ServWeb=https://api"_s });
        novoObjeto();
        // The marks stand in groups that are read after the state. If one of them changed, the
        // order of the read would have moved.
        o().Danfe_Tipo = u"antes"_s;
        o().Email_SMTP = u"antes"_s;
        o().Emit_Cnpj = u"antes"_s;
        o().ServWeb = u"antes"_s;
        o().Emit_Estado = u"antes"_s;
        // The exception leaves the object half filled: the groups before the state have new
        // values, the later ones keep what they had. A caller that catches it must not take the
        // object for a complete read.
        EXPECT_THROW(LeIniFile(u"TODOS"_s, u"INI"_s, G), rtl::EConvertError);
        EXPECT_EQ(o().xCSC, u"lido"_s) << "the NFCe group is read before the state";
        EXPECT_EQ(o().Emit_Estado, u"antes"_s);
        EXPECT_EQ(o().Danfe_Tipo, u"antes"_s);
        EXPECT_EQ(o().Email_SMTP, u"antes"_s);
        EXPECT_EQ(o().Emit_Cnpj, u"antes"_s);
        EXPECT_EQ(o().ServWeb, u"antes"_s);
        // The missing slash at the end shows that the rule for server folders runs after the state
        // is derived, not while the section is read.
        EXPECT_EQ(o().Leitura, u"//servidor/leitura"_s) << "the server-folder rule is skipped";
    }
}

TEST_F(Configuracao, BadStateIndexSavesTheKeysWrittenBeforeIt)
{
    for (const QString &indice : { u"27"_s, u"-1"_s, u"x"_s }) {
        SCOPED_TRACE(indice.toStdString());
        // The old values mark the keys that come after the state in the writing order; they must
        // still be there at the end.
        escreve({ u"[NFCe]"_s, u"IdCSC=000009"_s, u"[DANFE]"_s, u"Danfe_Tipo=0"_s, u"[EMITENTE]"_s,
            u"Emit_Cnpj=00000000000000"_s });
        novoObjeto();
        o().xUF_Destino = indice;
        o().xTime_Out = u"4000"_s;
        o().xNumSerieCert = u"ABC123"_s;
        o().xIdCSC = u"000002"_s;
        o().Danfe_Tipo = u"1"_s;
        o().Emit_Cnpj = u"11222333000181"_s;
        // Unlike a refused password or a value with a line break, this exception does not mean
        // that the file is unchanged. UF_Destino, TimeOut and NumSerieCertificado are written
        // before the state is derived and are saved; IdCSC and the later sections are not. The
        // index that caused the failure is itself stored, so the next read of this file fails as
        // well.
        EXPECT_THROW(GravaIniFile(u"TODOS"_s, G), rtl::EConvertError);
        EXPECT_EQ(valor(u"NFCe"_s, u"UF_Destino"_s), indice);
        EXPECT_EQ(valor(u"NFCe"_s, u"TimeOut"_s), u"4000"_s);
        EXPECT_EQ(valor(u"NFCe"_s, u"NumSerieCertificado"_s), u"ABC123"_s);
        EXPECT_EQ(valor(u"NFCe"_s, u"IdCSC"_s), u"000009"_s);
        EXPECT_EQ(valor(u"DANFE"_s, u"Danfe_Tipo"_s), u"0"_s);
        EXPECT_EQ(valor(u"EMITENTE"_s, u"Emit_Cnpj"_s), u"00000000000000"_s);
    }
}

TEST_F(Configuracao, UnreadableFileIsNotReplaced)
{
    // Permissions do not stop the superuser, so the unreadable file this test needs cannot be set
    // up for that account.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser reads every file";
    escreve({ u"[SERVIDOR]"_s, u"IpServidor=10.0.0.5"_s });
    // The file can be written but not read. A save that took it for an empty one would put a new
    // file with its own keys in its place, and since Pervista does not write the SERVIDOR section,
    // the address would be lost.
    ASSERT_TRUE(QFile::setPermissions(arquivo(), QFile::WriteOwner));
    o().xUF_Destino = u"18"_s;
    EXPECT_THROW(GravaIniFile(u"TODOS"_s, P), std::runtime_error);
    // Read access is needed again before valor can look at the file.
    QFile::setPermissions(arquivo(), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(valor(u"SERVIDOR"_s, u"IpServidor"_s), u"10.0.0.5"_s);
}

TEST_F(Configuracao, AnotherPathIsReadInsteadOfTheProgramsFile)
{
    escreve({ u"[NFCe]"_s, u"TimeOut=1111"_s });
    const QString outro = m_dir.path() + u"/outro.ini"_s;
    QFile f(outro);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[NFCe]\r\nTimeOut=2222\r\n");
    // Closed by hand because f is still in scope when LeIniFile opens the same file; without this
    // the text could still be in the buffer.
    f.close();
    LeIniFile(u"TODOS"_s, outro, G);
    EXPECT_EQ(o().xTime_Out, u"2222"_s);
    // The word "INI" selects the file in the program folder, another text is taken as the path of
    // the file. The same object is used again, so this read has to replace the 2222.
    LeIniFile(u"TODOS"_s, u"INI"_s, G);
    EXPECT_EQ(o().xTime_Out, u"1111"_s);
}

TEST_F(Configuracao, MontaObjetoIniClearsAllButTheXmlFolder)
{
    QString TObjetoIni::*const tocados[] = {
        &TObjetoIni::Leitura,
        &TObjetoIni::Gravacao,
        &TObjetoIni::Certificado,
        &TObjetoIni::TipoAbiente,
        &TObjetoIni::Proxy_Host,
        &TObjetoIni::Proxy_Porta,
        &TObjetoIni::Proxy_Usuario,
        &TObjetoIni::Proxy_Senha,
        &TObjetoIni::xFormaEmissao,
        &TObjetoIni::Pasta_Schemas,
        &TObjetoIni::Salva_Contig,
        &TObjetoIni::Salva_ContErr,
        &TObjetoIni::Salva_Aprov,
        &TObjetoIni::Salva_Cancel,
        &TObjetoIni::Salva_Carta,
        &TObjetoIni::Salva_Inutil,
        &TObjetoIni::Salva_DPED,
        &TObjetoIni::Salva_Evento,
        &TObjetoIni::Danfe_Tipo,
        &TObjetoIni::Danfe_Logo,
        &TObjetoIni::Email_SMTP,
        &TObjetoIni::Email_PORTA,
        &TObjetoIni::Email_USUARIO,
        &TObjetoIni::Email_SENHA,
        &TObjetoIni::Email_ASSUNTO,
        &TObjetoIni::Email_MENSAGEM,
    };
    // Filled first, so that an empty property afterwards is the work of montaObjetoIni and not the
    // state of a new object.
    for (auto member : tocados)
        o().*member = u"valor"_s;
    o().Salva_XMLS = u"valor"_s;
    o().xUF_Destino = u"5"_s;
    o().xCSC = u"fica"_s;
    montaObjetoIni();
    for (auto member : tocados)
        EXPECT_TRUE((o().*member).isEmpty());
    // The XML folder is not kept either: "valor" gives way to the default below the program
    // folder. The state index and the CSC are outside the list and keep what they held.
    EXPECT_EQ(o().Salva_XMLS, m_pf + u"XML"_s);
    EXPECT_EQ(o().xUF_Destino, u"5"_s);
    EXPECT_EQ(o().xCSC, u"fica"_s);
}

// A file written from scratch by either program, every property holding a value
// of its own: the bytes, the order of sections and keys, and which program
// writes what, as the terminals' server and the other programs read them.
TEST_F(Configuracao, FileWrittenFromScratchIsTheSameByteForByte)
{
    for (const Programa programa : { G, P }) {
        SCOPED_TRACE(nome(programa));
        QFile::remove(arquivo());
        novoObjeto();
        QString TObjetoIni::*const propriedades[] = { &TObjetoIni::VERSAOINI, &TObjetoIni::BancoEndereco,
            &TObjetoIni::BancoNome, &TObjetoIni::BancoUsuario, &TObjetoIni::BancoPorta, &TObjetoIni::Leitura,
            &TObjetoIni::Gravacao, &TObjetoIni::Regime, &TObjetoIni::Certificado, &TObjetoIni::TipoAbiente,
            &TObjetoIni::Proxy_Host, &TObjetoIni::Proxy_Porta, &TObjetoIni::Proxy_Usuario,
            &TObjetoIni::Proxy_Senha, &TObjetoIni::Pasta_Schemas, &TObjetoIni::Salva_XMLS,
            &TObjetoIni::Salva_Contig, &TObjetoIni::Salva_ContErr, &TObjetoIni::Salva_Aprov,
            &TObjetoIni::Salva_Cancel, &TObjetoIni::Salva_Carta, &TObjetoIni::Salva_Inutil,
            &TObjetoIni::Salva_DPED, &TObjetoIni::Salva_Evento, &TObjetoIni::xTime_Out,
            &TObjetoIni::xAguardar, &TObjetoIni::xTentativas, &TObjetoIni::xIntervalo,
            &TObjetoIni::xFormaEmissao, &TObjetoIni::xModeloDF, &TObjetoIni::xSSLLib, &TObjetoIni::xCryptLib,
            &TObjetoIni::xHttpLib, &TObjetoIni::xXmlSignLib, &TObjetoIni::xSSLType,
            &TObjetoIni::xNumSerieCert, &TObjetoIni::xIdCSC, &TObjetoIni::xCSC, &TObjetoIni::Danfe_Tipo,
            &TObjetoIni::Danfe_Logo, &TObjetoIni::Email_SMTP, &TObjetoIni::Email_PORTA,
            &TObjetoIni::Email_USUARIO, &TObjetoIni::Email_SENHA, &TObjetoIni::Email_ASSUNTO,
            &TObjetoIni::Email_MENSAGEM, &TObjetoIni::Emit_Cnpj, &TObjetoIni::Emit_Insc_Est,
            &TObjetoIni::Emit_Razao, &TObjetoIni::Emit_Fantasia, &TObjetoIni::Emit_Estado,
            &TObjetoIni::ServWeb, &TObjetoIni::URL_API, &TObjetoIni::CA_API };
        // The properties get v01, v02 and so on in the order of the list, so a value written under
        // the wrong key is noticed. The stored files hold the same numbers: inserting or moving an
        // entry in the list changes the numbers after it, and the files have to follow.
        int n = 0;
        for (auto member : propriedades)
            o().*member = u"v%1"_s.arg(++n, 2, 10, QChar(u'0'));
        // These four cannot take a numbered text. The two secrets must be made of characters that
        // the scrambler knows, the state index must be a valid number, and the layout version must
        // be a real position so that the two programs differ: Gerenciador raises 1 to 3, Pervista
        // writes 1.
        o().BancoSenha = u"segredo"_s;
        o().Chave_API = u"eyJ.chave"_s;
        o().xUF_Destino = u"24"_s;
        o().xVersaoDF = u"1"_s;
        GravaIniFile(u"TODOS"_s, programa);
        QFile dados(QStringLiteral(STORE_TEST_DATA)
            + (programa == G ? u"/config-gerenciador.ini"_s : u"/config-pervista.ini"_s));
        ASSERT_TRUE(dados.open(QIODevice::ReadOnly)) << dados.fileName().toStdString();
        // The temporary program folder has another name on each run, so the stored file has {PF}
        // in its place, filled in before the comparison.
        EXPECT_EQ(texto(), QString::fromLatin1(dados.readAll()).replace(u"{PF}"_s, m_pf));
    }
}

// A technician's text editor may save the file in UTF-8 with a byte-order mark.
TEST_F(Configuracao, AFileSavedWithAByteOrderMarkKeepsItsFirstSection)
{
    QFile f(arquivo());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // EF BB BF is the mark itself. If it stayed in front of the first bracket, [SERVIDORLOCAL]
    // would not be recognised and both folders would be lost, while [NFCe] would still be read.
    // The mark also decides the decoding: C3 A7 C3 A3 is "çã" in UTF-8 but four characters in the
    // Latin-1 used for files without it.
    f.write("\xEF\xBB\xBF[SERVIDORLOCAL]\r\nLeitura=\\\\servidor\\Leitura\r\n"
            "Gravacao=\\\\servidor\\Grava\xC3\xA7\xC3\xA3o\r\n[NFCe]\r\nTimeOut=4000\r\n");
    f.close();
    LeIniFile(u"TODOS"_s, u"INI"_s, G);
    EXPECT_EQ(o().Leitura, u"//servidor/Leitura/"_s);
    EXPECT_EQ(o().Gravacao, u"//servidor/Gravação/"_s);
    EXPECT_EQ(o().xTime_Out, u"4000"_s);
}

TEST_F(Configuracao, AValueWithALineBreakIsNotSaved)
{
    escreve({ u"[NFCe]"_s, u"CSC=antigo"_s, u"TimeOut=1111"_s });
    const QString antes = texto();
    // A valid state index, so that the line break is the one reason left for the save to fail.
    o().xUF_Destino = u"18"_s;
    // A second change, to a harmless key: if part of the save reached the file, 4000 would stand
    // there in place of 1111.
    o().xTime_Out = u"4000"_s;
    // Pasted with its line end, or meant to add a key of its own.
    o().xCSC = u"0123456789ABCDEF\r\n[SERVIDOR]\r\nIpServidor=10.6.6.6"_s;
    try {
        GravaIniFile(u"TODOS"_s, G);
        ADD_FAILURE() << "saved";
    } catch (const std::runtime_error &e) {
        const QString erro = QString::fromUtf8(e.what());
        // The message names the section and the key, which is enough to find the field, but must
        // not repeat the value: a CSC is a secret, and error texts can end up on a screen or in a
        // log.
        EXPECT_TRUE(erro.contains(u"[NFCe]CSC tem quebra de linha"_s)) << e.what();
        EXPECT_FALSE(erro.contains(u"0123456789ABCDEF"_s)) << e.what();
    }
    EXPECT_EQ(texto(), antes);
}
