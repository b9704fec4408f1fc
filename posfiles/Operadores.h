#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The operator table "OpeSup.Cnf" that the terminals let people in with: one
// scrambled line per person (master-file table set). The plain record has 60
// characters: fifteen "0", the 13-digit password, the function letter ("O",
// "S", "G", "D"), the name blank-padded to 30 and the status ("A" active).
namespace Operadores {

// The password made up from the clock: the two-digit year, hour, day, second,
// month and minute of `quando`, and their EAN check digit. It is what the
// terminals expect, and anyone who knows when a person was registered can
// work it out.
QString SenhaAutomatica(const QDateTime &quando);

// The plain record of an active person; the name is cut or blank-filled to 30.
QString Registro(const QString &senha, QChar funcao, const QString &nome);

// The key that finds a person by name in the scrambled file: characters 30-59
// of a scrambled record holding the name, to compare with the same characters
// of each line (the scrambling depends on the position).
QString ChaveNome(const QString &nome);

// The line stored for a plain record.
QString Embaralha(const QString &registro);

// One person as read from the file.
struct Operador
{
    // The person of a stored line.
    static Operador De(const QString &linha);

    QString linha; // as stored, scrambled
    QString registro; // unscrambled

    bool ativo() const; // the last character is "A"
    QChar funcao() const; // character 29
    QString nome() const; // characters 30-59, trailing blanks kept
    QString codigo() const; // characters 15-28: "0" and the password
    QString senha() const; // characters 16-28
};

// The people of the file in file order; lines of fewer than 9 characters
// without their surrounding blanks hold nobody and are left out. "OK", or
// "ERRO de Acesso." + arquivo when the file is missing or cannot be read, with
// the people read before the failure.
QString LeOperadores(const QString &arquivo, QList<Operador> &operadores);

} // namespace Operadores
