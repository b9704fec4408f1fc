#pragma once

#include <QString>

namespace nfe {

// The access key's check digit: modulo 11 with weights 2..9 from the right;
// a remainder of 0 or 1 gives 0. `digits` must be digits only (-1 otherwise).
int modulo11(const QString &digits);

// A key of 44 digits whose last digit is the check digit of the first 43.
bool chaveValida(const QString &key);

// The 43 digits of ide and the check digit: cUF(2) AAMM(4) CNPJ/CPF(14)
// mod(2) serie(3) nNF(9) tpEmis(1) cNF(8). Empty when a part does not fit.
QString montarChave(int cUF, int ano, int mes, const QString &cnpjCpf, int modelo, int serie, qint64 nNF,
    int tpEmis, const QString &cNF);

// The twin key: emission type (digit 35) "1" becomes "9", anything else "1",
// with a new check digit. Empty for a key that is not 44 digits.
QString chaveGemea(const QString &key);

// CNPJ check digits (14 digits, not all equal).
bool cnpjValido(const QString &cnpj);

} // namespace nfe
