#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The tray form's own connection to the back-office database and the order-ticket
// upload. The tray form owns one object of this class and answers its
// Parametriza, ParametrizaServidor, Conecta, Desconecta and GravaComandas with it.
namespace gerenciador {

// The tray form's copies of the connection settings, filled by Parametriza from
// the configuration object; they keep the last copied values.
extern QString pDatabaseNome;
extern QString pDatabaseEndereco;
extern QString pDatabaseUsuario;
extern QString pDatabaseSenha;
extern int pPorta;

} // namespace gerenciador

class TBancoRetaguarda final
{
public:
    TBancoRetaguarda();
    ~TBancoRetaguarda();
    TBancoRetaguarda(const TBancoRetaguarda &) = delete;
    TBancoRetaguarda &operator=(const TBancoRetaguarda &) = delete;

    // The connection (QPSQL, a connection name of its own), closed until Conecta.
    // Queries on it must be destroyed before Desconecta.
    QSqlDatabase FDConnection1;

    // Copies BancoNome, BancoEndereco, BancoUsuario, BancoSenha and BancoPorta
    // (as an integer) of ClObjetoIni into the globals, then pings BancoEndereco
    // (6 tries, 16 bytes). False, with a "Par Serv" event-log line, when the port
    // is not a whole number or the server does not answer; false without
    // configuration object.
    bool Parametriza();

    // Closes the connection; applies the globals to it when the trimmed address
    // has more than two characters, else false with the settings kept.
    bool ParametrizaServidor();

    // Opens the connection unless it is open. False on failure, with a
    // "Conec Err" (password refused) or "Con,timeo" event-log line holding the
    // first 60 characters of the server's message.
    bool Conecta();

    // Closes the connection when it is open; false, with a "Desconect" line, when
    // it would not close.
    bool Desconecta();

    // Sends the order-ticket file lArq to ins_comprod_001 with today's "yymmdd",
    // at most 1,000 lines a call, each two lines separated by "|", and removes
    // what was sent. The file is first moved to a work name, so lines a terminal
    // appends meanwhile go into a new ticket file and wait for the next upload.
    // When the server does not answer or refuses the connection nothing is sent
    // and the file stays; when a call fails the upload stops and the lines not
    // yet sent go back into the ticket file, none of them sent twice. A work file
    // left by an interrupted upload goes back into the ticket file first. True
    // when nothing is left to send (also when there was no file).
    bool GravaComandas(const QString &lArq);

    // The work name of the ticket file lArq (as the caller spells it) during an upload.
    static QString NomeTrabalho(const QString &lArq);

private:
    bool enviaLote(const QString &dia, const QString &tripa);
    // Puts lines that were taken from the ticket file but not sent back into it:
    // as the whole file when no terminal wrote a new one meanwhile, else after the
    // terminals' new lines. False when the file could not be written.
    static bool devolve(const QString &arquivo, const QString &trabalho, const QStringList &linhas);
    // Puts a work file left by an interrupted upload back into the ticket file.
    static bool recuperaTrabalho(const QString &arquivo, const QString &trabalho);
};
