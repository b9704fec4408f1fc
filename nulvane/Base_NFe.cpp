/*
 * Base dialog of the NF-e screens: it builds the item and totals fields, moves the focus by
 * keyboard and shows the progress of a transmission in a label. Fields are found by object name.
 * The tax rules live in free functions of nulvane that know no widgets; comItem copies the edits
 * into a TItemNFe, runs a rule on it and writes the result back. Key handling is wired twice: the
 * constructor binds keydown, and the first show runs FormCreate, which puts keydown2 in its place
 * and loads the IPI table that CstIpi needs.
 */
#include "nulvane/Base_NFe.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>

#include "foundation/ColorButton.h"
#include "platform/rtl/Dialogs.h"
#include "platform/vcl/ControlEvents.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/StringGrid.h"

using namespace Qt::StringLiterals;

// FormClose sets this to null while the dialog object still exists, so null means closed and not
// destroyed.
TBaseNFe *BaseNFe = nullptr;

namespace {

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A key that types a character: Windows sends it as a key-down and then as a
// character, so keeping the key-down from the control still types it.
bool typesCharacter(int key, Qt::KeyboardModifiers shift)
{
    if (shift & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    // Qt numbers Latin-1 characters by their own code, from 0x20 to 0xff, while arrows, Enter and
    // function keys start at 0x01000000 and fall outside the range. Backspace lies up there too
    // and has to be named, since Windows also delivers it as a character.
    return key == Qt::Key_Backspace || (key >= Qt::Key_Space && key <= Qt::Key_ydiaeresis);
}

// The fixed picture of the NF-e screens: a folded sheet with ruled lines.
QPixmap figuraNota()
{
    QPixmap p(64, 64);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0, 64, 128), 2));
    g.setBrush(Qt::white);
    g.drawPolygon(QPolygon({ { 12, 4 }, { 42, 4 }, { 54, 16 }, { 54, 60 }, { 12, 60 } }));
    g.drawLine(42, 4, 42, 16);
    g.drawLine(42, 16, 54, 16);
    g.setPen(QPen(QColor(0, 128, 96), 2));
    // Five ruled lines, at y = 24, 31, 38, 45 and 52, inside the sheet that ends at 60.
    for (int y = 24; y <= 52; y += 7)
        g.drawLine(18, y, 48, y);
    return p;
}

} // namespace

TBaseNFe::TBaseNFe(QWidget *parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
{
    setObjectName(u"BaseNFe"_s);
    setWindowTitle(u" Form Base NFe"_s);
    resize(1190, 426);
    QFont tahoma(u"Tahoma"_s);
    tahoma.setPixelSize(11);
    setFont(tahoma);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(189, 223, 223));
    setPalette(pal);

    ACBrNFe1.OnStatusChange = [this] { ACBrNFe1StatusChangeBase(); };
    ACBrNFe1.Configuracoes.Geral.SSLLib = libNone;
    ACBrNFe1.Configuracoes.Geral.SSLCryptLib = cryNone;
    ACBrNFe1.Configuracoes.Geral.SSLHttpLib = httpNone;
    ACBrNFe1.Configuracoes.Geral.SSLXmlSignLib = xsNone;
    ACBrNFe1.Configuracoes.Geral.FormatoAlerta = u"TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."_s;
    ACBrNFe1.Configuracoes.WebServices.UF = u"SP"_s;
    ACBrNFe1.Configuracoes.WebServices.AguardarConsultaRet = 0;
    ACBrNFe1.Configuracoes.WebServices.QuebradeLinha = u"|"_s;
    ACBrNFe1.Configuracoes.RespTec.IdCSRT = 0;

    // The item and totals fields, disabled as designed, six to a row.
    int n = 0;
    // Puts the control in the next free cell and records it in m_camposNota, so the order of the
    // calls is the layout. Cells are 196 by 26 pixels and controls 188 by 21, which leaves gaps of
    // 8 and 5. With n = 7 the control lands in the second column of the second row, at x = 204 and
    // y = 34.
    auto place = [&](QWidget *w) {
        w->setGeometry(8 + (n % 6) * 196, 8 + (n / 6) * 26, 188, 21);
        ++n;
        m_camposNota << w;
    };
    for (const nulvane::TCampoItem &c : nulvane::CamposItem()) {
        auto *e = new vcl::Edit(this);
        // item() and setItem() look the edit up by this name and use the pointer unchecked, so
        // every entry of CamposItem needs an edit that carries its name.
        e->setObjectName(QLatin1String(c.nome));
        e->setTypingLimit(c.limite);
        e->setEnabled(false);
        vcl::setColor(e, kCorEdit);
        place(e);
    }
    for (const char *name :
        { "edt_TotBcIcms", "edt_TotIcms", "edt_TotBcSt", "edt_TotSt", "edt_TotProdutos", "edt_TotFrete",
            "edt_TotSeguro", "edt_TotDesconto", "edt_TotOutras", "edt_TotIpi", "edt_TotNota" }) {
        auto *e = new vcl::Edit(this);
        e->setObjectName(QLatin1String(name));
        e->setTypingLimit(12);
        e->setEnabled(false);
        vcl::setColor(e, kCorEdit);
        place(e);
    }
    auto *pisCofins = new QComboBox(this);
    pisCofins->setObjectName(u"cb_CstPisCof"_s);
    pisCofins->addItems(nulvane::CstPisCofins());
    pisCofins->setCurrentIndex(0);
    place(pisCofins);
    auto *transportadora = new TColorButton(u"Informa Dados da Tranportadora"_s, this);
    transportadora->setObjectName(u"Btc_Transportadora"_s);
    place(transportadora);
    auto *financeiro = new TColorButton(u"Informa Dados Financeiros"_s, this);
    financeiro->setObjectName(u"Btc_Financeiro"_s);
    financeiro->setEnabled(false);
    place(financeiro);

    // Positioned by hand and not through place(), so it takes no grid cell and stays out of
    // m_camposNota.
    edt_Loja = new vcl::Edit(this);
    edt_Loja->setObjectName(u"edt_Loja"_s);
    edt_Loja->setEnabled(false);
    vcl::setColor(edt_Loja, kCorEdit);
    edt_Loja->setGeometry(8, 360, 80, 21);

    img1 = new QLabel(this);
    img1->setObjectName(u"img1"_s);
    img1->setPixmap(figuraNota());
    img1->setEnabled(false);
    img1->setGeometry(1110, 8, 64, 64);

    lbl_MensagemNFe = new QLabel(u"< NFe de Venda de Mercadorias >"_s, this);
    lbl_MensagemNFe->setObjectName(u"lbl_MensagemNFe"_s);
    QFont f13 = font();
    f13.setPixelSize(13);
    lbl_MensagemNFe->setFont(f13);
    lbl_MensagemNFe->setGeometry(8, 390, 600, 20);

    lbl_Certificado = new QLabel(u"Validade Certificado: 01/01/2000"_s, this);
    lbl_Certificado->setObjectName(u"lbl_Certificado"_s);
    lbl_Certificado->setGeometry(620, 390, 300, 20);
    lbl_Certificado->hide();

    // The design binds the old navigation to every edit; FormCreate replaces it.
    for (vcl::Edit *e : findChildren<vcl::Edit *>())
        bindKeyDown(e, &TBaseNFe::keydown);
    // Key-press handlers outlive FormCreate, which binds only enter, exit and key-down again.
    bindKeyPress(edit("edt_Origem"), [this](QObject *s, QChar &k) { edt_OrigemKeyPress(s, k); });
    bindKeyPress(edit("edt_Qtde"), [this](QObject *s, QChar &k) { SoNumerosDecimais5(s, k); });
    bindKeyPress(edit("edt_CustUnit"), [this](QObject *s, QChar &k) { SoNumerosDecimais5(s, k); });
}

TBaseNFe::~TBaseNFe() = default;

// Null when no edit has that name.
vcl::Edit *TBaseNFe::edit(const char *name) const
{
    return findChild<vcl::Edit *>(QLatin1String(name));
}

nulvane::TItemNFe TBaseNFe::item() const
{
    nulvane::TItemNFe it;
    for (const nulvane::TCampoItem &c : nulvane::CamposItem())
        it.*c.campo = edit(c.nome)->text();
    return it;
}

// Runs a rule on a copy of the fields and writes the copy back, also when the rule returns false,
// so a refused value can still change fields. The rule must work on the item it is given: text it
// set directly in one of these edits would be overwritten by setItem.
bool TBaseNFe::comItem(const std::function<bool(nulvane::TItemNFe &)> &rotina)
{
    nulvane::TItemNFe it = item();
    const bool ok = rotina(it);
    setItem(it);
    return ok;
}

void TBaseNFe::setItem(const nulvane::TItemNFe &it)
{
    // Only texts that differ are set, because setText moves the cursor to the end and drops the
    // selection and the undo history even when the text stays the same.
    for (const nulvane::TCampoItem &c : nulvane::CamposItem())
        if (vcl::Edit *e = edit(c.nome); e->text() != it.*c.campo)
            e->setText(it.*c.campo);
}

void TBaseNFe::bindEnter(QWidget *control, void (TBaseNFe::*handler)(QObject *))
{
    vcl::setOnEnter(control, [this, handler](QObject *sender) { (this->*handler)(sender); });
}

void TBaseNFe::bindExit(QWidget *control, void (TBaseNFe::*handler)(QObject *))
{
    vcl::setOnExit(control, [this, handler](QObject *sender) { (this->*handler)(sender); });
}

// A handler sets the key to 0 to keep it from the control. The key is saved first because the
// handler gets it by reference. When keydown2 clears an A, the A is a character and is put back,
// so it is still typed; a cleared Left arrow is none and stays 0, so the cursor does not move.
void TBaseNFe::bindKeyDown(
    QWidget *control, void (TBaseNFe::*handler)(QObject *, int &, Qt::KeyboardModifiers))
{
    vcl::setOnKeyDown(
        control, [this, control, handler](QObject *sender, int &key, Qt::KeyboardModifiers shift) {
            const int pressed = key;
            (this->*handler)(sender, key, shift);
            if (key == 0 && typesCharacter(pressed, shift))
                key = pressed;
            // Enter is a character too: the control's key-press handler sees it
            // after the navigation, as Windows delivers it.
            if (isEnter(pressed)) {
                // The lookup happens at each press, so a key-press handler bound after this call
                // is found too. In edt_Qtde, Enter first moves the focus on and then reaches
                // SoNumerosDecimais5 with edt_Qtde still as the sender. What the handler leaves in
                // the character is dropped.
                if (const auto it = m_keyPress.constFind(control); it != m_keyPress.constEnd()) {
                    QChar enter(13);
                    (*it)(sender, enter);
                }
            }
        });
}

void TBaseNFe::bindKeyPress(QWidget *control, KeyPressHandler handler)
{
    // The map takes its copy before the move below empties the handler; swapping the two lines
    // would store an empty function, which bindKeyDown would then call on Enter.
    m_keyPress.insert(control, handler);
    vcl::setOnKeyPress(control, std::move(handler));
}

void TBaseNFe::showEvent(QShowEvent *event)
{
    // Waiting for the first show lets FormCreate find controls added after this constructor ran.
    // The flag keeps later shows from doing it again.
    if (!m_criado)
        FormCreate(this);
    QDialog::showEvent(event);
}

void TBaseNFe::closeEvent(QCloseEvent *event)
{
    TCloseAction action = TCloseAction::caHide;
    FormClose(this, action);
    QDialog::closeEvent(event);
}

void TBaseNFe::keyPressEvent(QKeyEvent *event)
{
    // The screens close through their buttons or the window's close button,
    // never by Escape.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TBaseNFe::FormCreate(QObject *)
{
    m_criado = true;
    setFixedSize(size());
    // The available geometry leaves out task bars and panels, so the window is centred in the
    // space that is free.
    if (screen())
        move(screen()->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    // Only edits and check boxes are rebound below; combo boxes and buttons keep their own keys.
    const QList<QWidget *> controles = findChildren<QWidget *>();
    for (QWidget *w : controles) {
        auto *e = qobject_cast<vcl::Edit *>(w);
        if (!e && !qobject_cast<QCheckBox *>(w))
            continue;
        bindEnter(w, &TBaseNFe::ChangeEnter);
        // A digits-only edit keeps the exit handler of its design.
        if (!e || !e->numbersOnly())
            bindExit(w, &TBaseNFe::ChangeExit);
        // Disabled fields lose the kCorEdit of the constructor at once. An enabled edit keeps its
        // colour until the focus first enters it, since ChangeEnter and ChangeExit do the
        // colouring from then on.
        if (!w->isEnabled())
            vcl::setColor(w, kCorSaida);
        bindKeyDown(w, &TBaseNFe::keydown2);
    }
    // CstIpi() reads this table, so it needs FormCreate to have run.
    pMatriz_CstIpi = nulvane::MatrizCstIpi();
}

void TBaseNFe::ChangeEnter(QObject *Sender)
{
    // Check boxes are bound to this handler as well; the cast leaves their colour alone.
    if (auto *e = qobject_cast<QLineEdit *>(Sender))
        vcl::setColor(e, kCorEntrada);
}

void TBaseNFe::ChangeExit(QObject *Sender)
{
    if (auto *e = qobject_cast<QLineEdit *>(Sender))
        vcl::setColor(e, kCorSaida);
}

// In force until FormCreate. Enter and Down go forward, Up goes back, Right is swallowed without
// moving, and other keys, Left among them, reach the control unchanged.
void TBaseNFe::keydown(QObject *, int &Key, Qt::KeyboardModifiers)
{
    if (isEnter(Key) || Key == Qt::Key_Down) {
        Key = 0;
        focusNextPrevChild(true);
    } else if (Key == Qt::Key_Up) {
        Key = 0;
        focusNextPrevChild(false);
    } else if (Key == Qt::Key_Right) {
        Key = 0;
    }
}

// Enter and Right go forward, Left goes back. Clearing the key in the first branch also keeps the
// Left test from matching afterwards. Only Up and Down leave here with their value; everything
// else ends as 0, and typed characters survive only because bindKeyDown restores them.
void TBaseNFe::keydown2(QObject *, int &Key, Qt::KeyboardModifiers)
{
    if (isEnter(Key) || Key == Qt::Key_Right) {
        Key = 0;
        focusNextPrevChild(true);
    }
    if (Key == Qt::Key_Left)
        focusNextPrevChild(false);
    if (Key != Qt::Key_Up && Key != Qt::Key_Down)
        Key = 0;
}

void TBaseNFe::Mensagem(const QString &Msg, const QString &Cab)
{
    rtl::dialogs().information(Msg, Cab);
}

bool TBaseNFe::Confirma(const QString &Msg)
{
    return rtl::dialogs().confirm(Msg, rtl::kConfirmCaption);
}

bool TBaseNFe::ChecaLength(const QString &lCampo, const QString &lMensagem)
{
    return nulvane::ChecaLength(lCampo, lMensagem);
}

bool TBaseNFe::Verifica_Origem(const QString &lOrigem)
{
    return comItem([&](nulvane::TItemNFe &it) { return nulvane::Verifica_Origem(lOrigem, it); });
}

bool TBaseNFe::Verifica_CsoSn(const QString &lCst)
{
    return comItem([&](nulvane::TItemNFe &it) { return nulvane::Verifica_CsoSn(lCst, it); });
}

bool TBaseNFe::Verifica_Cst(const QString &lCst)
{
    return comItem([&](nulvane::TItemNFe &it) { return nulvane::Verifica_Cst(lCst, it); });
}

bool TBaseNFe::Verifica_ModBcSt(const QString &lOrigem)
{
    return comItem([&](nulvane::TItemNFe &it) { return nulvane::Verifica_ModBcSt(lOrigem, it); });
}

// The rule sees the text as it stands before this key and decides which character takes its place;
// 3 is the number of decimals. A sender that is no line edit counts as empty.
void TBaseNFe::SoNumerosDecimais3(QObject *Sender, QChar &Key)
{
    const auto *e = qobject_cast<QLineEdit *>(Sender);
    Key = nulvane::SoNumerosDecimais(e ? e->text() : QString(), Key, 3);
}

void TBaseNFe::SoNumerosDecimais5(QObject *Sender, QChar &Key)
{
    // Enter arrives here from bindKeyDown, after the focus has moved on, so the sender and not the
    // focus tells which field was finished. It recalculates for the quantity or the unit cost; for
    // another sender nothing is calculated. The character is cleared in each case and never
    // reaches the decimal filter.
    if (Key == QChar(13)) {
        comItem([&](nulvane::TItemNFe &it) {
            if (Sender == edit("edt_Qtde"))
                nulvane::CalculaUnidades(it);
            else if (Sender == edit("edt_CustUnit"))
                nulvane::CalculaTotalItem(it);
            return true;
        });
        Key = QChar();
        return;
    }
    const auto *e = qobject_cast<QLineEdit *>(Sender);
    Key = nulvane::SoNumerosDecimais(e ? e->text() : QString(), Key, 5);
}

// Filters nothing: other characters pass unchanged, and the origin is checked only when Enter
// completes the field.
void TBaseNFe::edt_OrigemKeyPress(QObject *, QChar &Key)
{
    if (Key == QChar(13))
        Verifica_Origem(edit("edt_Origem")->text());
}

QString TBaseNFe::CstIpi(const QString &lTipo)
{
    return nulvane::CstIpi(pMatriz_CstIpi, lTipo);
}

void TBaseNFe::ZeraSt()
{
    comItem([](nulvane::TItemNFe &it) {
        nulvane::ZeraSt(it);
        return true;
    });
}

void TBaseNFe::ZeraIcms()
{
    comItem([](nulvane::TItemNFe &it) {
        nulvane::ZeraIcms(it);
        return true;
    });
}

void TBaseNFe::LimpaCampos()
{
    comItem([](nulvane::TItemNFe &it) {
        nulvane::LimpaCampos(it);
        return true;
    });
}

void TBaseNFe::CalcDesoneracao()
{
    comItem([](nulvane::TItemNFe &it) {
        nulvane::CalcDesoneracao(it);
        return true;
    });
}

void TBaseNFe::CalcDesoneracao2(rtl::Currency, int I, vcl::StringGrid *Grid_Item)
{
    QStringList linha;
    // The row is read to at least 24 columns so that index 17 exists in the list even when the
    // grid is narrower. Only column 17 goes back to the grid; changes the rule makes to other
    // columns of the list are dropped.
    for (int c = 0; c < qMax(Grid_Item->colCount(), 24); ++c)
        linha << Grid_Item->cell(c, I);
    nulvane::CalcDesoneracao2(edit("edt_Cst")->text(), linha);
    Grid_Item->setCell(17, I, linha.at(17));
}

void TBaseNFe::RespOK()
{
    const TNFeRecepcao &r = ACBrNFe1.WebServices.Enviar;
    QString protocolo;
    // The protocol comes from the first note alone. With no note loaded it stays empty, and the
    // label shows just the approval text.
    if (ACBrNFe1.NotasFiscais.Count() > 0)
        protocolo = ACBrNFe1.NotasFiscais.Items[0].NFe.procNFe.nProt;
    lbl_MensagemNFe->setText(u"Nota Aprovada! "_s + protocolo);
    pStat = QString::number(r.cStat);
    pMotivo = r.xMotivo;
    pRecibo = r.Recibo;
    pProtocolo = protocolo;
}

void TBaseNFe::ExibeStatusBase(const QString &lMensagem)
{
    lbl_MensagemNFe->setText(lMensagem);
    // repaint() draws at once, so the message shows even while the caller keeps the event loop
    // waiting.
    lbl_MensagemNFe->repaint();
}

void TBaseNFe::ACBrNFe1StatusChangeBase()
{
    const QString texto = nulvane::TextoStatus(ACBrNFe1.Status(), true);
    if (!texto.isEmpty())
        ExibeStatusBase(texto);
    // Runs for statuses without a text as well, so the window goes on painting during a
    // transmission. It also delivers waiting clicks and keys, so other handlers of the screen can
    // run inside this call.
    QCoreApplication::processEvents();
}

bool TBaseNFe::ConfiguraDanfe(nulvane::TACBrNFeDANFEFR &danfe)
{
    return nulvane::ConfiguraDanfe(danfe);
}

void TBaseNFe::ApagarSoap()
{
    nulvane::ApagarSoap(Public_PathSalvar, ACBrNFe1.WebServices.Inutilizacao.ID);
}

void TBaseNFe::FormClose(QObject *, TCloseAction &)
{
    BaseNFe = nullptr;
}
