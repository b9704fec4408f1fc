/*
 * Holds a day's totals as globals and fills them from the terminal's event log, cash flash and
 * coupon file. leTudo drives each reading: it opens the file, hands every record to a small
 * function that adds to the globals, and reports whether the end was reached. ConfereArquivos
 * totals the three sources for comparison, and ConfereTabelas sets those totals against the XML
 * documents. Le_Cupons_PDV and Joga_Finalizadoras instead book into arrays that must be sized
 * beforehand. After a broken reading ConfereArquivos zeroes that source, while these two keep what
 * was booked so far.
 */
#include "posfiles/TotaisDia.h"

#include "foundation/FuncIdentificadores.h"
#include "foundation/ObjetoIni.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "posfiles/ArquivoCupons.h"
#include "posfiles/ArquivoFlash.h"
#include "posfiles/ArquivoLogEventos.h"
#include "posfiles/CensoXml.h"
#include "posfiles/NomesXml.h"

using namespace Qt::StringLiterals;
using rtl::Currency;

// Event log: net sales and the number of sales with status "CT" or "OK".
Currency pLg_Cp_Tot;
int pLg_Cp_Qt = 0;

// Cash flash: net sales, sales records, cancelled change, and two counts that ConfereArquivos only
// sets to zero.
Currency pFl_Cp_Tot;
int pFl_Cp_Qt = 0;
int pFl_Cp_CAN = 0;
int pFl_Cp_CT = 0;
int pFl_Cp_OK = 0;

// Coupon file: the total covers active coupons, but pCp_Cp_Qt counts every header record,
// cancelled ones included, unlike Public_CuponsEmitidos.
Currency pCp_Cp_tot;
int pCp_Cp_Qt = 0;
int pCp_Cp_CT = 0;
int pCp_Cp_OK = 0;
int pCp_Cp_CAN = 0;

// XML documents: ConfereTabelas compares pXML_Cp_tot less pXML_Vl_CAN with the other sources.
int pXML_Cp_Qt = 0;
int pXML_Cp_CAN = 0;
Currency pXML_Cp_tot;
Currency pXML_Vl_CAN;

Currency Public_TotalCupons;
Currency Public_TotalCancelados;
int Public_CuponsEmitidos = 0;
int Public_CuponsCancelados = 0;
int Public_CuponsCon = 0;
int Public_CuponsApr = 0;
// Parallel arrays, key and sales by slot. Slot 0 is never booked and a single blank marks a free
// slot.
QStringList Public_VetorDesTrib;
QList<Currency> Public_VetorValTrib;

// Parallel arrays: a payment type's code is its index, and the movement buckets follow at the
// indexes held by the five globals below.
QStringList Public_VetorDesFin;
QList<Currency> Public_VetorValFin;
QList<int> Public_VetorQtdFin;
int Public_pIndice_Troco = 0;
int Public_pIndice_Fundo = 0;
int Public_pIndice_Sangria = 0;
int Public_pIndice_Sobra = 0;
int Public_pIndice_Cancel = 0;

// Cash according to the event log, set by ChecaContraLog; Calcula may put an agreed sales total
// here instead.
Currency Public_Dinheiro;

namespace TFuncGerais {

namespace {

constexpr auto kPervista = Programa::Pervista;
constexpr int kSlotsTributarios = 35;

// The conversions of the routines; one that fails raises rtl::EConvertError,
// which ends the reading of the file.
Currency reduzido(const CampoDia &campo)
{
    return campo.reduzido(kPervista);
}

int inteiro(const CampoDia &campo)
{
    return rtl::StrToInt(campo.texto());
}

// Reads every record of arquivo with porRegistro. False when the file is
// missing (ausente tells) or cannot be read; otherwise whether the whole file
// was read.
template <class Leitor, class PorRegistro>
bool leTudo(const QString &arquivo, bool &ausente, PorRegistro porRegistro)
{
    Leitor leitor;
    ausente = false;
    if (!leitor.abre(arquivo)) {
        ausente = leitor.ausente();
        return false;
    }
    // Records handled before a failed conversion have already changed the totals; a caller that
    // wants all or nothing must reset them. Exceptions of other types pass through.
    try {
        while (leitor.proximo())
            porRegistro(leitor.registro());
    } catch (const rtl::EConvertError &) {
        return false;
    }
    // proximo() also returns false on a read error, so the end of the loop alone does not prove a
    // full read.
    return leitor.erro().isEmpty();
}

// price x quantity, exact, rounded to cents by ABNT NBR 5891: a discarded part
// above one half rounds up, below it down, and exactly one half rounds to the
// even cent.
Currency produtoABNT(Currency preco, Currency quantidade)
{
    // Each raw value is in 1/10000 units: the product is in 1/10^8 units.
    const __int128 produto = __int128(preco.raw()) * quantidade.raw();
    // The sign is set aside so that negative amounts round by the same rule as positive ones.
    const bool negativo = produto < 0;
    const unsigned __int128 magnitude = negativo ? -produto : produto;
    constexpr unsigned __int128 kCentavo = 1'000'000; // 1/100 in 1/10^8 units
    unsigned __int128 centavos = magnitude / kCentavo;
    const unsigned __int128 resto = magnitude % kCentavo;
    // 2.50 x 0.25 = 0.625 leaves exactly one half over 62 cents, which is even, and gives 0.62;
    // 1.50 x 0.25 = 0.375 leaves one half over 37 and gives 0.38.
    if (resto > kCentavo / 2 || (resto == kCentavo / 2 && centavos % 2 == 1))
        ++centavos;
    // One cent is 100 raw units: 62 cents become raw 6200.
    const qint64 raw = qint64(centavos) * 100;
    return Currency::fromRaw(negativo ? -raw : raw);
}

bool dentro(const auto &lista, int indice)
{
    return indice >= 0 && indice < lista.size();
}

} // namespace

// A missing or broken source ends at zero, so a partial total is never compared as if it were the
// day's. The sources are independent: one failing does not stop the others.
void ConfereArquivos(const QString &wData, const QString &wPDV)
{
    const QString pasta = NomeXml::PastaDia(wData);
    bool ausente = false;

    pLg_Cp_Tot = {};
    pLg_Cp_Qt = 0;
    if (!leTudo<LeitorLogEventos>(
            pasta + ArquivosDia::NomeLogEventos(wData, wPDV), ausente, [](const RegistroLogEventos &r) {
                // A "09" adds its value whatever its status, but is counted only with "CT" or
                // "OK". A "67" lowers the total and leaves the count.
                if (r.codigo() == "09") {
                    pLg_Cp_Tot += reduzido(r.valorVenda());
                    if (r.statusDocumento() == "CT" || r.statusDocumento() == "OK")
                        ++pLg_Cp_Qt;
                } else if (r.codigo() == "67") {
                    pLg_Cp_Tot -= reduzido(r.valorVenda());
                }
            })) {
        pLg_Cp_Tot = {};
        pLg_Cp_Qt = 0;
    }

    const auto zeraFlash = [] {
        pFl_Cp_Tot = {};
        pFl_Cp_Qt = pFl_Cp_CAN = pFl_Cp_CT = pFl_Cp_OK = 0;
    };
    zeraFlash();
    if (!leTudo<LeitorFlash>(
            pasta + ArquivosDia::NomeFlash(wData, wPDV), ausente, [](const RegistroFlash &r) {
                if (r.tipo() == 'V') {
                    // A sale whose coupon number comes to zero, or to no number, is left out of
                    // both total and count.
                    if (So_NumerosT(r.cupomVenda().texto()).toLongLong() != 0) {
                        pFl_Cp_Tot += reduzido(r.valor());
                        ++pFl_Cp_Qt;
                    }
                } else if (r.tipo() == 'C') {
                    // Here the sign decides the direction; with any other sign the total stays,
                    // though cancelled change is still counted.
                    if (r.sinal() == 'C')
                        pFl_Cp_Tot += reduzido(r.valor());
                    else if (r.sinal() == 'D')
                        pFl_Cp_Tot -= reduzido(r.valor());
                    if (r.trocoCancelado())
                        ++pFl_Cp_CAN;
                }
            }))
        zeraFlash();

    const auto zeraCupons = [] {
        pCp_Cp_tot = {};
        pCp_Cp_Qt = pCp_Cp_CT = pCp_Cp_OK = pCp_Cp_CAN = 0;
    };
    zeraCupons();
    if (!leTudo<LeitorCupons>(
            pasta + ArquivosDia::NomeCupons(wData, wPDV), ausente, [](const RegistroCupom &r) {
                if (r.tipo() != 'H')
                    return;
                ++pCp_Cp_Qt;
                const Currency total = reduzido(r.totalCupom());
                // Situation and status are judged separately: a "CAN" coupon adds nothing to the
                // total yet still counts under "CT" or "OK". One in another situation shows only
                // in pCp_Cp_Qt and its status count.
                if (r.situacao() == "ATV")
                    pCp_Cp_tot += total;
                else if (r.situacao() == "CAN")
                    ++pCp_Cp_CAN;
                if (r.statusDocumento() == "CT")
                    ++pCp_Cp_CT;
                else if (r.statusDocumento() == "OK")
                    ++pCp_Cp_OK;
            }))
        zeraCupons();
}

// Clears its own totals but not the tax slots, so these must be set up anew before each file.
// Returns empty text for a missing file, "OK!" for a full read and "ERR" for a partial one.
QString Le_Cupons_PDV(const QString &wArq)
{
    Public_TotalCupons = {};
    Public_TotalCancelados = {};
    Public_CuponsEmitidos = Public_CuponsCancelados = Public_CuponsCon = Public_CuponsApr = 0;
    bool ausente = false;
    const bool completo = leTudo<LeitorCupons>(wArq, ausente, [](const RegistroCupom &r) {
        switch (r.tipo()) {
        case 'V': {
            const Currency valor = r.valor().direto();
            Public_TotalCupons += valor;
            const QString chave = r.chaveTributaria().texto();
            // Bounded by the shorter array: 38 entries allow slots 1 to 35, and arrays not yet set
            // up give -1, so the loop does not run.
            const int ultimo = std::min<int>(
                kSlotsTributarios, int(std::min(Public_VetorDesTrib.size(), Public_VetorValTrib.size())) - 1);
            for (int j = 1; j <= ultimo; ++j) {
                // Slots fill from 1 upwards, so the first free one proves the key is new. A 36th
                // key finds no slot and its sales count in Public_TotalCupons only.
                if (Public_VetorDesTrib[j] == chave || Public_VetorDesTrib[j] == u" "_s) {
                    Public_VetorDesTrib[j] = chave;
                    Public_VetorValTrib[j] += valor;
                    break;
                }
            }
            break;
        }
        case 'C':
        case 'D': {
            Currency valor = reduzido(r.valor());
            // A record without a value of its own is priced from unit price and quantity.
            if (valor == Currency())
                valor = produtoABNT(reduzido(r.precoUnitario()), reduzido(r.quantidade()));
            // A 'C' record adds to the cancelled total and leaves the sales total; a 'D' record
            // lowers the sales total. Neither touches the tax slots.
            if (r.tipo() == 'C')
                Public_TotalCancelados += valor;
            else
                Public_TotalCupons -= valor;
            break;
        }
        case 'H':
            if (r.situacao() == "CAN")
                ++Public_CuponsCancelados;
            else
                ++Public_CuponsEmitidos;
            if (r.statusDocumento() == "CT")
                ++Public_CuponsCon;
            else if (r.statusDocumento() == "OK")
                ++Public_CuponsApr;
            break;
        default:
            break;
        }
    });
    if (ausente)
        return QString();
    return completo ? u"OK!"_s : u"ERR"_s;
}

// "11" and "12" move cash alone; "09", "15" and "67" move cash and net sale together. Records of
// "09" 100, "11" 50, "12" 20 and "67" 30 give cash 100 and a net sale of 70. An incomplete reading
// returns zero, but Public_Dinheiro keeps its partial sum.
Currency ChecaContraLog(const QString &wArq)
{
    Public_Dinheiro = {};
    Currency liquido;
    bool ausente = false;
    const bool completo = leTudo<LeitorLogEventos>(wArq, ausente, [&liquido](const RegistroLogEventos &r) {
        if (r.codigo() == "11") {
            Public_Dinheiro += r.valorCaixa().direto();
        } else if (r.codigo() == "12") {
            Public_Dinheiro -= r.valorCaixa().direto();
        } else if (r.codigo() == "67") {
            const Currency valor = r.valorVenda().direto();
            Public_Dinheiro -= valor;
            liquido -= valor;
        } else if (r.codigo() == "09" || r.codigo() == "15") {
            const Currency valor = r.valorVenda().direto();
            Public_Dinheiro += valor;
            liquido += valor;
        }
    });
    return completo ? liquido : Currency();
}

// Adds to the buckets as they stand and finishes by adjusting cash for float and withdrawals, so a
// second call without fresh buckets would adjust it again.
QString Joga_Finalizadoras(const QString &lArq)
{
    bool ausente = false;
    const bool completo = leTudo<LeitorFlash>(lArq, ausente, [](const RegistroFlash &r) {
        if (r.tipo() == 'C') {
            const Currency valor = reduzido(r.valorPagamento());
            // The cancellations bucket grows whatever the sign; the payment type's own bucket goes
            // down for 'D' and up otherwise. Index 0 means the buckets have not been laid out.
            if (Public_pIndice_Cancel != 0 && dentro(Public_VetorValFin, Public_pIndice_Cancel))
                Public_VetorValFin[Public_pIndice_Cancel] += valor;
            const int codigo = inteiro(r.codigoPagamento());
            if (codigo != 0 && dentro(Public_VetorValFin, codigo)) {
                if (r.sinal() == 'D')
                    Public_VetorValFin[codigo] -= valor;
                else
                    Public_VetorValFin[codigo] += valor;
            }
            return;
        }
        int balde = -1;
        switch (r.tipo()) {
        case 'F':
            balde = Public_pIndice_Fundo;
            break;
        case 'T':
            balde = Public_pIndice_Troco;
            break;
        case 'S':
            balde = Public_pIndice_Sangria;
            break;
        case 'X':
            balde = Public_pIndice_Sobra;
            break;
        case 'P':
            balde = inteiro(r.codigoPagamento());
            break;
        default:
            return;
        }
        // The sign only decides whether the record is taken: 'C' and 'D' both add the value to the
        // bucket.
        if (r.sinal() != 'C' && r.sinal() != 'D')
            return;
        // A payment code beyond the table is skipped. Code 0 passes and lands in bucket 0, which
        // Calcula does not read.
        if (!dentro(Public_VetorValFin, balde) || !dentro(Public_VetorQtdFin, balde))
            return;
        const Currency valor = reduzido(r.valorPagamento());
        Public_VetorValFin[balde] += valor;
        if (valor != Currency())
            ++Public_VetorQtdFin[balde];
    });
    // Cash holds the opening float and not what was withdrawn, whatever the reading gave.
    if (dentro(Public_VetorValFin, 1) && dentro(Public_VetorValFin, Public_pIndice_Fundo)
        && dentro(Public_VetorValFin, Public_pIndice_Sangria))
        Public_VetorValFin[1] = Public_VetorValFin[1] + Public_VetorValFin[Public_pIndice_Fundo]
            - Public_VetorValFin[Public_pIndice_Sangria];
    // A missing flash counts as a day without bookings, not as a failure.
    return completo || ausente ? u"OK"_s : u"ERR"_s;
}

QString ConfereTabelas(const QString &wData, const QString &wPDV)
{
    // Zeroed here so that a missing day folder leaves no totals of an earlier day behind.
    pLg_Cp_Tot = pFl_Cp_Tot = pCp_Cp_tot = pXML_Cp_tot = {};
    pLg_Cp_Qt = pFl_Cp_Qt = pCp_Cp_Qt = pXML_Cp_Qt = 0;
    if (!rtl::directoryExists(NomeXml::PastaDia(wData)))
        return QString();

    ConfereArquivos(wData, wPDV);
    if (ClObjetoIni)
        ClObjetoIni->DataProcessamento = wData;
    Le_XMLs(NomeXml::PastaDia(wData) + u"*.*"_s, wPDV);

    const Currency liquidoXml = pXML_Cp_tot - pXML_Vl_CAN;
    // With XML sales of 1000 less 50 cancelled, coupons and flash must both be 950. The log may be
    // lower, so 900 passes and 951 does not. No source may count more documents than the flash.
    if (pCp_Cp_tot != liquidoXml || pFl_Cp_Tot != liquidoXml || pLg_Cp_Tot > liquidoXml
        || pXML_Cp_Qt > pFl_Cp_Qt || pCp_Cp_Qt > pFl_Cp_Qt || pLg_Cp_Qt > pFl_Cp_Qt)
        return u"ERR.Necessário Checar Tabelas. Chame o Programa Resumo por PDV"_s;
    return u"OK"_s;
}

} // namespace TFuncGerais
