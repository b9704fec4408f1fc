#pragma once

#include <QString>
#include <QStringList>

// The payment-type table that each main program loads once at start. Entries 1
// to Public_QtdFinalizadoras hold the "FIN.Cnf" records; entry 0 holds no
// payment type. The table always has Public_QtdFinalizadoras + 1 entries.
extern QStringList Public_VetFin;
extern int Public_QtdFinalizadoras;

// Loading the table: the main forms' VerificaFinalizadoras and LeFinalizadora
// call these, so both programs load it the same way.
namespace Finalizadoras {

// The table used when "Fin.Cnf" is missing or cannot be read: six records in
// entries 0 to 5, the count 5.
QStringList TabelaPadrao();

// Loads Public_VetFin and Public_QtdFinalizadoras from Leitura + "Fin.Cnf", or
// the built-in table when that file is missing, cannot be read, or Leitura is not
// set. Always true.
bool VerificaFinalizadoras();

// Stores the file's lines, trimmed, into Public_VetFin from entry 1 on, at most
// as many as the table holds. "OK", "ERR.Não Encontrado" when the file is
// missing, "ERRO de Acesso." + lArquivo when it cannot be read.
QString LeFinalizadora(const QString &lArquivo);

// The payment-type records of "FIN.Cnf", 35 characters: the code (three
// digits), the description blank-padded to 20, the NFC-e payment type (two
// digits), "T"/"N" for change given, "E"/"N" for a voucher issued, the BIN (six
// digits), the NFC-e type again; a deleted record carries "N" in character 35.

// The NFC-e payment types offered for a record: two digits, "=", the text.
QStringList TiposNFCe();

// The two records a new "FIN.Cnf" starts with: cash (001) and cheque (002).
QStringList RegistrosFixos();

// The record of a payment type. codigo is taken as three digits, tipo as the
// type's two digits; bin's digits are zero-filled to six (none: six zeros).
QString Registro(const QString &codigo, const QString &descricao, const QString &tipo, bool troco,
    bool contraVale, const QString &bin);

} // namespace Finalizadoras
