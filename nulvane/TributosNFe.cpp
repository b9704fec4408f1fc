/*
 * Checks tax codes and works out the ICMS figures of an invoice item held as field texts. The
 * Verifica functions write the zero-filled code and its description into the item, and the
 * calculations then compare that code as text. CalculaUnidades feeds CalculaTotalItem, whose net
 * value feeds CalcDesoneracao, so a change early in the chain needs the later steps run again.
 * Amounts go from text through valor into Currency, through long double for products with rates,
 * and back through texto. No changing state is kept between calls; results land in the TItemNFe or
 * the grid row.
 */
#include "nulvane/TributosNFe.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "foundation/FuncIdentificadores.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Dialogs.h"
#include "platform/rtl/Strings.h"

using namespace Qt::StringLiterals;
using rtl::Currency;

namespace nulvane {
namespace {

struct Codigo
{
    int codigo;
    const char16_t *descricao;
};

// The table is both the list of valid codes and the source of their descriptions, so a new row
// also makes its code acceptable. Codes are plain numbers: 0 stands for the text "00" once
// confereCodigo pads it.
const Codigo kCst[] = {
    { 0, u"Tributada Integralmente" },
    { 10, u"Tributada c/cobrança ICMS p/Substituição Tributária" },
    { 20, u"Tributada c/Redução de Base" },
    { 30, u"Isenta/N.T.c/cobrança ICMS Substituição Trib" },
    { 40, u"Isenta, não permite Crédito" },
    { 41, u"Não Tributada, não permite Crédito" },
    { 50, u"Suspensão" },
    { 51, u"Diferimento" },
    { 60, u"ICMS cobrado ant.p/Substituição Tributárianão permite Crédito" },
    { 70, u"Redução base Cálculo+ICMS p/Subst.Tributária" },
    { 90, u"Outras" },
};

// These codes share edt_Cst with the CST ones, but their three digits match none of the two-digit
// comparisons in the calculations.
const Codigo kCsoSn[] = {
    { 101, u"Simples c/Permissão de Crédito" },
    { 102, u"Simples Sem Permissão de Crédito" },
    { 103, u"Isenção ICMS Simples p/receita bruta" },
    { 201, u"Permissão de Crédito e ICMS p/Substituição" },
    { 202, u"SEM Permissão de Crédito e ICMS p/Substituição" },
    { 203, u"Isenção p/faixa Rec.Bruta e c/ICMS Substituição" },
    { 300, u"Imunidade" },
    { 400, u"Não tributado pelo Simples" },
    { 500, u"ICMS cobrado anteriormente p/Substituição" },
    { 900, u"Outros" },
};

// The position is the code, from 0 to 8, so entries must not be reordered. The entry for code 4 is
// two adjacent literals that form one string; a comma between them would shift codes 5 to 8.
const char16_t *const kOrigem[] = {
    u"Nacional, exceto as indicada nos códigos 3, 4, 5 e 8",
    u"Estrangeira, importação direta, exceto a indicada no código 6",
    u"Estrangeira, adquirida no mercado interno, exceto a indicada no código 7",
    u"Nacional com conteúdo superior a 40% e inferior a 70%",
    u"Nacional cuja produção esteja em conformidade com os processos que tratam o Decreto-Lei 288/67, "
    u"8,248/91 10.176/01 e 11.484/07",
    u"Nacional com conteúdo de importação igual ou inferior a 40%",
    u"Estrangeira, importação direta sem similar nacional, Camex 79/2012 e gás natural",
    u"Estrangeira, Adquirida no mercado interno, sem similar nacional, Camex79/2012",
    u"Nacional, mercadoria ou bem com conteúdo de importação superior a 70%",
};

// The position is the code here too, from 0 to 5. ZeraSt writes "4", the added-value margin.
const char16_t *const kModBcSt[] = {
    u"Preco Tabelado ou maximo Sugerido",
    u"Lista Negativa(Valor)",
    u"Lista Positiva(Valor)",
    u"Lista Neutra(Valor)",
    u"Margem Valor Agregado (%)",
    u"Pauta(Valor)",
};

void mensagem(const QString &texto, const QString &caption)
{
    rtl::dialogs().information(texto, caption);
}

// A typed code against its list: "NN-" must stand in the list of valid codes.
bool confereCodigo(const QString &lCst, int largura, const Codigo *tabela, qsizetype n, QString &campo,
    QString &descricao, const QString &invalido)
{
    // The field receives the padded code even if it is refused below. The description is emptied
    // before the check, so a refused code never stands beside the text of an earlier one.
    campo = TFuncGerais::ZeroEsquerda(lCst, largura);
    const QString codigo = campo;
    descricao.clear();
    QString lista;
    for (qsizetype i = 0; i < n; ++i)
        lista += QString::number(tabela[i].codigo).rightJustified(largura, u'0') + u'-';
    // For the CST table the list reads "00-10-20-" and so on up to "90-". A typed "0" is padded to
    // "00", and "00-" is found at position 1; Pos counts from 1, so 0 means absent. The closing
    // dash ties a match to the end of a code.
    if (rtl::Pos(codigo + u'-', lista) == 0) {
        mensagem(invalido, u"Validação CST"_s);
        return false;
    }
    const int numero = TFuncGerais::So_NumerosT(codigo).toInt();
    for (qsizetype i = 0; i < n; ++i)
        if (tabela[i].codigo == numero)
            descricao = QString::fromUtf16(tabela[i].descricao);
    return true;
}

// The number formed by the digits of a one-digit code field, capped: anything
// of two or more significant digits is at least 9 and refused like it.
int numeroDoCodigo(const QString &texto)
{
    QString d = TFuncGerais::So_NumerosT(texto);
    // Leading zeros go first, so "007" counts as 7. The last digit stays, so "00" still gives 0.
    while (d.size() > 1 && d.startsWith(u'0'))
        d.remove(0, 1);
    // Three or more digits become 99 without a conversion, because toInt returns 0 for a number
    // too large for an int and 0 is a valid code. A text left with no digits also gives 0.
    return d.size() > 2 ? 99 : d.toInt();
}

// A one-digit code that indexes its table of descriptions. The description
// field keeps its text when the code is refused.
bool confereUmDigito(const QString &codigo, const char16_t *const *tabela, std::size_t n, QString &campo,
    QString &descricao, const QString &invalido, const QString &caption)
{
    campo = TFuncGerais::ZeroEsquerda(codigo, 1);
    const int i = numeroDoCodigo(codigo);
    // The number comes from digits alone and cannot be negative, so this upper bound is enough to
    // keep tabela[i] inside the table.
    if (i >= int(n)) {
        mensagem(invalido, caption);
        return false;
    }
    descricao = QString::fromUtf16(tabela[i]);
    return true;
}

// Field texts are read through the decimal-comma normaliser, as typed.
Currency valor(const QString &campo)
{
    return rtl::StrToCurr(TFuncGerais::So_Numerosv(campo, TFuncGerais::Programa::Gerenciador));
}

// raw() counts ten-thousandths: 12,34 is raw 123400. One cent is therefore 100 raw units, the
// figure the cent functions below rely on.
long double real(Currency c)
{
    return static_cast<long double>(c.raw()) / 10000.0L;
}

// A computed value stored as Currency: to the nearest ten-thousandth.
Currency quatroCasas(long double x)
{
    return Currency::fromRaw(static_cast<qint64>(std::nearbyint(x * 10000.0L)));
}

// Half a cent added, then cut to the cent.
Currency aoCentavo(Currency c)
{
    // 1,2350 is raw 12350; adding 50 gives 12400, which is 1,24. 1,2349 gives 12399, cut to 12300,
    // which is 1,23.
    const qint64 r = c.raw() + 50;
    return Currency::fromRaw(r - r % 100);
}

// Drops what lies beyond the cent without rounding: 1,8990 becomes 1,89. percentual uses it, while
// totals, bases and reliefs go through aoCentavo.
Currency cortaCentavo(Currency c)
{
    return Currency::fromRaw(c.raw() - c.raw() % 100);
}

QString texto(Currency c)
{
    return rtl::CurrToStr(c);
}

// The relief V x (1 - p x (1 - r)) / (1 - p) - V with the rate and the
// reduction as fractions kept at four decimals, to the cent.
Currency desoneracao(Currency V, Currency P, Currency R)
{
    const Currency cem = Currency::fromInt(100);
    // The Currency division fixes the fraction at four decimals before the floating-point work: 18
    // % becomes 0,1800. Dividing after the conversion would keep more decimals and could change
    // the cent.
    const long double p = real(P / cem);
    const long double r = real(R / cem);
    // A fraction of 1,0000 converts to exactly 1, so the equality test is reliable for a rate of
    // 100 %.
    if (1.0L - p == 0.0L)
        throw std::domain_error("Divisão por zero no cálculo do ICMS desonerado (alíquota de 100%)");
    // With V 100,00, P 18 and R 20 this is 100 x (1 - 0,18 x 0,80) / 0,82 - 100 = 4,3902, stored
    // as 4,39. With R 0 the two factors cancel and the relief is zero.
    return aoCentavo(quatroCasas(real(V) * (1.0L - p * (1.0L - r)) / (1.0L - p) - real(V)));
}

// The fixed 20 % relief of CST 40.
Currency desoneracao40(Currency V)
{
    // A value of 100,00 gives 100 x 0,20 / 0,80 = 25,00. The item's own rate plays no part.
    return aoCentavo(quatroCasas(real(V) * 0.20L / (1.0L - 0.20L)));
}

// base x taxa %, cut to the cent.
Currency percentual(Currency base, Currency taxa)
{
    // Rounding to four decimals comes before the cut, so a binary result just under 1,89 is not
    // cut to 1,88. 10,55 at 18 % is 1,8990 and becomes 1,89.
    return cortaCentavo(quatroCasas(real(base) * real(taxa) / 100.0L));
}

QString desoneracaoTexto(Currency d)
{
    // A relief of nothing is still declared, as the smallest amount.
    return d == Currency() ? u"0,01"_s : texto(d);
}

// Compares exact text, so "0" does not match "00". The caller must pass the code already padded,
// as Verifica_Cst leaves it.
bool umDe(const QString &cst, std::initializer_list<const char *> codigos)
{
    for (const char *c : codigos)
        if (cst == QLatin1String(c))
            return true;
    return false;
}

// The CSTs that may hold a relief. For 20, 30, 40 and 70 it is computed; for 41, 50 and 90 the
// value already in the field is kept.
bool aceitaDesoneracao(const QString &cst)
{
    return umDe(cst, { "20", "30", "40", "41", "50", "70", "90" });
}

// A column past the end of a short row reads as empty text instead of being indexed out of range.
QString coluna(const QStringList &linha, int i)
{
    return i < linha.size() ? linha.at(i) : QString();
}

} // namespace

const QList<TCampoItem> &CamposItem()
{
    // Built once, so the returned reference stays valid between calls. LimpaCampos walks this
    // table: a field added to TItemNFe but not here would keep its old value.
    static const QList<TCampoItem> campos = {
        { "edt_Produto", &TItemNFe::edt_Produto, 14 },
        { "edt_DescProduto", &TItemNFe::edt_DescProduto, 120 },
        { "edt_Origem", &TItemNFe::edt_Origem, 1 },
        { "edt_DescOrigem", &TItemNFe::edt_DescOrigem, 0 },
        { "edt_Cst", &TItemNFe::edt_Cst, 3 },
        { "edt_DescCst", &TItemNFe::edt_DescCst, 0 },
        { "edt_Cfop", &TItemNFe::edt_Cfop, 4 },
        { "edt_QtdEmb", &TItemNFe::edt_QtdEmb, 8 },
        { "edt_Qtde", &TItemNFe::edt_Qtde, 10 },
        { "edt_QtdUnid", &TItemNFe::edt_QtdUnid, 12 },
        { "edt_CustUnit", &TItemNFe::edt_CustUnit, 12 },
        { "edt_TotItem", &TItemNFe::edt_TotItem, 12 },
        { "edt_VlItemLiq", &TItemNFe::edt_VlItemLiq, 12 },
        { "edt_Frete", &TItemNFe::edt_Frete, 12 },
        { "edt_Seguro", &TItemNFe::edt_Seguro, 12 },
        { "edt_Desconto", &TItemNFe::edt_Desconto, 12 },
        { "edt_Outras", &TItemNFe::edt_Outras, 12 },
        { "edt_Ncm", &TItemNFe::edt_Ncm, 8 },
        { "edt_Cest", &TItemNFe::edt_Cest, 7 },
        { "edt_Bicms", &TItemNFe::edt_Bicms, 10 },
        { "edt_PerIcms", &TItemNFe::edt_PerIcms, 10 },
        { "edt_RedBc", &TItemNFe::edt_RedBc, 10 },
        { "edt_VlIcms", &TItemNFe::edt_VlIcms, 10 },
        { "edt_VlDeson", &TItemNFe::edt_VlDeson, 10 },
        { "edt_FecpIcms", &TItemNFe::edt_FecpIcms, 10 },
        { "edt_ValFecpIcms", &TItemNFe::edt_ValFecpIcms, 10 },
        { "edt_ModBcSt", &TItemNFe::edt_ModBcSt, 1 },
        { "edt_DescBcSt", &TItemNFe::edt_DescBcSt, 0 },
        { "edt_VlBcSt", &TItemNFe::edt_VlBcSt, 10 },
        { "edt_PerSt", &TItemNFe::edt_PerSt, 10 },
        { "edt_RedSt", &TItemNFe::edt_RedSt, 10 },
        { "edt_Mva", &TItemNFe::edt_Mva, 10 },
        { "edt_VlSt", &TItemNFe::edt_VlSt, 10 },
        { "edt_PerFecpSt", &TItemNFe::edt_PerFecpSt, 10 },
        { "edt_CstIpi", &TItemNFe::edt_CstIpi, 2 },
        { "edt_BcIpi", &TItemNFe::edt_BcIpi, 10 },
        { "edt_PerIpi", &TItemNFe::edt_PerIpi, 10 },
        { "edt_VlIpi", &TItemNFe::edt_VlIpi, 10 },
    };
    return campos;
}

bool Verifica_Cst(const QString &lCst, TItemNFe &item)
{
    return confereCodigo(
        lCst, 2, kCst, std::size(kCst), item.edt_Cst, item.edt_DescCst, u"Código Inválido para CST"_s);
}

bool Verifica_CsoSn(const QString &lCst, TItemNFe &item)
{
    return confereCodigo(
        lCst, 3, kCsoSn, std::size(kCsoSn), item.edt_Cst, item.edt_DescCst, u"Código Inválido para CsoSN"_s);
}

bool Verifica_Origem(const QString &lOrigem, TItemNFe &item)
{
    return confereUmDigito(lOrigem, kOrigem, std::size(kOrigem), item.edt_Origem, item.edt_DescOrigem,
        u"Código Inválido para Origem"_s, u"Validação Origem"_s);
}

bool Verifica_ModBcSt(const QString &lOrigem, TItemNFe &item)
{
    return confereUmDigito(lOrigem, kModBcSt, std::size(kModBcSt), item.edt_ModBcSt, item.edt_DescBcSt,
        u"Código Inválido p/ Mod BC ST"_s, u"Validação ModBc ST"_s);
}

QStringList MatrizCstIpi()
{
    // CstIpi depends on this layout: a two-character code, one separator, then the description
    // from the fourth character on.
    return { u"50-Saída Tributada"_s, u"51-Saída Tributada c/Alíquota Zero"_s, u"52-Saída Isenta"_s,
        u"53-Saída Não Tributada"_s, u"54-Saída Imune"_s, u"55-Saída com Suspensão"_s, u"99-Outras Saídas"_s,
        QString() };
}

QString CstIpi(const QStringList &pMatriz_CstIpi, const QString &lTipo)
{
    // Copy counts from 1: "50-Saída Tributada" yields "50" for the comparison and "Saída
    // Tributada" as the result. An empty lTipo matches the empty last entry of MatrizCstIpi and
    // gives an empty text, not "Err".
    for (const QString &entrada : pMatriz_CstIpi)
        if (rtl::Copy(entrada, 1, 2) == lTipo)
            return rtl::Copy(entrada, 4, entrada.size());
    return u"Err"_s;
}

QStringList CstPisCofins()
{
    // The list goes from 04 to 06 and from 09 to 99, so the code must be read from the text and
    // not worked out from the position.
    return { u"01-Base Calc=Vl.Alíq.Normal (Cumul./Não Cumul.)"_s,
        u"02-Base Calc=Valor Operação (Alíq.Diferenciada)"_s,
        u"03-Base Calc=Qtd.Vendida x Alíq.p/Unid.de Produto"_s, u"04-Tributação Monofásica (Alíq.Zero)"_s,
        u"06-Alíquota Zero"_s, u"07-Isenta de Contribuição"_s, u"08-Sem Incidência de Contribuição"_s,
        u"09-Suspensão da Contribuição"_s, u"99-Outras Operações"_s };
}

void ZeraSt(TItemNFe &item)
{
    // Mode 4 is the margin entry of kModBcSt. Only the code is set; its description in
    // edt_DescBcSt keeps its former text.
    item.edt_ModBcSt = u"4"_s;
    for (QString *c : { &item.edt_VlBcSt, &item.edt_PerSt, &item.edt_RedSt, &item.edt_Mva, &item.edt_VlSt,
             &item.edt_PerFecpSt })
        *c = u"0"_s;
}

// The relief in edt_VlDeson is not among these fields and keeps its value.
void ZeraIcms(TItemNFe &item)
{
    for (QString *c : { &item.edt_Bicms, &item.edt_PerIcms, &item.edt_RedBc, &item.edt_VlIcms,
             &item.edt_FecpIcms, &item.edt_ValFecpIcms })
        *c = u"0"_s;
}

void LimpaCampos(TItemNFe &item)
{
    // The descriptions are recognised by their member pointers, so renaming a field's text in
    // CamposItem does not affect what is spared.
    const QString TItemNFe::*descricoes[] = { &TItemNFe::edt_DescProduto, &TItemNFe::edt_DescOrigem,
        &TItemNFe::edt_DescCst, &TItemNFe::edt_DescBcSt };
    for (const TCampoItem &c : CamposItem())
        if (std::find(std::begin(descricoes), std::end(descricoes), c.campo) == std::end(descricoes))
            (item.*c.campo).clear();
}

bool ChecaLength(const QString &lCampo, const QString &lMensagem)
{
    if (!rtl::Trim(lCampo).isEmpty())
        return true;
    const QString caption = u"Validação Dados do Destinatário"_s;
    mensagem(
        u"O Campo "_s + lMensagem + u" Deve ser Estar corretamente Preenchido p/Emissão da Nota"_s, caption);
    mensagem(u"Acerte o Cadastro de Clientes/Fornecedores, por gentileza"_s, caption);
    return false;
}

QChar SoNumerosDecimais(const QString &texto, QChar key, int casas)
{
    // Backspace passes before the other tests, so a text with all its decimals can still be
    // corrected. Other control keys, Enter included, are refused further down.
    if (key == QChar(8))
        return key;
    // The point is turned into a comma before the check for a second comma, so it cannot get round
    // that check.
    if (key == u'.')
        key = u',';
    const bool digito = key >= u'0' && key <= u'9';
    if (!digito && key != u',')
        return {};
    const qsizetype virgula = rtl::Pos(u","_s, texto);
    if (key == u',' && virgula > 0)
        return {};
    // The position of the comma counts from 1, so size minus position is the number of decimals
    // present. With casas 2, "12,3" has 4 - 3 = 1 and takes another digit; "12,34" has 5 - 3 = 2
    // and refuses it.
    if (digito && virgula > 0 && texto.size() - virgula >= casas)
        return {};
    return key;
}

void CalculaUnidades(TItemNFe &item)
{
    item.edt_QtdUnid = texto(valor(item.edt_Qtde) * valor(item.edt_QtdEmb));
}

void CalculaTotalItem(TItemNFe &item)
{
    // 3 units at 1,3350 make 4,0050, which becomes 4,01. The units are read from edt_QtdUnid, so
    // CalculaUnidades must have run after a change of quantity.
    const QString total = texto(aoCentavo(valor(item.edt_QtdUnid) * valor(item.edt_CustUnit)));
    item.edt_TotItem = total;
    if (!umDe(item.edt_Cst, { "40", "41", "60" }))
        item.edt_Bicms = total;
    item.edt_VlItemLiq = total;
}

// The order of the steps matters, since later ones read fields that earlier ones wrote. For CST
// 20, 30 and 70 the relief is computed before any field is written, so the exception for a 100 %
// rate leaves the item unchanged. A CSOSN code gets a relief of "0" and keeps its base.
void CalcDesoneracao(TItemNFe &item)
{
    const QString cst = item.edt_Cst;

    Currency relief;
    // CST 30 and 70 take the relief from the ST base, rate and reduction; CST 20 takes it from the
    // net value and the item's own ICMS rate and reduction.
    if (umDe(cst, { "70", "30" }))
        relief = desoneracao(valor(item.edt_VlBcSt), valor(item.edt_PerSt), valor(item.edt_RedSt));
    else if (cst == u"20")
        relief = desoneracao(valor(item.edt_VlItemLiq), valor(item.edt_PerIcms), valor(item.edt_RedBc));
    if (umDe(cst, { "20", "70", "30" }))
        item.edt_VlDeson = desoneracaoTexto(relief);
    if (!aceitaDesoneracao(cst))
        item.edt_VlDeson = u"0"_s;
    if (cst == u"40")
        item.edt_VlDeson = desoneracaoTexto(desoneracao40(valor(item.edt_VlItemLiq)));

    // A net value of 100,00 with a reduction of 20 % gives a base of 80,00, and at 18 % an ICMS of
    // 14,40. The ICMS reads the base back from the field, so the base must be written first.
    if (umDe(cst, { "20", "10", "30", "70", "90" })) {
        const Currency liquido = valor(item.edt_VlItemLiq);
        item.edt_Bicms = texto(aoCentavo(liquido - percentual(liquido, valor(item.edt_RedBc))));
        item.edt_VlIcms = texto(percentual(valor(item.edt_Bicms), valor(item.edt_PerIcms)));
    }

    // The FECP goes on whatever base the field holds now (for CST 00, the one before the next step).
    const Currency fecp = valor(item.edt_FecpIcms);
    // CST 60 and a rate of zero or less give "0". On a base of 80,00 a rate of 2 % gives 1,60.
    item.edt_ValFecpIcms
        = cst != u"60" && fecp > Currency() ? texto(percentual(valor(item.edt_Bicms), fecp)) : u"0"_s;

    // CST 00 ignores the reduction field: the whole net value is the base.
    if (cst == u"00") {
        item.edt_Bicms = texto(valor(item.edt_VlItemLiq));
        item.edt_VlIcms = texto(percentual(valor(item.edt_Bicms), valor(item.edt_PerIcms)));
    }
    // Applies to every CST, so an ICMS left from earlier values does not survive when the base is
    // zero or negative.
    if (valor(item.edt_Bicms) <= Currency())
        item.edt_VlIcms = u"0"_s;
}

void CalcDesoneracao2(const QString &lCst, QStringList &linha)
{
    // Column 17 is written by index below, so the row must have at least 18 columns. The ST
    // columns 21 to 23 may still be absent and are then read as empty through coluna.
    while (linha.size() < 18)
        linha.append(QString());
    Currency relief;
    if (lCst == u"20")
        relief = desoneracao(valor(coluna(linha, 13)), valor(coluna(linha, 14)), valor(coluna(linha, 15)));
    else if (umDe(lCst, { "70", "30" }))
        relief = desoneracao(valor(coluna(linha, 21)), valor(coluna(linha, 22)), valor(coluna(linha, 23)));
    if (umDe(lCst, { "20", "70", "30" }))
        linha[17] = desoneracaoTexto(relief);
    // The same relief rules as in CalcDesoneracao, but only column 17 changes; the row's base,
    // ICMS and FECP are not recalculated. CST 41, 50 and 90 keep what the column holds.
    if (!aceitaDesoneracao(lCst))
        linha[17] = u"0"_s;
    if (lCst == u"40")
        linha[17] = desoneracaoTexto(desoneracao40(valor(coluna(linha, 13))));
}

} // namespace nulvane
