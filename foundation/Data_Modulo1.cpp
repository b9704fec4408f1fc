/*
 * Creates, configures, opens and removes named PostgreSQL connections, and turns their errors into
 * short texts. A connection is registered closed, given its settings, opened, and finally taken
 * off Qt's list. TDataModulo1 wraps one such connection and takes its settings from the pDatabase
 * globals and pPorta, which must be filled before ParametrizaServidor. ParametrizaServidor works
 * on the object it is called on, while Conecta and Desconecta prefer the global DataModulo1 when
 * it is set.
 */
#include "foundation/Data_Modulo1.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QStringList>

#include "platform/rtl/Strings.h"

TDataModulo1 *DataModulo1 = nullptr;
QString pDatabaseNome;
QString pDatabaseEndereco;
QString pDatabaseUsuario;
QString pDatabaseSenha;
int pPorta = 0;
QString Publico_Mensagem;

namespace {

// An unattended program must not wait forever on a server that never answers.
const QString kOpcoesConexao = QStringLiteral("connect_timeout=15");

} // namespace

namespace TFuncGerais {

QSqlDatabase NovaConexaoRetaguarda(const QString &prefixo)
{
    // One counter serves all prefixes and is atomic, so threads can ask for connections at the
    // same time. The first name for "DataModulo1" could be "DataModulo1-1"; a repeated name would
    // make Qt replace the existing connection.
    static QAtomicInt serial;
    QSqlDatabase conexao = QSqlDatabase::addDatabase(
        QStringLiteral("QPSQL"), prefixo + u'-' + QString::number(serial.fetchAndAddRelaxed(1) + 1));
    conexao.setDatabaseName(QStringLiteral("Retaguarda"));
    conexao.setUserName(QStringLiteral("usu_simples"));
    conexao.setPort(5432);
    conexao.setConnectOptions(kOpcoesConexao);
    return conexao;
}

void RemoveConexaoRetaguarda(QSqlDatabase &conexao)
{
    // The name is read first because the handle loses it when it is reset below.
    const QString nome = conexao.connectionName();
    if (conexao.isOpen())
        conexao.close();
    // Qt expects no handle to refer to a connection being removed, so the caller's own handle is
    // emptied first.
    conexao = QSqlDatabase();
    if (!nome.isEmpty())
        QSqlDatabase::removeDatabase(nome);
}

bool AplicaConexaoRetaguarda(QSqlDatabase &conexao, const QString &nome, const QString &endereco,
    const QString &usuario, int porta, const QString &senha)
{
    // Qt applies new settings only when a connection is opened, so an open one is closed first. It
    // stays closed even when the address is then refused.
    if (conexao.isOpen())
        conexao.close();
    if (rtl::Trim(endereco).size() < 3)
        return false;
    conexao.setDatabaseName(nome);
    conexao.setHostName(endereco);
    conexao.setUserName(usuario);
    conexao.setPort(porta);
    conexao.setPassword(senha);
    return true;
}

QString MensagemErroBanco(const QSqlError &erro)
{
    QString texto = erro.databaseText().trimmed();
    if (texto.isEmpty())
        texto = erro.text().trimmed();
    // libpq puts "connection to server at "host", port n failed: " before the
    // server's words, once per address it tried; the last attempt tells most.
    static const QString preambulo = QStringLiteral("connection to server ");
    static const QString falhou = QStringLiteral(" failed: ");
    // Searching from the end keeps the last attempt: after `... "a", port 5432 failed: timeout`
    // and `... "b", port 5432 failed: refused`, only "refused" is left. Without " failed: " after
    // the preamble the text stays whole.
    const qsizetype inicio = texto.lastIndexOf(preambulo);
    if (inicio >= 0) {
        const qsizetype corte = texto.indexOf(falhou, inicio);
        if (corte >= 0)
            texto = texto.mid(corte + falhou.size());
    }
    return texto.simplified();
}

bool ErroAutenticacaoBanco(const QSqlError &erro)
{
    if (erro.nativeErrorCode() == u"28P01")
        return true;
    // With no password at all the client library gives up before the server
    // can refuse it; that is the same refusal to the user.
    for (const QString &texto : { erro.databaseText(), erro.driverText() }) {
        if (texto.contains(u"password authentication failed for user")
            || texto.contains(u"no password supplied"))
            return true;
    }
    return false;
}

} // namespace TFuncGerais

TDataModulo1::TDataModulo1()
    : FDConnection1(TFuncGerais::NovaConexaoRetaguarda(QStringLiteral("DataModulo1")))
{
}

TDataModulo1::~TDataModulo1()
{
    TFuncGerais::RemoveConexaoRetaguarda(FDConnection1);
}

bool TDataModulo1::ParametrizaServidor()
{
    return TFuncGerais::AplicaConexaoRetaguarda(
        FDConnection1, pDatabaseNome, pDatabaseEndereco, pDatabaseUsuario, pPorta, pDatabaseSenha);
}

bool TDataModulo1::Conecta()
{
    Publico_Mensagem.clear();
    // Called on another instance, this still opens the global one's connection; `this` serves only
    // while DataModulo1 is null.
    TDataModulo1 *alvo = DataModulo1 ? DataModulo1 : this;
    if (alvo->FDConnection1.isOpen())
        return true;
    if (alvo->FDConnection1.open())
        return true;
    Publico_Mensagem = TFuncGerais::ErroAutenticacaoBanco(alvo->FDConnection1.lastError())
        ? QStringLiteral("Erro de Autenticação no Banco")
        : QStringLiteral("Erro Conexão, Time Out");
    return false;
}

bool TDataModulo1::Desconecta()
{
    TDataModulo1 *alvo = DataModulo1 ? DataModulo1 : this;
    if (alvo->FDConnection1.isOpen())
        alvo->FDConnection1.close();
    return !alvo->FDConnection1.isOpen();
}

QString TDataModulo1::TrocaCaracter(const QString &lString, const QString &lOld, const QString &lNew)
{
    // The "0" that stands in for a blank text goes through the replacement too: with lOld "0" and
    // lNew "9" a blank gives "9".
    QString resultado = rtl::Trim(lString).isEmpty() ? QStringLiteral("0") : lString;
    if (!lOld.isEmpty())
        resultado.replace(lOld, lNew, Qt::CaseSensitive);
    return resultado;
}
