/*
 * Looks up one day in the event log and shows its lines in a grid on a modal form. A click on
 * "Consulta" counts the lines that begin with the text of the date box, sizes the grid from that
 * count and then reads the file a second time to fill it. The two passes are independent, so the
 * fill checks the grid's size again. The grid stays hidden until a lookup finds something.
 */
#include "foundation/LogEventos.h"

#include <QLabel>

#include <memory>

#include "foundation/ColorButton.h"
#include "foundation/Fundo.h"
#include "foundation/FuncLog.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/GuardedApplication.h"
#include "platform/vcl/StringGrid.h"

using namespace Qt::StringLiterals;

namespace {

// Headings and widths go by column, in the order TransfereReg_Tipo writes the cells; a new column
// needs an entry in both lists and a larger setColCount. The widths add up to 900 of the grid's
// 925 pixels, which leaves room for the vertical scroll bar.
const QStringList kCabecalhos { u" Hora"_s, u" Nº Cupom"_s, u" Nº PDV"_s, u" Status"_s, u" Mensagem"_s };
const QList<int> kLarguras { 75, 80, 60, 60, 625 };

// The viewer picks a day's lines by the date they were written, characters 1-10.
constexpr int kTamanhoData = 10;
// Positions count from 1. The date box's text is compared as it stands, so it must have the log's
// own ten-character form to match.
constexpr int kPosicaoData = 1;

TColorButton *botao(
    QWidget *form, const char *nome, const QString &texto, const QColor &fundo, QRect geometria)
{
    auto *button = new TColorButton(texto, form);
    button->setObjectName(QLatin1String(nome));
    button->setGeometry(geometria);
    button->SetBackColor(fundo);
    button->SetForeColor(QColor(73, 118, 114));
    button->SetHoverColor(QColor(252, 251, 194));
    return button;
}

} // namespace

void TLog_Eventos::Abre(QWidget *owner)
{
    // The form has a Qt parent, but the unique_ptr deletes it as soon as exec returns or throws,
    // so closed viewers do not pile up under owner.
    std::unique_ptr<TLog_Eventos> form(new TLog_Eventos(owner));
    form->exec();
}

TLog_Eventos::TLog_Eventos(QWidget *owner)
    : TFormBase(owner)
{
    setWindowTitle(u" Consulta Log de Eventos do Gerenciador"_s);
    resize(939, 541);
    colocaFundo(this);

    auto *titulo = new QLabel(u"Data do Evento (Informe Somente Números: ddmmaa)"_s, this);
    titulo->setObjectName(u"lbl1"_s);
    QFont narrow(u"Arial Narrow"_s);
    narrow.setPixelSize(15);
    narrow.setBold(true);
    titulo->setFont(narrow);
    titulo->move(16, 14);
    titulo->adjustSize();

    auto *data = new vcl::Edit(this);
    data->setObjectName(u"edtData"_s);
    data->setGeometry(16, 38, 110, 24);
    data->setTypingLimit(6);
    data->setNumbersOnly(true);
    bindEnter(data, &TFormBase::ChangeEnter);
    bindExit(data, &TFormBase::Datas);
    bindKeyDown(data, &TFormBase::keydown);
    bindKeyPress(data, &TFormBase::SoNumeros);

    TColorButton *consulta
        = botao(this, "Color_Acesso", u"Consulta"_s, QColor(189, 215, 213), QRect(140, 34, 110, 32));
    // The guard ends a failing lookup here, so that no exception travels through Qt's signal
    // delivery.
    connect(consulta, &QAbstractButton::clicked, this, [this] {
        vcl::deliverGuarded([&] {
            Color_AcessoClick();
            return true;
        });
    });
    TColorButton *fechar
        = botao(this, "ColorButton1", u"Fechar"_s, QColor(247, 197, 166), QRect(813, 495, 110, 32));
    connect(fechar, &QAbstractButton::clicked, this, &TLog_Eventos::ColorButton1Click);

    m_grade = new vcl::StringGrid(this);
    m_grade->setObjectName(u"StringFlash"_s);
    m_grade->setGeometry(7, 78, 925, 406);
    m_grade->setFixedRows(0);
    m_grade->setDefaultRowHeight(30);
    QFont arial(u"Arial"_s);
    arial.setPixelSize(13);
    m_grade->setFont(arial);
    m_grade->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grade->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    bindKeyDown(m_grade, &TFormBase::keydown2);
    m_grade->setEnabled(false);
    m_grade->hide();

    // Comes last because it finds the date box by its object name.
    FormCreate();
}

void TLog_Eventos::FormCreate()
{
    TFormBase::FormCreate(this);
    findChild<vcl::Edit *>(u"edtData"_s)->setText(rtl::DateToStr(rtl::Date()));
}

int TLog_Eventos::ContaReg_Tipo(const QString &wArq, const QString &Chave, int Tamanho, int PosI)
{
    const TFuncGerais::TLinhasLog lidas = TFuncGerais::LinhasDoLog(wArq, Chave, Tamanho, PosI);
    // A count from a broken read is dropped, so Color_AcessoClick reports no events instead of
    // showing part of a day as if it were whole.
    return lidas.completa ? int(lidas.linhas.size()) : 0;
}

void TLog_Eventos::TransfereReg_Tipo(const QString &wArq, const QString &Chave, int Tamanho, int PosI)
{
    const QStringList linhas = TFuncGerais::LinhasDoLog(wArq, Chave, Tamanho, PosI).linhas;
    // Gerenciador may have written more lines of the day since they were counted.
    if (m_grade->rowCount() < linhas.size() + 2)
        m_grade->setRowCount(int(linhas.size()) + 2);
    // Row 0 holds the headings. After the loop row is the first one past the data: with 3 lines it
    // ends at 4, the last of 5 rows.
    int row = 1;
    for (const QString &linha : linhas) {
        const TFuncGerais::TColunasLog colunas = TFuncGerais::ColunasDoLog(linha);
        m_grade->setCell(0, row, colunas.Hora);
        m_grade->setCell(1, row, colunas.Cupom);
        m_grade->setCell(2, row, colunas.Pdv);
        m_grade->setCell(3, row, colunas.Status);
        m_grade->setCell(4, row, colunas.Mensagem);
        ++row;
    }
    // The grid keeps its cells across consultations: the empty last row must
    // not show a line of a longer day consulted before.
    for (int c = 0; c < m_grade->colCount(); ++c)
        m_grade->setCell(c, row, QString());
}

void TLog_Eventos::Color_AcessoClick()
{
    vcl::Edit *data = findChild<vcl::Edit *>(u"edtData"_s);
    if (data->text().isEmpty()) {
        Mensagem(u"Informe a Data, por Gentileza"_s, u" Data, Informação necessária"_s);
        data->setFocus();
        return;
    }
    const QString arquivo = TFuncGerais::ArquivoLog();
    const int encontradas = ContaReg_Tipo(arquivo, data->text(), kTamanhoData, kPosicaoData);
    // Leaves before the grid is touched, for an unknown day and for a failed read alike.
    if (encontradas == 0) {
        Mensagem(u"Não Achei Log de Eventos na Data"_s, u" Data, Log de Eventos Gerenciador"_s);
        data->setFocus();
        return;
    }
    m_grade->setEnabled(true);
    // One row for the headings and one empty row at the end: 3 lines give 5 rows.
    m_grade->setRowCount(encontradas + 2);
    m_grade->setColCount(5);
    m_grade->show();
    m_grade->resize(m_grade->width(), 406);
    m_grade->setColWidths(kLarguras);
    m_grade->setFixedRows(1);
    for (int c = 0; c < kCabecalhos.size(); ++c)
        m_grade->setCell(c, 0, kCabecalhos[c]);
    TransfereReg_Tipo(arquivo, data->text(), kTamanhoData, kPosicaoData);
}

void TLog_Eventos::ColorButton1Click()
{
    close();
}
