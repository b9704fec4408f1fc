/*
 * Shows a terminal's Z report by copying it to a temporary folder, counting its lines, sizing the
 * grid and reading the copy into it. The copy's name is held in a field while the query runs, and
 * the folder lives as long as the click handler's local object. Each failure before the grid step
 * is told and returns the focus to the terminal.
 */
#include "pervista/ConsultaZ.h"

#include "foundation/ColorButton.h"
#include "foundation/FuncArquivos.h"
#include "pervista/ConsultaDia.h"
#include "posfiles/NomesXml.h"
#include "platform/rtl/FileNames.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/StringGrid.h"
#include "posfiles/RelatorioZ.h"

#include <QDir>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

TFormConsulta::Opcoes opcoes()
{
    TFormConsulta::Opcoes o;
    o.caption = u" Consulta Encerramento Z por Data, Caixa"_s;
    o.consultaVerde = true;
    o.fundo = u":/pervista/imagens/fundoconsulta.png"_s;
    o.larguraGrade = 612;
    o.alturaGrade = 406;
    return o;
}

} // namespace

TConsulta_Z::TConsulta_Z(QWidget *AOwner)
    : TFormConsulta(AOwner, opcoes())
{
}

void TConsulta_Z::Color_AcessoClick()
{
    if (!ConfereEntrada())
        return;
    const QString dia = Dia();
    const QString z = NomeXml::PastaDia(dia) + RelatorioZ::Nome(dia, PDV());
    if (!rtl::fileExists(z)) {
        Mensagem(u"Não Encontramos Z (Encerramento) do PDV na Data"_s, u" Localização Arquivo "_s);
        edtPDV->setFocus();
        return;
    }

    // A work copy in the shared day folder would be overwritten by another
    // user's query, and a failed copy would show the report left there before.
    QTemporaryDir trabalho(QDir::tempPath() + u"/pervista-z-XXXXXX"_s);
    // An unusable temporary folder yields a text starting with "ERRO", so it meets the same "ERR"
    // test as a failed copy.
    const QString copia = trabalho.isValid()
        ? TFuncGerais::lerArquivoBin(z, trabalho.filePath(u"Arq-Trb.Log"_s), TFuncGerais::Programa::Pervista)
        : u"ERRO de Acesso. "_s + trabalho.errorString();
    if (copia.startsWith(u"ERR"_s)) {
        Mensagem(u"Não Consegui Copiar o Z (Encerramento) do PDV para Leitura ("_s + copia + u')',
            u" Acesso ao Arquivo "_s);
        edtPDV->setFocus();
        return;
    }
    wArquivoTrabalho = trabalho.filePath(u"Arq-Trb.Log"_s);

    const int linhas = TFuncGerais::ContaRegistros(wArquivoTrabalho);
    // The grid gets at least the header and one free row: 40 lines give 41 rows, 0 lines give 2.
    PreparaGrade(linhas + 1 > 1 ? linhas + 1 : 2, 406, { 300, 95, 195 },
        { u" Descrição"_s, u" Valor"_s, u" Qtd./Val"_s });
    // The report must be read before this method returns, because the destructor of trabalho
    // removes the folder with the copy.
    if (Joga_Grade(wArquivoTrabalho) == u"ERR"_s)
        Mensagem(u"Erro de Leitura Arquivo Z"_s, u" Acesso ao Arquivo "_s);
    if (rtl::fileExists(wArquivoTrabalho))
        rtl::deleteFile(wArquivoTrabalho);
    wArquivoTrabalho.clear();
    ColorButton1->setFocus();
}

// Rows are written whatever the result is, so a read error still shows the lines that came with
// it; the caller does the telling.
QString TConsulta_Z::Joga_Grade(const QString &arquivo)
{
    const RelatorioZ::Leitura leitura = RelatorioZ::Le(arquivo);
    PreencheGrade(leitura.linhas);
    return leitura.resultado;
}
