/*
 * Works out a terminal's cash summary from totals kept in the global day record. Calcula first has
 * MontaBaldes lay out empty buckets, then books the flash and the coupon file into them, and last
 * turns the buckets into rows, a balance and a net sale. If that net sale differs from the coupon
 * total, the event log is consulted and may replace some figures. Because everything passes
 * through globals, each call overwrites the results of the one before and two calls must not
 * overlap.
 */
#include "posfiles/ResumoCaixa.h"

#include <algorithm>

#include "foundation/ObjetoIni.h"
#include "platform/rtl/Strings.h"
#include "posfiles/ArquivoDia.h"
#include "posfiles/Finalizadoras.h"
#include "posfiles/NomesXml.h"
#include "posfiles/TotaisDia.h"

using namespace Qt::StringLiterals;
using rtl::Currency;

namespace ResumoCaixa {

namespace {

// Le_Cupons_PDV has a constant of the same value for the slots it fills; the two must change
// together.
constexpr int kSlotsTributarios = 35;
// Indexes 0 to 37, of which 1 to 35 are used.
constexpr int kTamanhoTributos = 38;
// Buckets past the payment types, and the two spare entries the arrays carry.
constexpr int kBaldesMovimento = 5;
// With n payment types the indexes run from 0 to n + 6 while the buckets take 1 to n + 5, so one
// spare lies at each end.
constexpr int kSobraBaldes = 2;

// Marks a free tax slot. Le_Cupons_PDV looks for the same single blank, so another marker would
// leave it no free slot.
const QString kLivre = u" "_s;

// Ties a movement bucket's record text to the global that tells Joga_Finalizadoras where to book
// it.
struct BaldeMovimento
{
    const char16_t *registro;
    int *indice;
};

// Characters 1-3 are the code Calcula branches on, 4-23 the description shown. The order fixes the
// indexes: with 10 payment types, change is bucket 11 and cancellations bucket 15.
const BaldeMovimento kMovimentos[kBaldesMovimento] = {
    { u"TTTTroco               01TN00000000", &Public_pIndice_Troco },
    { u"FFFFundo de Caixa      01TN00000000", &Public_pIndice_Fundo },
    { u"SSSSangria             01TN00000000", &Public_pIndice_Sangria },
    { u"XXXSobra               01TN00000000", &Public_pIndice_Sobra },
    { u"CCCCancelamentos       01TN00000000", &Public_pIndice_Cancel },
};

// An index outside the array counts as zero, for instance bucket 1 before the buckets exist.
Currency balde(int indice)
{
    return indice >= 0 && indice < Public_VetorValFin.size() ? Public_VetorValFin[indice] : Currency();
}

Currency absoluto(Currency valor)
{
    return valor < Currency() ? -valor : valor;
}

// The key "00001800" with sales of 50.00 gives cst "000", a rate of 18.00 (raw 180000), a factor
// of 0.1800 (raw 1800) and a tax of 9.00.
Tributo tributo(const QString &chave, Currency valor)
{
    Tributo t;
    t.cst = rtl::Copy(chave, 1, 3);
    t.valor = valor;
    const QString digitos = rtl::Copy(chave, 4, 5);
    if (digitos.size() != 5 || !rtl::allAsciiDigits(digitos)) {
        t.aliquotaLida = false;
        t.aliquotaTexto = rtl::Trim(digitos);
        return t;
    }
    // Hundredths of a percent: the rate has two decimals, so the rate as a
    // fraction (rate / 100) is exact in four, and the tax is rounded once.
    const qint64 centesimos = digitos.toLongLong();
    t.aliquota = Currency::fromRaw(centesimos * 100);
    t.imposto = valor * Currency::fromRaw(centesimos);
    return t;
}

} // namespace

// The 10 stands for the header, "SALDO FINAL" and the eight summary rows. Four movements, a
// cancellations row and two tax keys make 4 + 1 + 10 + 2 = 17.
int Resumo::linhas() const
{
    return int(movimentos.size()) + (cancelamentos ? 1 : 0) + 10 + int(tributos.size());
}

// Must run before each booking: the readers add to what the buckets hold and skip indexes that do
// not exist.
void MontaBaldes()
{
    Public_VetorDesTrib = QStringList(kTamanhoTributos, kLivre);
    Public_VetorValTrib = QList<Currency>(kTamanhoTributos);

    // A negative count is taken as no payment types, which keeps the array sizes valid.
    const int n = std::max(Public_QtdFinalizadoras, 0);
    const int tamanho = n + kBaldesMovimento + kSobraBaldes;
    Public_VetorDesFin = QStringList(tamanho);
    Public_VetorValFin = QList<Currency>(tamanho);
    Public_VetorQtdFin = QList<int>(tamanho);
    for (int j = 1; j <= n; ++j)
        Public_VetorDesFin[j] = Public_VetFin.value(j);
    for (int i = 0; i < kBaldesMovimento; ++i) {
        Public_VetorDesFin[n + 1 + i] = QString::fromUtf16(kMovimentos[i].registro);
        *kMovimentos[i].indice = n + 1 + i;
    }
}

Resumo Calcula(const QString &flash, const QString &cupons, const QString &dia, const QString &pdv)
{
    MontaBaldes();
    TFuncGerais::Joga_Finalizadoras(flash);
    TFuncGerais::Le_Cupons_PDV(cupons);

    Resumo resumo;
    const int ultimo = std::max(Public_QtdFinalizadoras, 0) + kBaldesMovimento;
    // Joga_Finalizadoras has already put the float into cash and taken the withdrawals out, so the
    // net sale reverses both. With payments of 500, float 100, withdrawals 200 and change 20, cash
    // holds 400: the balance is 400 - 20 = 380, the net sale 400 - 20 - 100 + 200 = 480.
    Currency liquido;
    for (int j = 1; j <= ultimo; ++j) {
        const Currency v = Public_VetorValFin[j];
        if (v == Currency())
            continue;
        const QString registro = Public_VetorDesFin[j];
        const QString codigo = rtl::Copy(registro, 1, 3);
        if (codigo == u"TTT") {
            resumo.saldoFinal -= v;
            liquido -= v;
        } else if (codigo == u"XXX" || codigo == u"FFF") {
            liquido -= v;
        } else if (codigo == u"SSS") {
            liquido += v;
        } else if (codigo != u"CCC") {
            resumo.saldoFinal += v;
            liquido += v;
        }
        // Cancellations enter neither sum and get no row; the flag makes linhas() count one for
        // them.
        if (rtl::Copy(registro, 4, 13) == u"Cancelamentos") {
            resumo.cancelamentos = true;
            continue;
        }
        // Cash is shown net of the change given back from it.
        const Currency mostrado = j == 1 ? absoluto(v - balde(Public_pIndice_Troco)) : v;
        resumo.movimentos << Movimento { rtl::Copy(registro, 4, 20), mostrado, Public_VetorQtdFin[j] };
    }

    for (int s = 1; s <= kSlotsTributarios; ++s)
        if (Public_VetorDesTrib[s] != kLivre)
            resumo.tributos << tributo(Public_VetorDesTrib[s], Public_VetorValTrib[s]);

    // The cross-check: when the coupon file's sales disagree with the flash's
    // net sale, the event log decides which of the sources to believe.
    resumo.dn = balde(1) - balde(Public_pIndice_Troco);
    if (Public_TotalCupons != liquido) {
        Public_Dinheiro = {};
        const QString pasta = NomeXml::PastaDia(dia);
        const Currency log = TFuncGerais::ChecaContraLog(pasta + ArquivosDia::NomeLogEventos(dia, pdv));
        // If the log confirms both the flash's net sale and its cash, the figures stand. Otherwise
        // ConfereArquivos reads the three files again from the day folder, by their standard names
        // and not by the paths given to Calcula.
        if (log != liquido || Public_Dinheiro != resumo.dn) {
            TFuncGerais::ConfereArquivos(dia, pdv);
            if (pCp_Cp_tot != pFl_Cp_Tot) {
                // With coupons 480, flash 470 and log 480, the coupon figures win and dn becomes
                // 480, a sales total and no longer the cash. When all three differ, dn and the
                // counts stay as they were.
                if (pCp_Cp_tot == pLg_Cp_Tot) {
                    Public_Dinheiro = resumo.dn = pCp_Cp_tot;
                    Public_CuponsEmitidos = pCp_Cp_Qt;
                    Public_CuponsCancelados = pCp_Cp_CAN;
                    Public_CuponsApr = pCp_Cp_OK;
                    Public_CuponsCon = pCp_Cp_CT;
                } else if (pFl_Cp_Tot == pLg_Cp_Tot) {
                    Public_Dinheiro = resumo.dn = pFl_Cp_Tot;
                    Public_CuponsEmitidos = pFl_Cp_Qt;
                    Public_CuponsCancelados = pFl_Cp_CAN;
                    Public_CuponsApr = pFl_Cp_OK;
                    Public_CuponsCon = pFl_Cp_CT;
                }
            }
        }
    }

    // The coupon total is not replaced by the cross-check, whereas the counts below may be.
    resumo.vendaCupons = Public_TotalCupons;
    resumo.emitidos = Public_CuponsEmitidos;
    resumo.cancelados = Public_CuponsCancelados;
    resumo.aprovados = Public_CuponsApr;
    resumo.contingencia = Public_CuponsCon;
    // Both tests are needed: sales lines can be present without any issued coupon, and the
    // division needs a count above zero.
    if (Public_TotalCupons != Currency() && Public_CuponsEmitidos != 0)
        resumo.ticketMedio = Public_TotalCupons / Currency::fromInt(Public_CuponsEmitidos);
    resumo.totalCancelamentos = Public_TotalCancelados;
    return resumo;
}

} // namespace ResumoCaixa
