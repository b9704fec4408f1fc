#pragma once

#include <QSqlDatabase>
#include <QString>

class QSqlError;

// The connection to the store's back-office PostgreSQL database that the
// parameters form tests the database settings with. Gerenciador creates the one
// instance DataModulo1 before its main form. The connection starts closed with
// the design values (database "Retaguarda", user "usu_simples", port 5432, no
// server, no password: the credentials come from the configuration only).
class TDataModulo1 final
{
public:
    TDataModulo1();
    ~TDataModulo1();
    TDataModulo1(const TDataModulo1 &) = delete;
    TDataModulo1 &operator=(const TDataModulo1 &) = delete;

    // A QPSQL connection of its own (unique connection name).
    QSqlDatabase FDConnection1;

    // Closes the connection, then applies pDatabaseNome, pDatabaseEndereco,
    // pDatabaseUsuario, pPorta and pDatabaseSenha to it. False, with the
    // previous settings kept, when the trimmed address has fewer than 3 characters.
    bool ParametrizaServidor();

    // Opens DataModulo1's connection unless it is open; Publico_Mensagem is
    // emptied, and on failure set to "Erro de Autenticação no Banco" (password
    // refused) or "Erro Conexão, Time Out" (anything else). True when open.
    bool Conecta();

    // Closes DataModulo1's connection when it is open. True unless closing failed.
    bool Desconecta();

    // lString with every lOld replaced by lNew (case-sensitive); an empty or
    // all-blank lString is taken as "0" first. An empty lOld replaces nothing.
    QString TrocaCaracter(const QString &lString, const QString &lOld, const QString &lNew);
};

extern TDataModulo1 *DataModulo1;
extern QString pDatabaseNome;
extern QString pDatabaseEndereco;
extern QString pDatabaseUsuario;
extern QString pDatabaseSenha;
extern int pPorta;
extern QString Publico_Mensagem; // the last connection failure, set by Conecta

// Shared by every back-office connection of the suite.
namespace TFuncGerais {

// Adds a closed QPSQL connection with the design values under a name no other
// connection has (prefix + a serial number) and returns it.
QSqlDatabase NovaConexaoRetaguarda(const QString &prefixo);

// Closes the connection and removes it from Qt's connection list; every query
// on it must be gone by then.
void RemoveConexaoRetaguarda(QSqlDatabase &conexao);

// Closes the connection, then gives it the database, server, user, port and
// password. False, with the previous settings kept, when the trimmed server
// address has fewer than 3 characters.
bool AplicaConexaoRetaguarda(QSqlDatabase &conexao, const QString &nome, const QString &endereco,
    const QString &usuario, int porta, const QString &senha);

// The server's own text of a failure, without the client library's "connection
// to server at ... failed:" preamble and on one line. Never holds the password.
QString MensagemErroBanco(const QSqlError &erro);

// True when the server refused the credentials: SQLSTATE 28P01 where the driver
// gives it, the server's English text "password authentication failed for user",
// or the client library's "no password supplied" (the server asked for one).
bool ErroAutenticacaoBanco(const QSqlError &erro);

} // namespace TFuncGerais
