/*
 * Edits the authorisation levels of the terminal's functions, with the grid's cells as the working
 * copy. Creation counts the lines of the table, fills one row per function, and leaves the form
 * without a grid when there are none. Selecting a cell of the second column lays the list over it,
 * and a choice in the list, or leaving it, writes the text back into the cell. Nothing reaches the
 * disk until "Gravar", which turns the cells back into records, writes and copies the table, and
 * then sends the requests.
 */
#include "pervista/TelaParametros.h"

#include "foundation/ColorButton.h"
#include "foundation/FuncArquivos.h"
#include "pervista/ControlesEditores.h"
#include "pervista/PastaGravacao.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/ClickableImage.h"
#include "platform/vcl/ControlEvents.h"
#include "platform/vcl/StringGrid.h"
#include "posfiles/ArquivosMestre.h"
#include "posfiles/Permissoes.h"
#include "posfiles/RegistrosMestre.h"

#include <QComboBox>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace {

// The bare name, because it serves twice: joined to the write folder for reading and writing, and
// alone for the copy to Leitura.
const QString kTabela = u"Conf_PDV.Cnf"_s;

} // namespace

TTela_Parametros::TTela_Parametros(QWidget *AOwner)
    : TFormBase(AOwner)
{
    setWindowTitle(u" Define Nível de Autorização por Função no PDV"_s);
    resize(640, 439);
    setCentredOnScreen(false);

    // Created before the other controls, since Qt stacks later children above earlier ones and the
    // background must stay beneath them.
    img1 = Pervista::Fundo(this, { 640, 439 });

    StringGrid = new vcl::StringGrid(this);
    StringGrid->setObjectName(u"StringGrid"_s);
    StringGrid->setGeometry(12, 12, 616, 370);
    StringGrid->setFixedCols(0);
    StringGrid->setDefaultRowHeight(30);
    StringGrid->setPainting(vcl::StringGrid::Painting::Totals);
    StringGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont arial(u"Arial"_s);
    arial.setPixelSize(13);
    StringGrid->setFont(arial);
    StringGrid->setVisible(false);
    StringGrid->setEnabled(false);

    cbbFuncao = new QComboBox(this);
    cbbFuncao->setObjectName(u"cbbFuncao"_s);
    // The items keep the order of TextosNiveis, which JogaComboGrade searches too, so the index it
    // returns can select an item directly.
    cbbFuncao->addItems(Permissoes::TextosNiveis());
    cbbFuncao->resize(230, cbbFuncao->sizeHint().height());
    cbbFuncao->setVisible(false);
    cbbFuncao->setEnabled(false);

    ColoridoConfSP = Pervista::Botao(u"ColoridoConfSP"_s, u"Gravar"_s, { 388, 396, 110, 28 }, this);
    Fechar = Pervista::Botao(u"Fechar"_s, u"Fechar"_s, { 518, 396, 110, 28 }, this);

    connect(StringGrid, &vcl::StringGrid::cellSelected, this, &TTela_Parametros::StringGridSelectCell);
    // Only a choice of the user changes a level, never a selection made by the program.
    connect(cbbFuncao, &QComboBox::activated, this, &TTela_Parametros::cbbFuncaoChange);
    vcl::setOnEnter(cbbFuncao, [this](QObject *) { cbbFuncaoEnter(); });
    vcl::setOnExit(cbbFuncao, [this](QObject *) { cbbFuncaoExit(); });
    connect(ColoridoConfSP, &QPushButton::clicked, this, &TTela_Parametros::ColoridoConfSPClick);
    connect(Fechar, &QPushButton::clicked, this, &TTela_Parametros::FecharClick);

    // Comes last because it fills the grid and measures the list, which must both exist by then.
    FormCreate(this);
}

QString TTela_Parametros::arquivo() const
{
    // Plain joining: the folder's text has to end with its own separator.
    return Pervista::PastaGravacao() + kTabela;
}

void TTela_Parametros::FormCreate(QObject *Sender)
{
    TFormBase::FormCreate(Sender);
    // Without a write folder the path would be the bare file name, looked up in the working
    // directory, so the count is zero without trying.
    nRegistros = Pervista::PastaGravacao().isEmpty() ? 0 : TFuncGerais::ContaRegistros(arquivo());
    if (nRegistros == 0) {
        Mensagem(arquivo(), u"Arquivo de Acesso Vazio"_s);
        return;
    }
    StringGrid->setEnabled(true);
    // One row more for the titles: 12 functions need 13 rows, and function i of the list goes to
    // row i + 1.
    StringGrid->setRowCount(nRegistros + 1);
    DefineStringGrid();
    StringGrid->setDefaultRowHeight(cbbFuncao->height());
    cbbFuncao->setVisible(false);
}

void TTela_Parametros::DefineStringGrid()
{
    StringGrid->setEnabled(true);
    StringGrid->setColCount(2);
    StringGrid->setVisible(true);
    StringGrid->setRow(1);
    StringGrid->setColWidths({ 360, 230 });
    StringGrid->setFixedRows(1);
    StringGrid->setCell(0, 0, u" Função"_s);
    StringGrid->setCell(1, 0, u" Autorização"_s);
    JogaGrade();
}

void TTela_Parametros::JogaGrade()
{
    // A read that fails ends the filling without a message; what was read stays.
    QList<Permissoes::Permissao> permissoes;
    Permissoes::LePermissoes(arquivo(), permissoes);
    // The smaller of the two counts keeps the loop inside both the list and the grid: 10 lines
    // counted and 7 read fill rows 1 to 7.
    m_lidos = int(qMin<qsizetype>(permissoes.size(), nRegistros));
    for (int i = 0; i < m_lidos; ++i) {
        StringGrid->setCell(0, i + 1, permissoes.at(i).nome);
        StringGrid->setCell(1, i + 1, Permissoes::TextoNivel(permissoes.at(i).nivel));
    }
}

int TTela_Parametros::JogaComboGrade(const QString &letra)
{
    const QStringList textos = Permissoes::TextosNiveis();
    for (int i = 0; i < textos.size(); ++i)
        if (!letra.isEmpty() && textos.at(i).startsWith(letra.left(1)))
            return i;
    return -1;
}

void TTela_Parametros::StringGridSelectCell(int ACol, int ARow)
{
    if (ACol != 1 || ARow < 1)
        return;
    const QRect celula = StringGrid->cellRect(ACol, ARow);
    // The list is a child of the form, not of the grid, so the grid's own position is added: with
    // the grid at x 12, a cell starting at 360 puts the list at 378.
    cbbFuncao->setGeometry(StringGrid->x() + celula.left() + 6, StringGrid->y() + celula.top() + 5,
        celula.width() + 1, celula.height() + 1);
    cbbFuncao->setVisible(true);
    cbbFuncao->setEnabled(true);
    cbbFuncao->raise();
    // Focus comes after showing and enabling, as Qt gives none to a hidden or disabled control;
    // receiving it runs cbbFuncaoEnter, which selects the cell's present level.
    cbbFuncao->setFocus();
}

void TTela_Parametros::cbbFuncaoEnter()
{
    // A level the list does not know stays as it is until the user chooses one.
    cbbFuncao->setCurrentIndex(JogaComboGrade(StringGrid->cell(1, StringGrid->row())));
}

void TTela_Parametros::escolheNivel()
{
    // Index -1 means that nothing was chosen, and the cell keeps its text.
    if (cbbFuncao->currentIndex() >= 0)
        StringGrid->setCell(1, StringGrid->row(), cbbFuncao->currentText());
    cbbFuncao->setVisible(false);
    StringGrid->setFocus();
}

void TTela_Parametros::cbbFuncaoChange()
{
    escolheNivel();
}

void TTela_Parametros::cbbFuncaoExit()
{
    escolheNivel();
}

void TTela_Parametros::ColoridoConfSPClick()
{
    if (nRegistros == 0) {
        TFuncGerais::MensagemNova(u"Não Existe Nenhuma Função Habilitada"_s, u"Sem Rotinas Cadastradas"_s);
        close();
        return;
    }
    if (!TFuncGerais::ConfirmaNovo(u"Deseja Gravar e Exportar esse Arquivo ?"_s))
        return;

    QList<Permissoes::Permissao> permissoes;
    // Row 0 holds the titles, so the records start at row 1. Each level goes back from its
    // displayed text to the digit that the table stores.
    for (int linha = 1; linha <= m_lidos; ++linha)
        permissoes.append(
            { StringGrid->cell(0, linha), Permissoes::DigitoNivel(StringGrid->cell(1, linha)) });
    // The table is replaced whole, so a failed write keeps the old one; a
    // failure to write or to copy it is told, and the terminals are not told
    // of a change they would not find.
    QString resultado = Permissoes::GravaPermissoes(arquivo(), permissoes);
    if (!Pervista::EhErro(resultado))
        resultado = RegistrosMestre::CopiaParaLeitura(kTabela);
    if (Pervista::EhErro(resultado)) {
        // The form stays open after a failure, with the chosen levels still in the grid.
        Mensagem(resultado, QString());
        return;
    }
    RegistrosMestre::Grava_Solicitacao(RegistrosMestre::Cadastro::Permissoes);
    TFuncGerais::MensagemNova(u"Arquivo de Permissões foi Gerado"_s, u"Gravação de Arquivos"_s);
    close();
}

void TTela_Parametros::FecharClick()
{
    close();
}
