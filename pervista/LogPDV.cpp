/*
 * Shows one terminal's event log for one day in the base form's grid. The button handler checks
 * the entry, locates the log, counts its lines and prepares the grid before Joga_Grade writes the
 * rows; a failed step ends the handler before the grid is prepared.
 */
#include "pervista/LogPDV.h"

#include "pervista/ConsultaDia.h"
#include "posfiles/NomesXml.h"
#include "pervista/ListagensDia.h"
#include "posfiles/ArquivoDia.h"

using namespace Qt::StringLiterals;

namespace {

TFormConsulta::Opcoes opcoes()
{
    TFormConsulta::Opcoes o;
    o.caption = u" Consulta Log de Eventos do PDV"_s;
    o.rotuloData = u"Data do Evento (Informe Somente Números: ddmmaa)"_s;
    o.colunaFixa = true;
    o.consultaVerde = true;
    o.larguraGrade = 852;
    o.alturaGrade = 406;
    return o;
}

} // namespace

TLog_PDV::TLog_PDV(QWidget *AOwner)
    : TFormConsulta(AOwner, opcoes())
{
}

void TLog_PDV::Color_AcessoClick()
{
    if (!ConfereEntrada())
        return;
    const QString dia = Dia();
    const QString arquivo = LocalizaArquivo(NomeXml::PastaDia(dia) + ArquivosDia::NomeLogEventos(dia, PDV()),
        u"Não Encontramos Log do PDV na Data"_s);
    if (arquivo.isEmpty())
        return;
    const int linhas = ContaLinhas(
        arquivo, u"Não Achei Registros no Log de Eventos na Data"_s, u" Data, PDV, Log de Eventos do PDV"_s);
    if (linhas == 0)
        return;
    // Ten lines ask for 12 rows here, since the result of ContaLinhas is passed on with 2 added.
    PreparaGrade(
        linhas + 2, 406, { 170, 75, 75, 509 }, { u" Evento"_s, u" Hora"_s, u" Valor"_s, u" Descrição"_s });
    Joga_Grade(arquivo);
}

void TLog_PDV::Joga_Grade(const QString &arquivo)
{
    PreencheGrade(Pervista::LinhasLogEventos(arquivo).linhas);
}
