/*
 * Turns the cash flash and the coupon file of one terminal and day into a three-column summary.
 * The click handler checks the entries, finds both files and prepares the grid; Joga_Grade then
 * has the summary calculated, sizes the grid to it and writes the rows in one go. The sums come
 * from ResumoCaixa, while this code chooses order, captions and number formats.
 */
#include "pervista/FlashCaixa.h"

#include "pervista/ConsultaDia.h"
#include "posfiles/NomesXml.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/StringGrid.h"
#include "posfiles/ArquivoDia.h"
#include "posfiles/ResumoCaixa.h"

using namespace Qt::StringLiterals;

namespace {

const QString kQuantidade = u"###,###,###0"_s;
const QString kContagem = u"###,###,###,###0"_s;

TFormConsulta::Opcoes opcoes()
{
    TFormConsulta::Opcoes o;
    o.caption = u" Flash de Caixa"_s;
    o.larguraGrade = 612;
    o.alturaGrade = 406;
    return o;
}

// Counts pass through Currency because the shared formatter takes that type; the mask drops the
// decimals.
QString contagem(int n)
{
    return Pervista::TextoValor(rtl::Currency::fromInt(n), 14, kContagem);
}

} // namespace

TFlash_Caixa::TFlash_Caixa(QWidget *AOwner)
    : TFormConsulta(AOwner, opcoes())
{
}

void TFlash_Caixa::Color_AcessoClick()
{
    if (!ConfereEntrada())
        return;
    const QString dia = Dia();
    const QString pasta = NomeXml::PastaDia(dia);
    const QString flash = LocalizaArquivo(
        pasta + ArquivosDia::NomeFlash(dia, PDV()), u"Não Encontramos Flash do PDV na Data"_s);
    if (flash.isEmpty())
        return;
    // Both files are needed, and the flash is looked for first, so with both missing just the
    // flash is told.
    const QString cupons = LocalizaArquivo(
        pasta + ArquivosDia::NomeCupons(dia, PDV()), u"Não Encontramos Log do PDV na Data"_s);
    if (cupons.isEmpty())
        return;
    const int linhas = ContaLinhas(flash, u"Não Achei Registros no Flash de Eventos na Data"_s,
        u" Data, PDV, Flash de Eventos do PDV"_s);
    if (linhas == 0)
        return;
    // The row count and widths are provisional, as Joga_Grade sets them again from the summary.
    // The clearing, the headers and the showing of the grid done here remain in force.
    PreparaGrade(linhas + 2, 406, { 300, 95, 195 }, { u" Descrição"_s, u" Valor"_s, u" Qtd./Val"_s });
    Joga_Grade(flash, cupons);
}

void TFlash_Caixa::Joga_Grade(const QString &flash, const QString &cupons)
{
    const ResumoCaixa::Resumo resumo = ResumoCaixa::Calcula(flash, cupons, Dia(), PDV());
    // The rows built below are the movements, the taxes and 9 fixed ones: 5 movements and 3 taxes
    // make 17, besides the header. PreencheGrade does not grow the grid, so a row added below must
    // be counted in linhas() too.
    StringFlash->setRowCount(resumo.linhas());
    StringFlash->setColCount(3);
    StringFlash->setColWidths({ 300, 195, 95 });

    QList<QStringList> linhas;
    for (const ResumoCaixa::Movimento &m : resumo.movimentos)
        linhas << QStringList { m.descricao, Pervista::TextoValor(m.valor),
            Pervista::TextoValor(rtl::Currency::fromInt(m.quantidade), 11, kQuantidade) };
    linhas << QStringList { u"SALDO FINAL"_s, Pervista::TextoValor(resumo.saldoFinal), QString() };
    for (const ResumoCaixa::Tributo &t : resumo.tributos) {
        // When aliquotaLida is false the row shows the rate as text and leaves the tax blank
        // instead of printing a figure.
        const QString aliquota
            = t.aliquotaLida ? Pervista::TextoValor(t.aliquota, 6, u"###,##0.00%"_s) : t.aliquotaTexto;
        const QString imposto
            = t.aliquotaLida ? Pervista::TextoValor(t.imposto, 10, u"###,###,##0.00"_s) : QString();
        linhas << QStringList { u"CST: "_s + t.cst + u" Icms: "_s + aliquota, Pervista::TextoValor(t.valor),
            imposto };
    }
    // Rows without a third value still carry an empty cell, so that nothing older stays in that
    // column.
    linhas << QStringList { u"Venda Cupons R$"_s, Pervista::TextoValor(resumo.vendaCupons), QString() }
           << QStringList { u"DN"_s, Pervista::TextoValor(resumo.dn), QString() }
           << QStringList { u"Qt.Cupons(Clientes)"_s, contagem(resumo.emitidos), QString() }
           << QStringList { u"Qt.Cupons(Cancelados)"_s, contagem(resumo.cancelados), QString() }
           << QStringList { u"Qtd.Cupons Aprov."_s, contagem(resumo.aprovados), QString() }
           << QStringList { u"Qtd.Cupons Conting."_s, contagem(resumo.contingencia), QString() }
           << QStringList { u"Ticket Medio"_s, Pervista::TextoValor(resumo.ticketMedio), QString() }
           << QStringList { u"Total Cancelamentos"_s, Pervista::TextoValor(resumo.totalCancelamentos),
                  QString() };
    PreencheGrade(linhas);
}
