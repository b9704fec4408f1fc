#include "foundation/FuncEmbaralhador.h"

#include <QStringList>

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

// A character as the refusal names it.
QString nomeCaractere(QChar c)
{
    return c == u' ' ? QStringLiteral("espaço") : QString(c);
}

// The alphabet as a reader takes it in: runs of three or more consecutive
// characters as "first-last", the others one by one.
QString descreveAlfabeto(const QString &alfabeto)
{
    QStringList partes;
    for (qsizetype i = 0; i < alfabeto.size();) {
        qsizetype fim = i;
        while (fim + 1 < alfabeto.size() && alfabeto.at(fim + 1).unicode() == alfabeto.at(fim).unicode() + 1)
            ++fim;
        if (fim - i >= 2) {
            partes << QString(alfabeto.at(i)) + u'-' + alfabeto.at(fim);
            i = fim + 1;
        } else {
            partes << nomeCaractere(alfabeto.at(i));
            ++i;
        }
    }
    return partes.join(u' ');
}

} // namespace

QString RecusaSenhaBanco(const QString &senha)
{
    QStringList recusados;
    for (QChar c : senha) {
        const QString nome = u'"' + nomeCaractere(c) + u'"';
        if (!pTabelaSn2.contains(c) && !recusados.contains(nome))
            recusados << nome;
    }
    if (recusados.isEmpty())
        return {};
    return QStringLiteral("A Senha do Banco de Dados não pode conter ") + recusados.join(u' ')
        + QStringLiteral(".\nCaracteres permitidos: ") + descreveAlfabeto(pTabelaSn2)
        + QStringLiteral("\nNada foi gravado.");
}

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
