#include "foundation/FuncEmbaralhador.h"

namespace TFuncGerais {

QString pTabelaSn2;
QString pSenhaImp2;
QString pSenhaPar2;
QString pTabelaSn;
QString pSenhaImp;
QString pSenhaPar;

namespace {

// Both directions are one substitution: each character is looked up in `from`
// (one table, or the odd/even pair chosen by its 1-based position) and replaced
// by the character at the same place in `to` (likewise). Unknown characters are
// dropped, which shifts the parity of everything after them.
QString substitui(const QString &texto, const QString &fromOdd, const QString &fromEven, const QString &toOdd,
    const QString &toEven)
{
    QString result;
    result.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const bool odd = (i % 2) == 0; // position i + 1
        const QString &from = odd ? fromOdd : fromEven;
        const QString &to = odd ? toOdd : toEven;
        const qsizetype k = from.indexOf(texto.at(i));
        if (k >= 0 && k < to.size())
            result.append(to.at(k));
    }
    return result;
}

QString embaralha(const QString &texto, const QString &plano, const QString &impar, const QString &par)
{
    return substitui(texto, plano, plano, impar, par);
}

QString desembaralha(const QString &texto, const QString &plano, const QString &impar, const QString &par)
{
    return substitui(texto, impar, par, plano, plano);
}

} // namespace

QString EncryptSTR2(const QString &texto, int)
{
    return embaralha(texto, pTabelaSn2, pSenhaImp2, pSenhaPar2);
}

QString DecryptSTR2(const QString &texto, int)
{
    return desembaralha(texto, pTabelaSn2, pSenhaImp2, pSenhaPar2);
}

QString EncryptSTR(const QString &texto, int)
{
    return embaralha(texto, pTabelaSn, pSenhaImp, pSenhaPar);
}

QString DecryptSTR(const QString &texto, int)
{
    return desembaralha(texto, pTabelaSn, pSenhaImp, pSenhaPar);
}

} // namespace TFuncGerais
