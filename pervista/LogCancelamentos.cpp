/*
 * Shows the cancelled items of one terminal and day in the base form's grid. The button handler
 * checks the entry, locates the coupon file, counts its cancellations to size the grid and only
 * then fills it with the rows from Pervista::LinhasCancelamentos.
 */
#include "pervista/LogCancelamentos.h"

#include "pervista/ConsultaDia.h"
#include "posfiles/NomesXml.h"
#include "pervista/ListagensDia.h"
#include "platform/vcl/Edit.h"
#include "posfiles/ArquivoDia.h"

using namespace Qt::StringLiterals;

namespace {

TFormConsulta::Opcoes opcoes()
{
    TFormConsulta::Opcoes o;
    o.caption = u" Consulta Cancelamentos"_s;
    o.colunaFixa = true;
    o.consultaVerde = true;
    o.larguraGrade = 861;
    o.alturaGrade = 508;
    return o;
}

} // namespace

TLog_Cancelamentos::TLog_Cancelamentos(QWidget *AOwner)
    : TFormConsulta(AOwner, opcoes())
{
}

void TLog_Cancelamentos::Color_AcessoClick()
{
    if (!ConfereEntrada())
        return;
    const QString dia = Dia();
    const QString arquivo = LocalizaArquivo(NomeXml::PastaDia(dia) + ArquivosDia::NomeCupons(dia, PDV()),
        u"Não Encontramos Cupons do PDV na Data"_s);
    if (arquivo.isEmpty())
        return;
    const int linhas = ContaRegCup(arquivo);
    if (linhas == 0) {
        edtData->setFocus();
        return;
    }
    // The count already includes one extra, and one more is added here: three cancelled lines give
    // 4, and the grid is prepared with 5.
    PreparaGrade(linhas + 1, 508, { 80, 558, 100, 100 },
        { u" Sequencia"_s, u" Descrição"_s, u" Quantidade"_s, u" Valor"_s });
    LeTodosCup(arquivo);
}

int TLog_Cancelamentos::ContaRegCup(const QString &arquivo)
{
    return Pervista::ContaRegCup(arquivo);
}

void TLog_Cancelamentos::LeTodosCup(const QString &arquivo)
{
    PreencheGrade(Pervista::LinhasCancelamentos(arquivo).linhas);
}
