/*
 * Edits the list of terminal numbers kept in "PDV.Cnf". The first showing loads the file into the
 * list box, the include and exclude buttons change only that box, and the save button writes it
 * back and closes the form. Both edit buttons call numero() first, because BuscaItem, IncluiItem
 * and ExcluiItem read the field's text directly and compare or store it as it stands.
 */
#include "pervista/ParametrizaPDV.h"

#include "foundation/ColorButton.h"
#include "pervista/ControlesEditores.h"
#include "pervista/PastaGravacao.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TextFile.h"
#include "platform/vcl/ClickableImage.h"
#include "platform/vcl/Edit.h"
#include "posfiles/ArquivosMestre.h"

#include <QLabel>
#include <QListWidget>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace {

const QString kCaption = u"CADASTRAMENTO PDV"_s;

} // namespace

TParametriza_PDV::TParametriza_PDV(QWidget *AOwner)
    : TFormBase(AOwner)
{
    setWindowTitle(u" Tela de Parametrização de PDVs"_s);
    resize(422, 313);

    img1 = Pervista::Fundo(this, { 422, 313 });

    lblCaixa = Pervista::Rotulo(u"lblCaixa"_s, u"Nº Caixa"_s, { 24, 20, 80, 18 }, this);
    edtPDV = Pervista::Campo(u"edtPDV"_s, 3, { 24, 40, 80, 24 }, this);
    edtPDV->setAlignment(Qt::AlignCenter);
    edtPDV->setNumbersOnly(true);

    Color_Inclui = Pervista::Botao(u"Color_Inclui"_s, u"Inclui Caixa"_s, { 24, 80, 120, 28 }, this);
    ColorButton1 = Pervista::Botao(u"ColorButton1"_s, u"Exclui Caixa"_s, { 24, 116, 120, 28 }, this);
    LstCaixas = new QListWidget(this);
    LstCaixas->setObjectName(u"LstCaixas"_s);
    LstCaixas->setGeometry(170, 20, 120, 220);
    LstCaixas->setSortingEnabled(false);
    // The box is for display only: the user cannot select in it, so the terminal to exclude is the
    // one typed in edtPDV.
    LstCaixas->setEnabled(false);
    Color_Gravar = Pervista::Botao(u"Color_Gravar"_s, u"Grava Arquivo de PDV"_s, { 170, 260, 200, 28 }, this);

    connect(Color_Inclui, &QPushButton::clicked, this, &TParametriza_PDV::Color_IncluiClick);
    connect(ColorButton1, &QPushButton::clicked, this, &TParametriza_PDV::ColorButton1Click);
    connect(Color_Gravar, &QPushButton::clicked, this, &TParametriza_PDV::Color_GravarClick);

    FormCreate(this);
    bindExit(edtPDV, &TFormBase::RotZer);
}

void TParametriza_PDV::showEvent(QShowEvent *event)
{
    TFormBase::showEvent(event);
    // A window can be shown more than once; loading again would replace unsaved changes with the
    // file's contents.
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
}

void TParametriza_PDV::FormShow()
{
    // Cleared before the checks, so a folder that is not there or a missing file leaves an empty
    // list.
    LstCaixas->clear();
    if (!Pervista::ChecaPastaGravacao())
        return;
    const QString lista = Pervista::PastaGravacao() + u"PDV.Cnf"_s;
    if (!rtl::fileExists(lista))
        return;
    // A list that cannot be read loads what was read before the failure.
    LstCaixas->addItems(rtl::readTextLines(lista).lines);
}

QString TParametriza_PDV::numero()
{
    // Runs the field's exit handling by hand, so the text has its three digits even if the field
    // never lost the focus.
    RotZer(edtPDV);
    return edtPDV->text();
}

bool TParametriza_PDV::BuscaItem() const
{
    // The match is on the exact text: a "7" that came from the file is not found by "007".
    return !LstCaixas->findItems(edtPDV->text(), Qt::MatchExactly).isEmpty();
}

void TParametriza_PDV::IncluiItem()
{
    LstCaixas->addItem(edtPDV->text());
}

void TParametriza_PDV::ExcluiItem()
{
    // takeItem hands the item over to the caller, hence the delete. Only the first match goes, and
    // a number that is not in the list changes nothing.
    const QList<QListWidgetItem *> iguais = LstCaixas->findItems(edtPDV->text(), Qt::MatchExactly);
    if (!iguais.isEmpty())
        delete LstCaixas->takeItem(LstCaixas->row(iguais.first()));
}

void TParametriza_PDV::Color_IncluiClick()
{
    if (numero() == u"000"_s) {
        Mensagem(u"Informe o Número do PDV"_s, kCaption);
        Pervista::Foca(edtPDV);
        return;
    }
    if (BuscaItem()) {
        Mensagem(u"PDV já Cadastrado"_s, kCaption);
        Pervista::Foca(edtPDV);
        return;
    }
    IncluiItem();
    Pervista::Foca(edtPDV);
}

void TParametriza_PDV::ColorButton1Click()
{
    // Called for its effect on the field; the returned text is not needed.
    numero();
    ExcluiItem();
    Pervista::Foca(edtPDV);
}

void TParametriza_PDV::Color_GravarClick()
{
    if (!Pervista::ChecaPastaGravacao())
        return;
    if (!Confirma(u"Confirma Gravação"_s)) {
        Pervista::Foca(edtPDV);
        return;
    }
    const QString lista = Pervista::PastaGravacao() + u"PDV.Cnf"_s;
    QStringList linhas;
    for (int i = 0; i < LstCaixas->count(); ++i)
        linhas << rtl::Trim(LstCaixas->item(i)->text());
    // An empty list leaves no list at all. Otherwise the list is replaced
    // whole, so a failed write keeps the old one, and says so instead of
    // closing as if it had been saved.
    QString gravado = u"OK"_s;
    if (!linhas.isEmpty())
        gravado = TFuncGerais::GravaArquivoInteiro(lista, linhas);
    else if (rtl::fileExists(lista) && !rtl::deleteFile(lista))
        gravado = u"ERR.Erro de Acesso."_s + lista;
    // An error keeps the form open with its list intact, so the save can be tried again.
    if (Pervista::EhErro(gravado)) {
        Mensagem(gravado, QString());
        return;
    }
    close();
}
