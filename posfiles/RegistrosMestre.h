#pragma once

#include <QString>

// The record operations of the master-file editors and the publishing of their
// tables to the terminals, written once for the operator, payment-type and
// permission editors.
namespace RegistrosMestre {

// The editor whose table is published.
enum class Cadastro {
    Operadores, // "OpeSup.Cnf", requests "OPE-Caixa." + terminal
    Finalizadoras, // "FIN.Cnf", requests "FIN-Caixa." + terminal
    Permissoes, // "Conf_PDV.Cnf" (copied by its editor), requests "ACE-Caixa." + terminal
};

// Overwrites record nRegistro (1-based) of wArq in place with lRegistro; nothing
// else of the file changes. The record length is the first line's plus CR LF.
// "OK"; "ERR" when the file is missing; "ERRO de Acesso." + wArq when it cannot be
// read or written. A write that would overlap a neighbour is refused and changes
// nothing: "ERR.Registro Inexistente " + wArq (no such record),
// "ERR.Registro de Tamanho Diferente " + wArq (lRegistro is not as long as the
// file's records, or holds a line end), "ERR.Arquivo com Linhas Irregulares " +
// wArq (lines of different lengths, or not ended by CR LF).
QString Regrava_Item(const QString &wArq, const QString &lRegistro, int nRegistro);

// Flags payment type nRegistro of wArq ("FIN.Cnf") as deleted: "N" over its
// character 35, in place. Results and refusals as for Regrava_Item; a file whose
// records are shorter than 35 characters is refused as of a different length.
QString Cancela_Item(const QString &wArq, int nRegistro);

// Copies the master file `tabela` (a bare name) from Gravacao to Leitura; the
// copy replaces the old one only when complete. lerArquivoBin's result, or
// "ERR.Pasta não Configurada" while either folder is not set.
QString CopiaParaLeitura(const QString &tabela);

// Publishes the editor's table: deletes each listed terminal's old change
// request in Leitura, copies the table from Gravacao to Leitura (CopiaParaLeitura),
// and then writes one request per terminal, "dd/mm/yyyy-hh:mm:ss-" + terminal.
// Only lines of "PDV.Cnf" that are a three-digit number name a terminal.
// Operators and permissions publish nothing while Gravacao or "PDV.Cnf" is
// missing. After a failed copy the editor's failure message is shown and no
// request is written: the terminals keep the old table and are told of no
// change. "OK", or the first failure's "ERR..." text.
QString Grava_Solicitacao(Cadastro cadastro);

} // namespace RegistrosMestre
