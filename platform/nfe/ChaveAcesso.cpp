/*
 * Computes and checks the modulo 11 digits of access keys and CNPJs. The key functions share
 * modulo11 and check the lengths themselves; cnpjValido has its own weight tables. No state is
 * kept, and refused input gives -1, false or an empty string.
 */
#include "platform/nfe/ChaveAcesso.h"

#include "platform/rtl/Strings.h"

namespace nfe {

int modulo11(const QString &digits)
{
    if (!rtl::allAsciiDigits(digits))
        return -1;
    int sum = 0;
    int weight = 2;
    // For "123": 3*2 + 2*3 + 1*4 = 16, remainder 5, digit 6.
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += (digits.at(i).unicode() - '0') * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

bool chaveValida(const QString &key)
{
    // The length test comes first because at(43) needs 44 characters.
    return key.size() == 44 && rtl::allAsciiDigits(key)
        && modulo11(key.left(43)) == key.at(43).unicode() - '0';
}

QString montarChave(int cUF, int ano, int mes, const QString &cnpjCpf, int modelo, int serie, qint64 nNF,
    int tpEmis, const QString &cNF)
{
    // rightJustified pads but does not cut, so a serie of 1000 would shift the fields after it.
    if (cUF < 10 || cUF > 99 || mes < 1 || mes > 12 || modelo < 0 || modelo > 99 || serie < 0 || serie > 999
        || nNF < 0 || nNF > 999999999 || tpEmis < 0 || tpEmis > 9 || !rtl::allAsciiDigits(cnpjCpf)
        || cnpjCpf.size() > 14 || !rtl::allAsciiDigits(cNF) || cNF.size() > 8)
        return {};
    const QString base = QString::number(cUF) + QString::number(ano % 100).rightJustified(2, u'0')
        + QString::number(mes).rightJustified(2, u'0') + cnpjCpf.rightJustified(14, u'0')
        + QString::number(modelo).rightJustified(2, u'0') + QString::number(serie).rightJustified(3, u'0')
        + QString::number(nNF).rightJustified(9, u'0') + QString::number(tpEmis)
        + cNF.rightJustified(8, u'0');
    return base + QString::number(modulo11(base));
}

QString chaveGemea(const QString &key)
{
    if (key.size() != 44 || !rtl::allAsciiDigits(key))
        return {};
    QString base = key.left(43);
    // Index 34 follows 2+4+14+2+3+9 digits. The change alters the weighted sum, hence the new
    // check digit.
    base[34] = base.at(34) == u'1' ? u'9' : u'1';
    return base + QString::number(modulo11(base));
}

bool cnpjValido(const QString &cnpj)
{
    if (cnpj.size() != 14 || !rtl::allAsciiDigits(cnpj) || cnpj.count(cnpj.at(0)) == 14)
        return false;
    // The second digit (len 13) also weighs the first one.
    auto digit = [&](int len) {
        static const int w1[] = { 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2 };
        static const int w2[] = { 6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2 };
        const int *w = len == 12 ? w1 : w2;
        int sum = 0;
        for (int i = 0; i < len; ++i)
            sum += (cnpj.at(i).unicode() - '0') * w[i];
        const int r = sum % 11;
        return r < 2 ? 0 : 11 - r;
    };
    return digit(12) == cnpj.at(12).unicode() - '0' && digit(13) == cnpj.at(13).unicode() - '0';
}

} // namespace nfe
