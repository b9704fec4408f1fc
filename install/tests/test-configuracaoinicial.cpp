// The configuration file a new installation starts with.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "foundation/FuncConfiguracao.h"
#include "foundation/ObjetoIni.h"
#include "foundation/TabelasEmbaralhador.h"
#include "platform/rtl/FileNames.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Returns the program's own exit code (0, 1 or 2), or -1 when it does not start, is still running
// after 60 seconds or crashes, so none of these can pass for a result the program chose to give.
int executa(const QString &pasta, QByteArray *saida = nullptr)
{
    QProcess p;
    // The program reports errors on stderr and its Kept and Written lines on stdout; merging them
    // puts both into saida and so into the failure messages.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(CONFIG_INICIAL_EXE), { pasta });
    if (!p.waitForFinished(60000))
        return -1;
    if (saida)
        *saida = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The marker text keeps a file that cannot be opened apart from one that is empty.
QByteArray bytes(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class ConfiguracaoInicial : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void TearDown() override
    {
        // The global points into m_ini, which dies with the fixture, and the program folder holds
        // for the whole process; both are reset so the next test starts without them.
        ClObjetoIni = nullptr;
        rtl::setProgramFolder({});
    }
    QString raiz() const { return m_dir.path() + u'/'; }
    // SetUp does not create this folder, so the program has to make it.
    QString pasta() const { return raiz() + u"programa/"_s; }
    QString arquivo() const { return pasta() + u"Config_Corvane.Ini"_s; }

    // The file as the programs read it.
    TObjetoIni &lido()
    {
        // The program ran in a process of its own and set nothing here. The tables and the program
        // folder must therefore be in place before LeIniFile, as in the program's main.
        TFuncGerais::AtribuiTabelasConfiguracao();
        rtl::setProgramFolder(pasta());
        ClObjetoIni = &m_ini;
        TFuncGerais::LeIniFile(u"TODOS"_s, u"INI"_s, TFuncGerais::Programa::Gerenciador);
        return m_ini;
    }

private:
    QTemporaryDir m_dir;
    TObjetoIni m_ini;
};

} // namespace

TEST_F(ConfiguracaoInicial, ANewProgramFolderGetsTheDefaultsAndNoSecret)
{
    QByteArray saida;
    ASSERT_EQ(executa(pasta(), &saida), 0) << saida.constData();
    ASSERT_TRUE(QFileInfo::exists(arquivo())) << saida.constData();
    // The configuration can hold passwords, so the group and other bits must all be clear; the
    // owner's bits are masked out and not judged.
    EXPECT_EQ(QFileInfo(arquivo()).permissions()
            & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
        QFile::Permissions());

    const QByteArray texto = bytes(arquivo());
    // The leading line break ties each key to the start of a line, so a longer key with the same
    // ending is not taken for it.
    for (const char *chave : { "\nCSC=", "\nBancoSenha=", "\nProxy_Senha=", "\nEmail_SENHA=", "\nChave_API=",
             "\nNumSerieCertificado=", "\nIpServidor=", "\nURL_API=" }) {
        const qsizetype i = texto.indexOf(chave);
        ASSERT_GE(i, 0) << chave;
        // The value runs from behind the equals sign to the next line break. For a line holding
        // only CSC= and a CR LF ending this leaves the CR, which trimmed() drops.
        const QByteArray valor
            = texto.mid(i + qstrlen(chave), texto.indexOf('\n', i + 1) - i - qstrlen(chave));
        EXPECT_EQ(valor.trimmed(), QByteArray()) << chave << " holds a value";
    }

    const TObjetoIni &o = lido();
    EXPECT_EQ(o.xUF_Destino, u"18"_s);
    EXPECT_EQ(o.xIdCSC, u"000001"_s);
    EXPECT_EQ(o.BancoPorta, u"5432"_s);
    EXPECT_EQ(o.Emit_Estado, u"RJ"_s);
    // The local folders are the installation's own.
    EXPECT_EQ(rtl::withSeparator(o.Pasta_Schemas), pasta() + u"Schemas/"_s);
    EXPECT_EQ(rtl::withSeparator(o.Salva_XMLS), pasta() + u"XML/"_s);
    EXPECT_EQ(rtl::withSeparator(o.Salva_Cancel), pasta() + u"XML/Cancelados/"_s);
}

TEST_F(ConfiguracaoInicial, AnInstallationOverAWorkingStoreKeepsItsFile)
{
    ASSERT_EQ(executa(pasta()), 0);
    // The store's technician sets it up.
    QFile f(arquivo());
    ASSERT_TRUE(f.open(QIODevice::Append));
    // This makes the file differ from what the program writes, so a second run that rewrote it
    // would fail the byte comparison.
    f.write("[SERVIDORLOCAL]\r\nLeitura=/srv/loja/Leitura/\r\n");
    f.close();
    const QByteArray daLoja = bytes(arquivo());

    QByteArray saida;
    ASSERT_EQ(executa(pasta(), &saida), 0) << saida.constData();
    EXPECT_EQ(bytes(arquivo()), daLoja);
    EXPECT_TRUE(saida.contains("Kept")) << saida.constData();
}

TEST_F(ConfiguracaoInicial, AFolderThatCannotBeMadeIsAFailure)
{
    // A plain file in the middle of the path makes mkpath fail whatever rights the user has, which
    // a write-protected folder would not do for root.
    const QString arquivoNoCaminho = raiz() + u"arquivo"_s;
    QFile f(arquivoNoCaminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_NE(executa(arquivoNoCaminho + u"/programa"_s), 0);
}
