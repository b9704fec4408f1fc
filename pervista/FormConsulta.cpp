/*
 * Lays out the shared frame of the query forms and supplies the steps they run in front of a
 * listing. The constructor builds the widgets from the options and wires the button to the derived
 * form's query. Such a query usually checks the entries, takes the day and terminal, finds and
 * counts a file, prepares the grid and fills it. The helpers tell failures themselves and answer
 * with false, an empty name or 0, so the caller just returns. The terminal field and the grid are
 * optional and stay null when switched off.
 */
#include "pervista/FormConsulta.h"

#include "foundation/ColorButton.h"
#include "foundation/FuncArquivos.h"
#include "pervista/ConsultaDia.h"
#include "posfiles/NomesXml.h"
#include "platform/rtl/FileNames.h"
#include "platform/vcl/ClickableImage.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/StringGrid.h"

#include <QLabel>

#include <algorithm>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace {

const QColor kFundo(190, 216, 215);
const QColor kCampo(203, 228, 254);
const QColor kFundoGrade(211, 244, 250);
const QColor kRotulo(13, 81, 100);
const QColor kConsultaVerde(189, 215, 213);
const QColor kConsultaAzul(168, 226, 255);
const QColor kFechar(247, 197, 166);
const QColor kTextoBotao(73, 118, 114);
const QColor kSobreBotao(252, 251, 194);
const QColor kFonteBotao(146, 188, 184);

constexpr int kMargem = 16;
// Leaves room above the grid for the captions at y 14 and the fields from 34 to 60.
constexpr int kTopoGrade = 76;

QLabel *rotulo(QWidget *pai, const QString &texto, int x, int y)
{
    auto *label = new QLabel(texto, pai);
    QFont fonte(u"Arial"_s);
    fonte.setPixelSize(12);
    fonte.setBold(true);
    label->setFont(fonte);
    QPalette paleta = label->palette();
    paleta.setColor(QPalette::WindowText, kRotulo);
    label->setPalette(paleta);
    label->move(x, y);
    // Gives the label its real size at once; the constructor reads the right edge of the date
    // caption to place the terminal field.
    label->adjustSize();
    return label;
}

TColorButton *botao(QWidget *pai, const char *nome, const QString &caption, const QColor &fundo)
{
    auto *b = new TColorButton(caption, pai);
    b->setObjectName(QLatin1String(nome));
    b->SetBackColor(fundo);
    b->SetForeColor(kTextoBotao);
    b->SetHoverColor(kSobreBotao);
    QPalette paleta = b->palette();
    paleta.setColor(QPalette::ButtonText, kFonteBotao);
    b->setPalette(paleta);
    return b;
}

} // namespace

// For a 612 by 406 grid the window becomes 644 wide (612 + 2 * 16) and 498 high (76 + 406 + 16).
TFormConsulta::TFormConsulta(QWidget *AOwner, const Opcoes &opcoes)
    : TFormBase(AOwner)
{
    setWindowTitle(opcoes.caption);
    const int largura = opcoes.larguraGrade + 2 * kMargem;
    resize(largura, kTopoGrade + opcoes.alturaGrade + kMargem);

    // The picture is made before the other controls so that they stack above it. Without one, the
    // window colour shows because the form fills its own background.
    if (!opcoes.fundo.isEmpty()) {
        auto *fundo = new vcl::ClickableImage(this);
        fundo->setObjectName(u"imgFundo"_s);
        fundo->setGeometry(rect());
        fundo->setPicture(QPixmap(opcoes.fundo), true);
    } else {
        QPalette paleta = palette();
        paleta.setColor(QPalette::Window, kFundo);
        setPalette(paleta);
        setAutoFillBackground(true);
    }

    QLabel *rotuloData = rotulo(this, opcoes.rotuloData, kMargem, 14);
    edtData = campo(u"edtData"_s, 6, QRect(kMargem, 34, 110, 26));
    bindExit(edtData, &TFormBase::Datas);

    // The terminal field starts at x 346, or further right when the date caption is long: one that
    // ends at 400 moves it to 430.
    const int x = std::max(kMargem + 330, rotuloData->geometry().right() + 30);
    if (opcoes.temPDV) {
        rotulo(this, u"Nº PDV"_s, x, 14);
        edtPDV = campo(u"edtPDV"_s, 3, QRect(x, 34, 60, 26));
        bindExit(edtPDV, &TFormBase::RotZer);
        bindKeyDown(edtPDV, &TFormBase::keydown);
    }

    ColorButton1 = botao(this, "ColorButton1", u"Fechar"_s, kFechar);
    ColorButton1->setGeometry(largura - kMargem - 110, 28, 110, 36);
    Color_Acesso
        = botao(this, "Color_Acesso", u"Consulta"_s, opcoes.consultaVerde ? kConsultaVerde : kConsultaAzul);
    Color_Acesso->setGeometry(largura - kMargem - 230, 28, 110, 36);
    // The pure virtual query is reached at click time, when the derived form is complete; a direct
    // call from this constructor would not reach the derived version.
    connect(Color_Acesso, &QPushButton::clicked, this, [this] { Color_AcessoClick(); });
    connect(ColorButton1, &QPushButton::clicked, this, &TFormConsulta::ColorButton1Click);

    if (opcoes.temGrade) {
        StringFlash = new vcl::StringGrid(this);
        StringFlash->setObjectName(u"StringFlash"_s);
        // Hidden and disabled until PreparaGrade runs, so no empty grid shows before the first
        // query.
        StringFlash->setEnabled(false);
        StringFlash->setVisible(false);
        StringFlash->setDefaultRowHeight(30);
        // PreparaGrade fixes the header row later, once the grid has been given its rows.
        StringFlash->setFixedRows(0);
        StringFlash->setFixedCols(opcoes.colunaFixa ? 1 : 0);
        StringFlash->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        StringFlash->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        QFont fonte(u"Arial"_s);
        fonte.setPixelSize(12);
        StringFlash->setFont(fonte);
        QPalette paleta = StringFlash->palette();
        paleta.setColor(QPalette::Base, kFundoGrade);
        StringFlash->setPalette(paleta);
        StringFlash->setGeometry(kMargem, kTopoGrade, opcoes.larguraGrade, opcoes.alturaGrade);
        bindKeyDown(StringFlash, &TFormBase::keydown2);
    }
    // The chain runs date, terminal, query, close, and skips the terminal where there is none. The
    // cast gives both branches of the choice one pointer type.
    setTabOrder(edtData, edtPDV ? static_cast<QWidget *>(edtPDV) : Color_Acesso);
    if (edtPDV)
        setTabOrder(edtPDV, Color_Acesso);
    setTabOrder(Color_Acesso, ColorButton1);
}

// Sets what the date and terminal fields share. The exit handler is left to the caller, because
// the date and the terminal need different ones.
vcl::Edit *TFormConsulta::campo(const QString &nome, int tamanho, const QRect &onde)
{
    auto *edit = new vcl::Edit(this);
    edit->setObjectName(nome);
    edit->setTypingLimit(tamanho);
    edit->setNumbersOnly(true);
    edit->setGeometry(onde);
    vcl::setColor(edit, kCampo);
    bindEnter(edit, &TFormBase::ChangeEnter);
    bindKeyPress(edit, &TFormBase::SoNumeros);
    return edit;
}

void TFormConsulta::ColorButton1Click()
{
    close();
}

// Stops at the first empty entry, so one message shows at a time. A form without a terminal field
// passes on the date alone.
bool TFormConsulta::ConfereEntrada()
{
    if (edtData->text().isEmpty()) {
        Mensagem(u"Informe a Data, por Gentileza"_s, u" Data, Informação necessária"_s);
        edtData->setFocus();
        return false;
    }
    if (edtPDV && edtPDV->text().isEmpty()) {
        Mensagem(u"Informe Nº do PDV, por Gentileza"_s, u" PDV, Informação necessária"_s);
        edtPDV->setFocus();
        return false;
    }
    return true;
}

// Worked out from the field's current text at each call; nothing is stored.
QString TFormConsulta::Dia() const
{
    return Pervista::DiaDaData(edtData->text());
}

QString TFormConsulta::PDV() const
{
    return edtPDV ? edtPDV->text() : QString();
}

// Tests the folder alone; a missing file inside it is left to LocalizaArquivo.
bool TFormConsulta::ConferePastaDia(const QString &dia)
{
    if (rtl::directoryExists(NomeXml::PastaDia(dia)))
        return true;
    Mensagem(u"Não Encontrei Movimento na Data"_s, u"Movimentação da Data"_s);
    edtData->setFocus();
    return false;
}

// The name returned is the one found, which callers must read in place of the one they asked for.
// An empty result has already been told, so they return without a message of their own.
QString TFormConsulta::LocalizaArquivo(const QString &arquivoLog, const QString &naoEncontrado)
{
    const Pervista::ArquivoDoDia achado = Pervista::LocalizaArquivoDia(arquivoLog);
    switch (achado.situacao) {
    case Pervista::ArquivoDoDia::Encontrado:
        return achado.arquivo;
    case Pervista::ArquivoDoDia::Ausente:
        Mensagem(naoEncontrado, u" Localização Arquivo "_s);
        break;
    case Pervista::ArquivoDoDia::CopiaFalhou:
        Mensagem(u"Não Consegui Copiar o Arquivo .Arq do PDV na Data ("_s + achado.erro + u')',
            u" Localização Arquivo "_s);
        break;
    }
    if (edtPDV)
        edtPDV->setFocus();
    return QString();
}

// A 0 means the user has been told and the query should end; any other count goes into sizing the
// grid.
int TFormConsulta::ContaLinhas(const QString &arquivo, const QString &mensagem, const QString &caption)
{
    const int linhas = TFuncGerais::ContaRegistros(arquivo);
    if (linhas == 0) {
        Mensagem(mensagem, caption);
        edtData->setFocus();
    }
    return linhas;
}

void TFormConsulta::PreparaGrade(
    int linhas, int altura, const QList<int> &larguras, const QStringList &cabecalhos)
{
    // Rows a query does not reach (a listing that stops early, a shorter file,
    // a grid grown afterwards) would otherwise show the previous query's
    // records, of another day or terminal, as if they were this one's.
    StringFlash->clearCells();
    StringFlash->setEnabled(true);
    // linhas includes the header: 41 makes room for 40 records. The rows must exist before row 0
    // is fixed further down.
    StringFlash->setRowCount(linhas);
    StringFlash->setColCount(int(larguras.size()));
    StringFlash->setVisible(true);
    // Changes the height alone, so a form that moved its grid in its constructor keeps that place.
    StringFlash->resize(StringFlash->width(), altura);
    StringFlash->setColWidths(larguras);
    StringFlash->setFixedRows(1);
    // Written after the clearing above, which would otherwise wipe the headers.
    for (int c = 0; c < cabecalhos.size(); ++c)
        StringFlash->setCell(c, 0, cabecalhos[c]);
}

// With primeira at 1, the third entry (r = 2) lands in grid row 3, below the header. The row count
// is not touched, so the caller must have made enough rows.
void TFormConsulta::PreencheGrade(const QList<QStringList> &linhas, int primeira)
{
    for (int r = 0; r < linhas.size(); ++r)
        for (int c = 0; c < linhas[r].size(); ++c)
            StringFlash->setCell(c, primeira + r, linhas[r][c]);
}

// Lets derived forms add captions in the same font and colour; the label belongs to the form.
QLabel *TFormConsulta::Rotulo(const QString &texto, int x, int y)
{
    return rotulo(this, texto, x, y);
}
