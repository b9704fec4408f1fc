/*
 * Form that adds payment types to the table FIN.Cnf and deletes them from it. A record is one text
 * line with the code in columns 1 to 3 and the description in the 20 after them, and a final N
 * marks it as deleted. The form moves between a resting state, entry of a new record and choice of
 * a record to delete, and Padrao and Habilita switch the controls accordingly. Saving checks the
 * fields, asks for confirmation, and then creates the table, reuses a deleted record or appends a
 * new one. Closing the form publishes the table, once for each form object.
 */
#include "pervista/CadastroFinalizadoras.h"

#include "foundation/ColorButton.h"
#include "foundation/FuncIdentificadores.h"
#include "pervista/ControlesEditores.h"
#include "pervista/PastaGravacao.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TextFile.h"
#include "platform/vcl/ClickableImage.h"
#include "platform/vcl/Edit.h"
#include "posfiles/ArquivosMestre.h"
#include "posfiles/Finalizadoras.h"
#include "posfiles/RegistrosMestre.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace {

// Serves both as the name joined to the recording folder and as the name given for the copy to the
// reading folder, so both sides deal with the same table.
const QString kTabela = u"FIN.Cnf"_s;
const QString kCaptionCodigo = u"Código da Finalizadora"_s;
const QString kNaoPermitida = u"EXCLUSÃO NÃO PERMITIDA"_s;
const QString kExclusao = u"Exclusão de Registro"_s;

} // namespace

// Builds every control in code and leaves the entry fields disabled; they open only through NOVO.
// Each control is a child of the form, which therefore deletes it.
TCadastro_Finalizadoras::TCadastro_Finalizadoras(QWidget *AOwner)
    : TFormBase(AOwner)
{
    setWindowTitle(u"Cadastro de Modalidades de Pagamento - Finalizadoras"_s);
    resize(692, 379);

    // Created first on purpose: Qt stacks later siblings above earlier ones, so the background
    // stays behind all the other controls.
    img1 = Pervista::Fundo(this, { 692, 379 });

    lblCodigo = Pervista::Rotulo(u"lblCodigo"_s, u"Código da Finalizadora"_s, { 24, 16, 160, 18 }, this);
    edtCodigo = Pervista::Campo(u"edtCodigo"_s, 3, { 24, 36, 80, 24 }, this);
    edtCodigo->setNumbersOnly(true);
    lblDescricao = Pervista::Rotulo(u"lblDescricao"_s, u"Descrição"_s, { 200, 16, 200, 18 }, this);
    edtDescricao = Pervista::Campo(u"edtDescricao"_s, 20, { 200, 36, 220, 24 }, this);
    lblTipoFinalizadora
        = Pervista::Rotulo(u"lblTipoFinalizadora"_s, u"Tipo Finalizadora"_s, { 440, 16, 220, 18 }, this);
    cbTipoFinalizadora = new QComboBox(this);
    cbTipoFinalizadora->setObjectName(u"cbTipoFinalizadora"_s);
    cbTipoFinalizadora->setGeometry(440, 36, 220, 24);
    cbTipoFinalizadora->addItems(Finalizadoras::TiposNFCe());
    // Adding items to an empty combo box selects the first one. Setting the index back to -1
    // leaves no choice made, which is what lets saving notice that a type was not picked.
    cbTipoFinalizadora->setCurrentIndex(-1);
    cbTipoFinalizadora->setEnabled(false);

    chkTroco = new QCheckBox(u"Permite Troco"_s, this);
    chkTroco->setObjectName(u"chkTroco"_s);
    chkTroco->setGeometry(24, 76, 160, 22);
    chkContraVale = new QCheckBox(u"Emite Contra Vale"_s, this);
    chkContraVale->setObjectName(u"chkContraVale"_s);
    chkContraVale->setGeometry(200, 76, 180, 22);
    CodigoBin = Pervista::Rotulo(u"CodigoBin"_s, u"Código BIN"_s, { 440, 70, 160, 18 }, this);
    edtBIN = Pervista::Campo(u"edtBIN"_s, 6, { 440, 90, 120, 24 }, this);
    edtBIN->setNumbersOnly(true);
    for (QWidget *w : std::initializer_list<QWidget *> { edtCodigo, edtDescricao, edtBIN })
        w->setEnabled(false);

    ColorButton3 = Pervista::Botao(u"ColorButton3"_s, u"NOVO"_s, { 24, 140, 120, 28 }, this);
    ColoridoConfSP = Pervista::Botao(u"ColoridoConfSP"_s, u"Gravar Registro"_s, { 154, 140, 150, 28 }, this);
    ColoridoConfSP->setEnabled(false);
    ColorButton2 = Pervista::Botao(u"ColorButton2"_s, u"Seleciona p/Excluir"_s, { 24, 200, 170, 28 }, this);
    cbFinalizadoras = new QComboBox(this);
    cbFinalizadoras->setObjectName(u"cbFinalizadoras"_s);
    cbFinalizadoras->setGeometry(204, 202, 300, 24);
    cbFinalizadoras->setEnabled(false);
    ColorButton1 = Pervista::Botao(u"ColorButton1"_s, u"Excluir Registro"_s, { 514, 200, 150, 28 }, this);
    ColorButton1->setEnabled(false);
    Fechar = Pervista::Botao(u"Fechar"_s, u"Fechar"_s, { 554, 330, 110, 28 }, this);

    connect(ColorButton3, &QPushButton::clicked, this, &TCadastro_Finalizadoras::ColorButton3Click);
    connect(ColoridoConfSP, &QPushButton::clicked, this, &TCadastro_Finalizadoras::ColoridoConfSPClick);
    connect(ColorButton2, &QPushButton::clicked, this, &TCadastro_Finalizadoras::ColorButton2Click);
    connect(ColorButton1, &QPushButton::clicked, this, &TCadastro_Finalizadoras::ColorButton1Click);
    connect(Fechar, &QPushButton::clicked, this, &TCadastro_Finalizadoras::FecharClick);

    FormCreate(this);
    // The exit handlers act on the field's text when the focus leaves it. Saving can't count on
    // that having happened, so ColoridoConfSPClick pads the code again by itself.
    bindExit(edtCodigo, &TFormBase::RotZer);
    bindExit(edtBIN, &TFormBase::RotZer);
    bindKeyPress(edtDescricao, &TFormBase::SoLetrasMaiusculas);
    bindEnter(cbTipoFinalizadora, &TFormBase::ChangeEnter);
    bindExit(cbTipoFinalizadora, &TFormBase::ChangeExit);
    bindKeyDown(cbTipoFinalizadora, &TFormBase::keydown2);
}

// The folder is asked for on every call and joined to the name with nothing between them, so it
// has to end in its own separator.
QString TCadastro_Finalizadoras::arquivo() const
{
    return Pervista::PastaGravacao() + kTabela;
}

// Qt also sends this event when a window is shown again, for example after being minimized. The
// flag lets FormShow run the first time only, or a half-filled record would be wiped on the way
// back.
void TCadastro_Finalizadoras::showEvent(QShowEvent *event)
{
    TFormBase::showEvent(event);
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
}

void TCadastro_Finalizadoras::FormShow()
{
    Padrao();
}

// Without a selected type the next save asks for one again, so the type of the previous record is
// not carried over by accident.
void TCadastro_Finalizadoras::limpaCampos()
{
    edtCodigo->clear();
    edtDescricao->clear();
    cbTipoFinalizadora->setCurrentIndex(-1);
}

// The resting state: entry and deletion are closed, and only NOVO and the selection for deletion
// are open. It is also the way back after a refused or finished operation.
void TCadastro_Finalizadoras::Padrao()
{
    // Disabled first: a field that loses the focus this way runs its exit
    // handler now, and the fields are then left empty.
    for (QWidget *w : std::initializer_list<QWidget *> { edtCodigo, edtDescricao, edtBIN, cbTipoFinalizadora,
             cbFinalizadoras, chkTroco, chkContraVale, ColoridoConfSP, ColorButton1 })
        w->setEnabled(false);
    limpaCampos();
    ColorButton3->setEnabled(true);
    ColorButton2->setEnabled(true);
    if (cbFinalizadoras->isEnabled())
        cbFinalizadoras->setFocus();
    else
        ColorButton3->setFocus();
}

// The entry state. NOVO and the deletion controls are closed, but the button that selects for
// deletion stays open and so offers a way out of an unfinished entry, since its handler returns to
// Padrao.
void TCadastro_Finalizadoras::Habilita()
{
    for (QWidget *w : std::initializer_list<QWidget *> { cbTipoFinalizadora, edtCodigo, edtDescricao, edtBIN,
             chkTroco, chkContraVale, ColoridoConfSP, ColorButton2 })
        w->setEnabled(true);
    ColorButton3->setEnabled(false);
    ColorButton1->setEnabled(false);
    cbFinalizadoras->setEnabled(false);
}

void TCadastro_Finalizadoras::ColorButton3Click()
{
    // Has to come before the focus call, as a disabled field can't take the focus.
    Habilita();
    Pervista::Foca(edtCodigo);
}

// A failed copy is only reported. The record just written to the recording folder stays there, and
// closing the form copies the table again.
void TCadastro_Finalizadoras::copiaParaLeitura()
{
    if (Pervista::EhErro(RegistrosMestre::CopiaParaLeitura(kTabela)))
        Mensagem(u"ATENÇÃO: Erro na Geração de Tabela Finalizadoras p/ Leitura"_s,
            u"CUIDADO: Não consegui mover Arquivo de Finalizadoras"_s);
}

void TCadastro_Finalizadoras::ColoridoConfSPClick()
{
    // The code as leaving its field leaves it, also when the field still has the focus.
    const QString codigo = TFuncGerais::ZeroEsquerda(So_Numeros(edtCodigo->text()), 3);
    // An empty field and one of zeros both end up as 0 here and are refused, so the lowest number
    // that passes is 1.
    if (rtl::StrToIntDef(codigo, 0) <= 0) {
        Mensagem(u"Informe um Código para Finalizadora"_s, kCaptionCodigo);
        Pervista::Foca(edtCodigo);
        return;
    }
    // Comparing text is enough because the code is already padded: "1" and "01" have both become
    // "001" by now.
    if (codigo == u"001"_s || codigo == u"002"_s) {
        Mensagem(
            codigo == u"001"_s ? u"001 é Fixo para Dinheiro"_s : u"002 é Fixo para Cheque"_s, kCaptionCodigo);
        Pervista::Foca(edtCodigo);
        return;
    }
    // Trimmed before counting, so spaces at the ends don't help to reach three: "  AB " counts as
    // 2 and is refused. Characters of any kind count.
    const QString descricao = rtl::Trim(edtDescricao->text());
    if (descricao.size() < 3) {
        Mensagem(u"Informe com pelo Menos 3 Letras"_s, u"Descrição Finalizadora"_s);
        return;
    }
    if (cbTipoFinalizadora->currentIndex() < 0) {
        Mensagem(u"Informe o Tipo de Finalizadora"_s, u"Relação com NFCe"_s);
        cbTipoFinalizadora->setFocus();
        return;
    }
    // Built from the padded code and the trimmed description, before the confirmation. Nothing is
    // written until the user agrees and the folder check passes, and a refusal leaves the fields
    // as typed.
    const QString registro = Finalizadoras::Registro(codigo, descricao, cbTipoFinalizadora->currentText(),
        chkTroco->isChecked(), chkContraVale->isChecked(), edtBIN->text());
    if (!Confirma(u"Confirma Gravação do "_s + cbTipoFinalizadora->currentText())) {
        Pervista::Foca(edtCodigo);
        return;
    }
    if (!Pervista::ChecaPastaGravacao())
        return;

    const QString tabela = arquivo();
    // With no table yet, the file is created in one write, the fixed records first and the new one
    // last. A failure leaves the form in entry, so the user can try again without retyping.
    if (!rtl::fileExists(tabela)) {
        const QString gravado
            = TFuncGerais::GravaArquivoInteiro(tabela, Finalizadoras::RegistrosFixos() << registro);
        if (Pervista::EhErro(gravado)) {
            Mensagem(gravado, QString());
            return;
        }
        Padrao();
        copiaParaLeitura();
        ColorButton3->setEnabled(true);
        ColoridoConfSP->setEnabled(false);
        return;
    }

    // Three cases follow. A record that doesn't end in N is in use and the code is refused; one
    // that does is deleted and may be overwritten; a result that EhErro takes as an error counts
    // as not found and leads to the append.
    const QString achado = TFuncGerais::BuscaSequeSub(codigo, tabela, 3, 1);
    if (!Pervista::EhErro(achado) && !achado.endsWith(u'N')) {
        Mensagem(u"Finalizadora já Cadastrada, Altere o Código "_s, u"Alterar Código Finalizadora"_s);
        Padrao();
        return;
    }
    if (!Pervista::EhErro(achado)) {
        // A deleted payment type of that code gives up its record.
        const int numero = TFuncGerais::BuscaSequeSubI(codigo, tabela, 3, 1);
        if (numero == 0) {
            Mensagem(u"CUIDADO: Operadora não Cadastrada"_s, kExclusao);
            return;
        }
        const QString gravado = RegistrosMestre::Regrava_Item(tabela, registro, numero);
        if (Pervista::EhErro(gravado)) {
            Mensagem(gravado, QString());
            return;
        }
        // Only the fields are emptied. The form stays in entry, ready for another code without
        // pressing NOVO.
        limpaCampos();
        copiaParaLeitura();
        return;
    }
    // Reached only when the search gave no record for the code, so the new one goes to the end of
    // the table. No copy is made on this path; the one made when the form closes takes the record
    // along.
    const QString gravado = TFuncGerais::Grava_Arq_Texto(tabela, registro);
    if (Pervista::EhErro(gravado)) {
        Mensagem(gravado, QString());
        return;
    }
    limpaCampos();
    Padrao();
    if (ColorButton3->isEnabled())
        ColorButton3->setFocus();
    else
        Pervista::Foca(edtCodigo);
}

// Fills the list with the records that can still be deleted. It is read anew on each click, so it
// also shows records saved since the last time.
void TCadastro_Finalizadoras::ColorButton2Click()
{
    cbFinalizadoras->clear();
    if (!Pervista::ChecaPastaGravacao())
        return;
    // A table that cannot be read lists nothing, without a message.
    const rtl::TextReadResult lidas = rtl::readTextLines(arquivo());
    // Empty lines and deleted records are passed over. Each entry is the code, a space and the
    // description, as in "005 CARTAO", and the deletion later takes the code back from the first
    // three characters, so this form must not change on one side only.
    for (const QString &linha : lidas.lines)
        if (!linha.isEmpty() && !linha.endsWith(u'N'))
            cbFinalizadoras->addItem(rtl::Copy(linha, 1, 3) + u' ' + rtl::Copy(linha, 4, 20));
    // Must come before the two lines below: Padrao disables the list and the delete button, and
    // here both have to end up enabled.
    Padrao();
    cbFinalizadoras->setEnabled(true);
    ColorButton1->setEnabled(true);
}

// Deletes by code and not by place in the list, as the list leaves out empty and deleted lines and
// its index doesn't match the position in the table.
void TCadastro_Finalizadoras::ColorButton1Click()
{
    const QString entrada = cbFinalizadoras->currentText();
    if (!Confirma(u"Confirma a Exclusão de "_s + entrada)) {
        Padrao();
        return;
    }
    const QString codigo = rtl::Copy(entrada, 1, 3);
    // Both refusals below return without Padrao, so the list stays open for another choice. With
    // nothing selected the code is empty, passes this test and is stopped by the index test.
    if (codigo == u"001"_s || codigo == u"002"_s) {
        Mensagem(u"CUIDADO: 001 Dinheiro e 002 Cheque não podem ser excluídos"_s, kNaoPermitida);
        return;
    }
    if (cbFinalizadoras->currentIndex() < 0) {
        Mensagem(u"CUIDADO: Selecione uma Finalizadora p/ Exclusão"_s, kNaoPermitida);
        return;
    }
    if (!Pervista::ChecaPastaGravacao())
        return;
    // The position is looked up now and not remembered from the time the list was filled. A result
    // of 0 means that the code is no longer found, and nothing is changed then.
    const int numero = TFuncGerais::BuscaSequeSubI(codigo, arquivo(), 3, 1);
    if (numero == 0) {
        Mensagem(u"CUIDADO: Finalizadora Não Encontrada"_s, kExclusao);
        return;
    }
    const QString cancelado = RegistrosMestre::Cancela_Item(arquivo(), numero);
    if (Pervista::EhErro(cancelado))
        Mensagem(cancelado, QString());
    else
        Mensagem(u"Registro Excluído com Sucesso"_s, kExclusao);
    // Runs after success and failure alike. It closes the list, which still holds the deleted
    // entry, so another deletion has to start with the selection button, which reads the table
    // again.
    Padrao();
}

void TCadastro_Finalizadoras::FecharClick()
{
    close();
}

void TCadastro_Finalizadoras::FormClose()
{
    // Publishing copies the table to Leitura, says so when the copy fails, and
    // then tells the terminals; a copy of its own before it would only show a
    // failure twice.
    RegistrosMestre::Grava_Solicitacao(RegistrosMestre::Cadastro::Finalizadoras);
}

// Publishing hangs here and not on the Fechar button because a Qt dialog passes through done
// however it is ended. The flag is set before FormClose runs, so a second call, even one arriving
// while it is still working, does not publish again.
void TCadastro_Finalizadoras::done(int r)
{
    if (!m_fechado) {
        m_fechado = true;
        FormClose();
    }
    TFormBase::done(r);
}
