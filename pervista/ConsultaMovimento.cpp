/*
 * Fills a grid with one row of day totals per terminal and a closing row of sums.
 * Color_AcessoClick checks the entry, the server folder, the terminal list and the day's folder in
 * that order, and stops at the first that fails. MovimentoPDVs::Movimento then works through the
 * terminals and hands its results to a callback, which writes each row as it arrives. Once shown,
 * lblAguarde is hidden again on every return.
 */
#include "pervista/ConsultaMovimento.h"

#include "foundation/ObjetoIni.h"
#include "pervista/ConsultaDia.h"
#include "platform/rtl/FileNames.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/StringGrid.h"
#include "posfiles/ArquivosMestre.h"
#include "posfiles/MovimentoPDVs.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

TFormConsulta::Opcoes opcoes()
{
    TFormConsulta::Opcoes o;
    o.caption = u" Consulta Movimento, todos PDVs"_s;
    o.temPDV = false;
    o.larguraGrade = 612;
    o.alturaGrade = 311;
    return o;
}

QString celula(const QString &texto)
{
    return TFuncGerais::BrancosEsquerda(texto, 14);
}

QStringList linha(
    const QString &pdv, rtl::Currency vendas, rtl::Currency cancelado, int clientes, rtl::Currency ticket)
{
    // The count of customers is turned into a Currency so that it can share the mask formatting,
    // here without decimals.
    return { celula(u"   "_s + pdv), Pervista::TextoValor(vendas), Pervista::TextoValor(cancelado),
        Pervista::TextoValor(rtl::Currency::fromInt(clientes), 14, u"###,###,###0"_s),
        Pervista::TextoValor(ticket) };
}

} // namespace

TConsulta_Movimento::TConsulta_Movimento(QWidget *AOwner)
    : TFormConsulta(AOwner, opcoes())
{
    StringFlash->setPainting(vcl::StringGrid::Painting::Totals);
    lblAguarde = Rotulo(u"Aguarde Checagem, por Favor ..."_s, 160, 40);
    lblAguarde->setObjectName(u"lblAguarde"_s);
    lblEspere = Rotulo(u"Aguarde, por favor. Recalculando os Dados"_s, 160, 56);
    lblEspere->setObjectName(u"lblEspere"_s);
    // Comes after the labels, because FormCreate hides lblAguarde and needs it to exist.
    FormCreate(this);
}

void TConsulta_Movimento::FormCreate(QObject *Sender)
{
    TFormBase::FormCreate(Sender);
    // Qt hides a visible window when its flags change, so this belongs to creation, before the
    // form is shown.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    lblAguarde->setVisible(false);
}

void TConsulta_Movimento::Color_AcessoClick()
{
    if (!ConfereEntrada())
        return;
    lblAguarde->setVisible(true);
    // Common way out for a failed check: the focus goes back to the date and the notice
    // disappears.
    const auto para = [this](const QString &texto, const QString &caption) {
        Mensagem(texto, caption);
        edtData->setFocus();
        lblAguarde->setVisible(false);
    };
    const QString gravacao = TFuncGerais::Gravacao();
    if (gravacao.isEmpty() || !rtl::directoryExists(gravacao)) {
        para(u"Pasta Servidor Corvane_Servidor Não Ativo"_s, u" Pasta do Servidor não Mapeada ou Inativa"_s);
        return;
    }
    const QString semLista = u"Não Achamos a Tabela PDVs, PDV.Cnf"_s;
    const QString recorra = u" Recorra ao Programa Configura PDVs"_s;
    if (!rtl::fileExists(rtl::withSeparator(gravacao) + u"PDV.Cnf"_s)) {
        para(semLista, recorra);
        return;
    }
    const QStringList terminais = MovimentoPDVs::Terminais();
    if (terminais.isEmpty()) {
        para(semLista, recorra);
        return;
    }
    const QString dia = Dia();
    if (ClObjetoIni)
        ClObjetoIni->DataProcessamento = dia;
    if (!ConferePastaDia(dia)) {
        lblAguarde->setVisible(false);
        return;
    }

    lblEspere->setVisible(true);
    const int k = int(terminais.size());
    StringFlash->setRow(1);
    // Heading, k terminals and totals make k + 2 rows: with 3 terminals, row 0 is the heading, 1
    // to 3 the terminals and 4 the totals.
    PreparaGrade(k + 2, 311, { 80, 128, 128, 128, 128 },
        { u" PDV Nº"_s, u" Total Vendas"_s, u" Tot.Cup.Canc."_s, u" Nº Clientes"_s, u" TKT Médio"_s });
    int linhaAtual = 1;
    const MovimentoPDVs::Totais totais
        = MovimentoPDVs::Movimento(dia, terminais, [&](const MovimentoPDVs::MovimentoPDV &m) {
              // A divergence only brings a message; the row is filled all the same and the query
              // goes on.
              if (m.divergente) {
                  if (m.temZ)
                      Mensagem(u"Valores divergentes, Consulte Checa/Confere Movimento"_s,
                          u"Valores Financeiros"_s);
                  else
                      Mensagem(u"Os Valores São Parciais"_s, u"Relatório Z não Efetuado no Caixa"_s);
              }
              PreencheGrade({ linha(m.pdv, m.vendas, m.cancelado, m.clientes, m.ticket) }, linhaAtual++);
          });
    PreencheGrade(
        { linha(u"Totais"_s, totais.vendas, totais.cancelado, totais.clientes, totais.media) }, k + 1);
    lblAguarde->setVisible(false);
    lblEspere->setVisible(false);
}
