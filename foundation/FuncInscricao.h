#pragma once

#include <QString>

#include <functional>

// State registrations (inscrição estadual) of the 26 states and the Federal
// District: check digits by each state's rule, and the state's usual mask.
namespace TFuncGerais {

// Checks Inscricao against the rule of the state Uf (an upper-case code of
// VetUF, compared exactly). The first three ".", the first "-" and the first
// "/" are removed, an empty text counts as "999999", and the text is brought to
// the state's length (zeros in front, or its last characters). Gives the
// normalised digits when every check digit holds, "ERR" when one does not or
// the text holds a non-digit, and "" for an unknown code. BA, RN and RO texts of
// a length outside their pair (8/9, 9/10, 9/14) show the state's length message
// through the dialog seam and give "ERR".
QString calculaDvInscricao(const QString &Inscricao, const QString &Uf);

// How a text longer than its state's length n is brought to n (the plain check
// keeps its last n characters, AcertaInscricao).
using EncurtaInscricao = std::function<QString(const QString &texto, int n)>;

// The same check with another shortening: the rest of the rule, the state's
// lengths, messages and check digits, is one for every program.
QString calculaDvInscricao(const QString &Inscricao, const QString &Uf, const EncurtaInscricao &encurta);

// The registration in the state's mask (meant for the output of
// calculaDvInscricao); "" for an empty text. An unknown code, or a BA, RN or RO
// text of neither of its lengths, gives the first four characters.
QString mascaraInscricao(const QString &Inscricao, const QString &Estado);

// The per-state check digits alone, for a text already at the state's length
// (for BA, RN and RO one of its two): false for an unknown code, another
// length or a non-digit. Both programs' registration checks share it.
bool digitosInscricaoConferem(const QString &normalizada, const QString &Uf);

} // namespace TFuncGerais
