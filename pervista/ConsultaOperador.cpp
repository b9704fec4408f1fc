/*
 * Lists one operator's movement after a chain of checks, each of which ends the query with a
 * message of its own. Showing the form refills the operator list; the button then checks the
 * entries, the tables and the day folder, compares the sales counts, finds the flash and hands it
 * to the grid step. The order matters, since the counts compared come after a reset and a fresh
 * read of the day's files.
 */
#include "pervista/ConsultaOperador.h"

#include "foundation/ColorButton.h"
#include "foundation/ObjetoIni.h"
#include "pervista/ConsultaDia.h"
#include "posfiles/NomesXml.h"
#include "pervista/PastaGravacao.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/StringGrid.h"
#include "posfiles/ArquivoDia.h"
#include "posfiles/CensoXml.h"
#include "posfiles/MovimentoOperador.h"
#include "posfiles/TotaisDia.h"

#include <QComboBox>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// Options not set here keep their defaults: terminal field, grid, blue button and plain
// background.
TFormConsulta::Opcoes opcoes()
{
    TFormConsulta::Opcoes o;
    o.caption = u" Consulta Operadores "_s;
    o.larguraGrade = 612;
    o.alturaGrade = 406;
    return o;
}

} // namespace

TConsulta_Operador::TConsulta_Operador(QWidget *AOwner)
    : TFormConsulta(AOwner, opcoes())
{
    // The operator's row sits between the entry fields and the grid.
    const int abaixo = 68;
    // The base form puts the grid at y 76, so it goes to 144 and frees room for the caption at 76
    // and the list from 96 to 122. The window grows by the same 68, which keeps the lower margin.
    StringFlash->move(StringFlash->x(), StringFlash->y() + abaixo);
    resize(width(), height() + abaixo);

    Rotulo(u"Selecione o Operador"_s, 16, 76);
    cbSelecao = new QComboBox(this);
    cbSelecao->setObjectName(u"cbSelecao"_s);
    cbSelecao->setEditable(false);
    cbSelecao->setGeometry(16, 96, 330, 26);
    bindKeyDown(cbSelecao, &TFormBase::keydown2);
    StringFlash->setPainting(vcl::StringGrid::Painting::Totals);

    lblAguarde = Rotulo(u"Aguarde Checagem, por Favor ..."_s, 370, 100);
    lblAguarde->setObjectName(u"lblAguarde"_s);

    // The base form chained the terminal straight to the button; these two calls put the operator
    // list between them.
    setTabOrder(edtPDV, cbSelecao);
    setTabOrder(cbSelecao, Color_Acesso);
}

void TConsulta_Operador::showEvent(QShowEvent *event)
{
    // Refilling at each show event takes in changes to the operator table, and sets the choice
    // back to the first operator.
    FormShow();
    TFormConsulta::showEvent(event);
}

void TConsulta_Operador::FormShow()
{
    // Cleared before the folder check, so a failed check leaves an empty list and not an outdated
    // one.
    cbSelecao->clear();
    if (!Pervista::ChecaPastaGravacao())
        return;
    cbSelecao->addItems(MovimentoOperador::Operadores());
    if (cbSelecao->count() > 0)
        cbSelecao->setCurrentIndex(0);
}

void TConsulta_Operador::Color_AcessoClick()
{
    if (!ConfereEntrada())
        return;
    const QString dia = Dia();
    // With nothing selected the index is -1 and the listing gets an empty operator name.
    const QString operador = cbSelecao->currentIndex() < 0 ? QString() : cbSelecao->currentText();

    lblAguarde->setVisible(true);
    const QString checagem = TFuncGerais::ConfereTabelas(dia, PDV());
    if (checagem.startsWith(u"ERR"_s)) {
        Mensagem(u"ATENÇÃO: Execute o Programa Resumo / Checagem"_s, u"Checagem de TABELAS"_s);
        Mensagem(checagem, u"Checagem de TABELAS"_s);
        Mensagem(
            u"Se essa Mensagem Continuar após Rodar o Resumo,Chame a Manutenção"_s, u"Checagem de TABELAS"_s);
        lblAguarde->setVisible(false);
        return;
    }
    lblAguarde->setVisible(false);
    // These totals outlive a query, so they go back to zero before the day's files are read and
    // compared.
    pLg_Cp_Tot = pFl_Cp_Tot = pCp_Cp_tot = pXML_Cp_tot = {};
    pLg_Cp_Qt = pFl_Cp_Qt = pCp_Cp_Qt = pXML_Cp_Qt = 0;
    if (ClObjetoIni)
        ClObjetoIni->DataProcessamento = dia;
    if (!ConferePastaDia(dia))
        return;

    TFuncGerais::ConfereArquivos(dia, PDV());
    TFuncGerais::Le_XMLs(NomeXml::PastaDia(dia) + u"*.*"_s, PDV());
    // The flash holds fewer sales than both the event log and the NFC-e files.
    if (pLg_Cp_Qt > pFl_Cp_Qt && pFl_Cp_Qt < pXML_Cp_Qt) {
        // With 120 sales in the log, 118 in the flash and 120 NFC-e the query stops here; with
        // 120, 118 and 118 it goes on.
        Mensagem(u"Necessário Checar Tabelas. Chame o Programa Resumo por PDV"_s, u"RESUMO PDV - Checagem"_s);
        return;
    }

    const QString flash = LocalizaArquivo(NomeXml::PastaDia(dia) + ArquivosDia::NomeFlash(dia, PDV()),
        u"Não Encontramos Flash do PDV na Data"_s);
    if (flash.isEmpty())
        return;
    const int m = ContaLinhas(flash, u"Não Achei Registros no Flash de Eventos na Data"_s,
        u" Data, PDV, Flash de Eventos do PDV"_s);
    if (m == 0)
        return;

    StringFlash->setRow(1);
    // For 100 records this gives 121 rows: the header, the records and 20 spare ones for rows the
    // listing adds. Joga_Grade then gets 101 and takes the 1 off again.
    PreparaGrade(m + 21, 406, { 70, 90, 260, 75, 95 },
        { u" Status"_s, u" Hora"_s, u" Função"_s, u" Tipo"_s, u" Valor R$"_s });
    Joga_Grade(flash, m + 1, operador);
    StringFlash->setFocus();
}

void TConsulta_Operador::Joga_Grade(const QString &flash, int registros, const QString &operador)
{
    const MovimentoOperador::Listagem listagem = MovimentoOperador::Lista(flash, registros - 1, operador);
    QList<QStringList> linhas;
    for (const MovimentoOperador::Linha &l : listagem.linhas) {
        // A count row carries a quantity and is shown without decimals; the others carry money.
        const QString valor = l.contagem
            ? Pervista::TextoValor(rtl::Currency::fromInt(l.quantidade), 14, u"###,###,###0"_s)
            : Pervista::TextoValor(l.valor);
        linhas << QStringList { l.status, l.hora, l.funcao, l.tipo, valor };
    }
    // Operators that take turns often need more rows than the flash has records.
    if (linhas.size() + 1 > StringFlash->rowCount())
        StringFlash->setRowCount(int(linhas.size()) + 1);
    PreencheGrade(linhas);
    // Told after the grid is filled, so the rows read before the error are on show behind the
    // message.
    if (!listagem.erro.isEmpty())
        Mensagem(u"CUIDADO: "_s + listagem.erro, u" ERRO na Leitura do Arquivo"_s);
}
