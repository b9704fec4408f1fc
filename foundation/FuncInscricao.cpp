/*
 * Normalises a state registration, verifies its check digits by the state's own rule and lays it
 * out in the state's mask. One table links each state code to a length and a rule function; the
 * check strips separators, pads or shortens the text, and only then hands its digits to the rule.
 * The rules index fixed positions without bounds checks, so the length and digit tests must come
 * first. Masking reads a second table and verifies nothing.
 */
#include "foundation/FuncInscricao.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include <QCoreApplication>

#include "foundation/FuncIdentificadores.h"
#include "platform/rtl/Dialogs.h"
#include "platform/rtl/Strings.h"

namespace TFuncGerais {
namespace {

// The registration's digits, addressed by 1-based position as the states write their rules.
class Digitos
{
public:
    // Does no filtering: a non-digit would become a number outside 0..9, so the text must be
    // tested before it gets here.
    explicit Digitos(const QString &text)
    {
        m_d.reserve(text.size());
        for (QChar c : text)
            m_d.push_back(c.unicode() - u'0');
    }

    int size() const { return int(m_d.size()); }
    // k must lie in 1..size(); nothing checks it here.
    int operator()(int k) const { return m_d[k - 1]; }

    // Weights w1..wm over positions from..from+m-1.
    int soma(int from, std::initializer_list<int> weights) const
    {
        int s = 0;
        int k = from;
        for (int w : weights)
            s += (*this)(k++) * w;
        return s;
    }

    // The number formed by positions 1..n.
    int numero(int n) const
    {
        int x = 0;
        for (int k = 1; k <= n; ++k)
            x = x * 10 + (*this)(k);
        return x;
    }

private:
    std::vector<int> m_d;
};

// Gives 0..9: a sum of 138 leaves 6 and gives 5, while remainders 0 and 1 both give 0.
int modulo11(int s)
{
    const int r = s % 11;
    return r < 2 ? 0 : 11 - r;
}

int modulo10(int s)
{
    const int r = s % 10;
    return r == 0 ? 0 : 10 - r;
}

// Digit rule where the remainder itself is the digit and 10 becomes 0 (AL, RN, SP).
int restoDireto(int r)
{
    return r == 10 ? 0 : r;
}

// Position 12, the first check digit, enters the second sum with weight 2.
bool regraAcDf(const Digitos &d)
{
    return d(12) == modulo11(d.soma(1, { 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2 }))
        && d(13) == modulo11(d.soma(1, { 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2 }));
}

// The plain nine-digit rule shared by many states.
bool regraNoveModulo11(const Digitos &d)
{
    return d(9) == modulo11(d.soma(1, { 9, 8, 7, 6, 5, 4, 3, 2 }));
}

bool regraAL(const Digitos &d)
{
    // Ten times the sum, modulo 11, equals 11 minus the remainder: remainder 3 gives 30 % 11 = 8.
    // Remainder 1 gives 10, which becomes 0.
    return d(9) == restoDireto(d.soma(1, { 9, 8, 7, 6, 5, 4, 3, 2 }) * 10 % 11);
}

bool regraAP(const Digitos &d)
{
    // Two number ranges add a constant to the sum, and in the second a remainder of 0 asks for the
    // digit 1 instead of 0. For 03012345, x is 3012345, so 5 is added to 74; 79 leaves 2 and the
    // digit is 9.
    const int x = d.numero(8);
    int p = 0;
    int dig = 0;
    if (x >= 3000001 && x <= 3017000) {
        p = 5;
    } else if (x >= 3017001 && x <= 3019022) {
        p = 9;
        dig = 1;
    }
    const int r = (p + d.soma(1, { 9, 8, 7, 6, 5, 4, 3, 2 })) % 11;
    const int dv = r == 0 ? dig : r == 1 ? 0 : 11 - r;
    return d(9) == dv;
}

// Differs from the plain nine-digit rule only when the first eight digits are zeros: the sum is 0
// and the text is refused whatever its last digit.
bool regraAM(const Digitos &d)
{
    const int s = d.soma(1, { 9, 8, 7, 6, 5, 4, 3, 2 });
    // A sum of 0 or 1 asks for 11 or 10, which no digit equals.
    return d(9) == (s < 11 ? 11 - s : modulo11(s));
}

// One digit, the first of eight or the second of nine, selects modulo 11 or modulo 10. The last
// check digit is computed first, because it enters the sum for the one before it with weight 2.
// For 123456 the selector 1 means modulo 10: 77 gives 3, then 98 + 3 * 2 = 104 gives 6, so
// 12345663 passes.
bool regraBA(const Digitos &d)
{
    const bool oito = d.size() == 8;
    const int seletor = oito ? d(1) : d(2);
    const bool onze = seletor == 6 || seletor == 7 || seletor == 9;
    const auto regra = [onze](int s) { return onze ? modulo11(s) : modulo10(s); };
    if (oito) {
        const int d8 = regra(d.soma(1, { 7, 6, 5, 4, 3, 2 }));
        const int d7 = regra(d.soma(1, { 8, 7, 6, 5, 4, 3 }) + d8 * 2);
        return d(7) == d7 && d(8) == d8;
    }
    const int d9 = regra(d.soma(1, { 8, 7, 6, 5, 4, 3, 2 }));
    const int d8 = regra(d.soma(1, { 9, 8, 7, 6, 5, 4, 3 }) + d9 * 2);
    return d(8) == d8 && d(9) == d9;
}

bool regraGO(const Digitos &d)
{
    const int x = d.numero(8);
    // This one number is accepted with either check digit; the formula below would allow just one.
    if (x == 11094402 && (d(9) == 0 || d(9) == 1))
        return true;
    const int r = d.soma(1, { 9, 8, 7, 6, 5, 4, 3, 2 }) % 11;
    int dv = 11 - r;
    // Remainder 1 would ask for 10, so it becomes 1 inside this number range and 0 outside it.
    if (r == 0)
        dv = 0;
    else if (r == 1)
        dv = (x >= 10103105 && x <= 10119997) ? 1 : 0;
    return d(9) == dv;
}

bool regraMT(const Digitos &d)
{
    return d(11) == modulo11(d.soma(1, { 3, 2, 9, 8, 7, 6, 5, 4, 3, 2 }));
}

bool regraMG(const Digitos &d)
{
    // Positions 1-3, a zero (the municipality code's missing digit), positions 4-11.
    std::vector<int> doze = { d(1), d(2), d(3), 0 };
    for (int k = 4; k <= 11; ++k)
        doze.push_back(d(k));
    int total = 0;
    for (size_t i = 0; i < doze.size(); ++i) {
        // Weights alternate 1, 2 over the twelve digits, and a two-digit product counts as the sum
        // of its digits: 7 * 2 = 14 adds 5.
        const int produto = doze[i] * (i % 2 == 0 ? 1 : 2);
        total += produto >= 10 ? produto / 10 + produto % 10 : produto;
    }
    // Distance to the next multiple of ten: 32 gives 8. The outer % 10 turns the 10 of an exact
    // multiple into 0.
    const int d12 = (10 - total % 10) % 10;
    // The second digit is summed over the original twelve positions, without the inserted zero but
    // with the first check digit.
    return d(12) == d12 && d(13) == modulo11(d.soma(1, { 3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2 }));
}

// The weights restart after 7 instead of 9. 12345678 sums to 138 and gives 5; that 5 joins the
// second sum with weight 2, making 166, remainder 1, digit 0.
bool regraPR(const Digitos &d)
{
    return d(9) == modulo11(d.soma(1, { 3, 2, 7, 6, 5, 4, 3, 2 }))
        && d(10) == modulo11(d.soma(1, { 4, 3, 2, 7, 6, 5, 4, 3, 2 }));
}

bool regraPE(const Digitos &d)
{
    return d(8) == modulo11(d.soma(1, { 8, 7, 6, 5, 4, 3, 2 }))
        && d(9) == modulo11(d.soma(1, { 9, 8, 7, 6, 5, 4, 3, 2 }));
}

bool regraRJ(const Digitos &d)
{
    return d(8) == modulo11(d.soma(1, { 2, 7, 6, 5, 4, 3, 2 }));
}

// The check digit is the last one at either length; the ten-digit form only puts weight 10 in
// front of the same series.
bool regraRN(const Digitos &d)
{
    const int s
        = d.size() == 9 ? d.soma(1, { 9, 8, 7, 6, 5, 4, 3, 2 }) : d.soma(1, { 10, 9, 8, 7, 6, 5, 4, 3, 2 });
    return d(d.size()) == restoDireto(s * 10 % 11);
}

bool regraRS(const Digitos &d)
{
    return d(10) == modulo11(d.soma(1, { 2, 9, 8, 7, 6, 5, 4, 3, 2 }));
}

// In the nine-digit form positions 1 to 3 do not enter the sum. Unlike modulo11, a remainder of 0
// gives 11 and so the digit 1, while a remainder of 1 gives 0.
bool regraRO(const Digitos &d)
{
    const int s
        = d.size() == 9 ? d.soma(4, { 6, 5, 4, 3, 2 }) : d.soma(1, { 6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2 });
    const int t = 11 - s % 11;
    return d(d.size()) == (t >= 10 ? t - 10 : t);
}

// The remainder of 9 is itself the digit, so a registration ending in 9 cannot pass.
bool regraRR(const Digitos &d)
{
    return d(9) == d.soma(1, { 1, 2, 3, 4, 5, 6, 7, 8 }) % 9;
}

// The first check digit stands at position 9, inside the number, and is itself part of the second
// sum. 11004249 sums to 164, remainder 10, so position 9 must be 0.
bool regraSP(const Digitos &d)
{
    return d(9) == restoDireto(d.soma(1, { 1, 3, 4, 5, 6, 7, 8, 10 }) % 11)
        && d(12) == restoDireto(d.soma(1, { 3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2 }) % 11);
}

// The zero weights leave positions 3 and 4 out of the sum, so a change there does not affect the
// check digit.
bool regraTO(const Digitos &d)
{
    return d(11) == modulo11(d.soma(1, { 9, 8, 0, 0, 7, 6, 5, 4, 3, 2 }));
}

struct Regra
{
    const char *uf;
    int tamanho; // the length the text is filled or cut to
    int alternativo; // BA, RN, RO: the other accepted length (0 elsewhere)
    bool (*confere)(const Digitos &);
};

const Regra kRegras[] = {
    { "AC", 13, 0, regraAcDf },
    { "AL", 9, 0, regraAL },
    { "AP", 9, 0, regraAP },
    { "AM", 9, 0, regraAM },
    { "BA", 9, 8, regraBA },
    { "CE", 9, 0, regraNoveModulo11 },
    { "DF", 13, 0, regraAcDf },
    { "ES", 9, 0, regraNoveModulo11 },
    { "GO", 9, 0, regraGO },
    { "MA", 9, 0, regraNoveModulo11 },
    { "MT", 11, 0, regraMT },
    { "MS", 9, 0, regraNoveModulo11 },
    { "MG", 13, 0, regraMG },
    { "PA", 9, 0, regraNoveModulo11 },
    { "PB", 9, 0, regraNoveModulo11 },
    { "PR", 10, 0, regraPR },
    { "PE", 9, 0, regraPE },
    { "PI", 9, 0, regraNoveModulo11 },
    { "RJ", 8, 0, regraRJ },
    { "RN", 10, 9, regraRN },
    { "RS", 10, 0, regraRS },
    { "RO", 14, 9, regraRO },
    { "RR", 9, 0, regraRR },
    { "SC", 9, 0, regraNoveModulo11 },
    { "SP", 12, 0, regraSP },
    { "SE", 9, 0, regraNoveModulo11 },
    { "TO", 11, 0, regraTO },
};

// Null for an unknown code; otherwise a pointer into the constant table, which the caller does not
// own.
const Regra *regraDe(const QString &uf)
{
    for (const Regra &r : kRegras)
        if (uf == QLatin1String(r.uf))
            return &r;
    return nullptr;
}

// The length messages, shown as the program's plain message box.
void avisa(const QString &texto)
{
    rtl::dialogs().information(texto, QCoreApplication::applicationName());
}

// Each '*' takes the next character of the text; other characters are copied as they stand. A
// state with two lengths has one row per length.
struct Mascara
{
    const char *uf;
    int tamanho;
    const char *mascara;
};

const Mascara kMascaras[] = {
    { "AC", 13, "**.***.***/***-**" },
    { "AL", 9, "*********" },
    { "AP", 9, "*********" },
    { "AM", 9, "**.***.***-*" },
    { "BA", 8, "******-**" },
    { "BA", 9, "*******-**" },
    { "CE", 9, "********-*" },
    { "DF", 13, "***********-**" },
    { "ES", 9, "********-*" },
    { "GO", 9, "**.***.***-*" },
    { "MA", 9, "********-*" },
    { "MT", 11, "**********-*" },
    { "MS", 9, "********-*" },
    { "MG", 13, "***.***.***/****" },
    { "PA", 9, "**-******-*" },
    { "PB", 9, "********-*" },
    { "PR", 10, "********-**" },
    { "PE", 9, "*******-**" },
    { "PI", 9, "********-*" },
    { "RJ", 8, "**.***.**-*" },
    { "RN", 9, "**.***.***-*" },
    { "RN", 10, "**.*.***.***-*" },
    { "RS", 10, "***/*******" },
    { "RO", 9, "***.*****-*" },
    { "RO", 14, "*************-*" },
    { "RR", 9, "********-*" },
    { "SC", 9, "***.***.***" },
    { "SP", 12, "***.***.***.***" },
    { "SE", 10, "*********-*" },
    { "TO", 11, "**********-*" },
};

} // namespace

bool digitosInscricaoConferem(const QString &normalizada, const QString &Uf)
{
    const Regra *regra = regraDe(Uf);
    if (!regra || !rtl::allAsciiDigits(normalizada))
        return false;
    const qsizetype n = normalizada.size();
    // The test for 0 keeps an empty text from matching the 0 that means "no other length".
    if (n != regra->tamanho && (regra->alternativo == 0 || n != regra->alternativo))
        return false;
    return regra->confere(Digitos(normalizada));
}

QString calculaDvInscricao(const QString &Inscricao, const QString &Uf)
{
    return calculaDvInscricao(Inscricao, Uf, AcertaInscricao);
}

QString calculaDvInscricao(const QString &Inscricao, const QString &Uf, const EncurtaInscricao &encurta)
{
    QString t = RemoveSeparadoresMascara(Inscricao);
    if (t.isEmpty())
        t = QStringLiteral("999999");

    const Regra *regra = regraDe(Uf);
    if (!regra)
        return {};

    // The shortening passed in is called only for a text that is too long, so it never has to
    // handle padding.
    const auto ate = [&](int n) { return t.size() > n ? encurta(t, n) : t; };
    if (regra->alternativo == 0) {
        t = t.size() < regra->tamanho ? ZeroEsquerda(t, regra->tamanho) : ate(regra->tamanho);
    } else {
        // BA and RN texts are shortened to their longer length, while a RO text is left as typed.
        // None of the three is padded, since zeros in front could turn one accepted length into
        // the other.
        if (Uf == u"BA")
            t = ate(9);
        else if (Uf == u"RN")
            t = ate(10);
        if (t.size() != regra->tamanho && t.size() != regra->alternativo) {
            if (Uf == u"BA")
                avisa(QStringLiteral("Informar a inscrição do estado da Bahia com 8 ou 9 dígitos."));
            else if (Uf == u"RN")
                avisa(QStringLiteral(
                    "Informar a inscrição do estado do Rio Grande do Norte com 9 ou 10 dígitos."));
            else
                avisa(QStringLiteral("Informe a inscrição do estado de Rondônia com 9 ou 14 dígitos"));
            return QStringLiteral("ERR");
        }
    }
    return digitosInscricaoConferem(t, Uf) ? t : QStringLiteral("ERR");
}

QString mascaraInscricao(const QString &Inscricao, const QString &Estado)
{
    if (Inscricao.isEmpty())
        return {};
    const bool doisTamanhos = Estado == u"BA" || Estado == u"RN" || Estado == u"RO";
    QString texto = Inscricao;
    QString mascara;
    for (const Mascara &m : kMascaras) {
        if (Estado != QLatin1String(m.uf))
            continue;
        if (doisTamanhos) {
            // The length picks the row, so an eight-digit BA text passes over the nine-digit mask
            // and the reverse.
            if (texto.size() != m.tamanho)
                continue;
        } else {
            texto = rtl::Copy(ZeroEsquerda(texto, m.tamanho), 1, m.tamanho);
        }
        mascara = QLatin1String(m.mascara);
        break;
    }
    // With no matching row this is the whole mask, which is why just four characters come out.
    // After a matching row the text is already used up and these add nothing.
    mascara += QLatin1String("****");

    QString out;
    out.reserve(mascara.size());
    qsizetype next = 0;
    // For RJ, "12345678" through "**.***.**-*" gives "12.345.67-8"; a '*' met after the text has
    // run out adds nothing.
    for (QChar c : mascara) {
        if (c != u'*')
            out.append(c);
        else if (next < texto.size())
            out.append(texto[next++]);
    }
    return rtl::Trim(out);
}

} // namespace TFuncGerais
