/*
 * Builds the invalidation window and carries one request from the typed range to the displayed
 * answer. Btc1Click leads: after confirmation LeIniFile loads m_config and prepares ACBrNFe1, then
 * AnulaNumeracao fills m_resultado, which is copied to the disabled fields. LeIniFile must come
 * first, because it also sets the CNPJ and the save path that the request uses. Events keep
 * running during the request, so m_enviando blocks a second request and the closing of the form
 * until the answer has been acknowledged.
 */
#include "nulvane/frm_NFeInutilizacao.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>

#include "foundation/ColorButton.h"
#include "nulvane/FuncoesGerais.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Edit.h"

using namespace Qt::StringLiterals;

// Does not own the form: main holds it in a unique_ptr and only lends its address here.
TfrmNFeInutilizacao *frmNFeInutilizacao = nullptr;

namespace {

// The label is a child of the form, so Qt deletes it with the form. The same goes for the edits
// and buttons made below.
QLabel *rotulo(
    QWidget *form, const char *name, const QString &text, const QRect &geometry, bool negrito = false)
{
    auto *l = new QLabel(text, form);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    if (negrito) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// With entrada true the field takes digits up to limite. Otherwise it is a disabled, centred field
// for the answer, and limite is ignored.
vcl::Edit *campo(QWidget *form, const char *name, int limite, const QRect &geometry, bool entrada)
{
    auto *e = new vcl::Edit(form);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(geometry);
    vcl::setColor(e, TBaseNFe::kCorEdit);
    if (entrada) {
        e->setTypingLimit(limite);
        e->setNumbersOnly(true);
    } else {
        e->setAlignment(Qt::AlignCenter);
        e->setEnabled(false);
    }
    return e;
}

TColorButton *botao(QWidget *form, const char *name, const QString &caption, const QRect &geometry)
{
    auto *b = new TColorButton(caption, form);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    b->SetBackColor(QColor(184, 226, 215));
    b->SetForeColor(form->palette().color(QPalette::WindowText));
    b->SetHoverColor(QColor(230, 242, 255));
    QFont arial(u"Arial"_s);
    arial.setPixelSize(12);
    b->setFont(arial);
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    b->setPalette(p);
    return b;
}

} // namespace

TfrmNFeInutilizacao::TfrmNFeInutilizacao(QWidget *parent)
    : TBaseNFe(parent)
{
    setObjectName(u"frmNFeInutilizacao"_s);
    setWindowTitle(u" Inutilização de Numeração NFCe, ATENÇÃO: NFCe Somente, Versão: 02.001.02"_s);
    resize(783, 308);
    // The base form brings the fields of a whole invoice, which this window does not use. They are
    // hidden, not deleted, so they still exist for the base's code.
    for (QWidget *w : camposNota())
        w->hide();
    edt_Loja->hide();
    img1->move(703, 8);
    lbl_Certificado->move(20, 284);

    QLabel *titulo
        = rotulo(this, "Label1", u"Inutilização de Numeração de NFCe\n"_s, { 0, 8, 783, 36 }, true);
    titulo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette roxo = titulo->palette();
    roxo.setColor(QPalette::WindowText, QColor(128, 0, 128));
    titulo->setPalette(roxo);
    rotulo(this, "lbl10", u"Loja"_s, { 20, 48, 60, 16 }, true);

    rotulo(this, "lbl5", u"Nº da NOTA Inicial"_s, { 20, 74, 120, 16 });
    edt_Nota = campo(this, "edt_Nota", 9, { 20, 92, 110, 22 }, true);
    rotulo(this, "lbl6", u"Número PDV"_s, { 150, 74, 80, 16 });
    edt_Serie = campo(this, "edt_Serie", 3, { 150, 92, 60, 22 }, true);
    rotulo(this, "lblAno", u"Ano NFCe AAAA"_s, { 230, 74, 90, 16 });
    edt_Ano = campo(this, "edt_Ano", 4, { 230, 92, 70, 22 }, true);
    rotulo(this, "Label4", u"Nº da NOTA Final"_s, { 320, 74, 120, 16 });
    edt_NotaF = campo(this, "edt_NotaF", 9, { 320, 92, 110, 22 }, true);

    rotulo(this, "Label2", u"Protocolo - Status"_s, { 20, 124, 200, 16 });
    edt_Protocolo = campo(this, "edt_Protocolo", 0, { 20, 142, 160, 22 }, false);
    edt_Status = campo(this, "edt_Status", 0, { 190, 142, 60, 22 }, false);
    edt_Data = campo(this, "edt_Data", 0, { 260, 142, 170, 22 }, false);
    rotulo(this, "Label3", u"Mensagem"_s, { 20, 172, 200, 16 });
    edt_Mensagem = campo(this, "edt_Mensagem", 0, { 20, 190, 743, 22 }, false);

    lblStatus = rotulo(this, "lblStatus", u"*"_s, { 0, 220, 783, 26 }, true);
    lblStatus->setAlignment(Qt::AlignCenter);
    QFont f16 = lblStatus->font();
    f16.setPixelSize(16);
    lblStatus->setFont(f16);
    QPalette vermelho = lblStatus->palette();
    vermelho.setColor(QPalette::WindowText, QColor(193, 0, 0));
    lblStatus->setPalette(vermelho);

    lbl_MensagemNFe->setText(u"< Consulta NFe Sefaz >"_s);
    lbl_MensagemNFe->setGeometry(20, 262, 300, 18);

    // The wait indicator runs by itself while it is shown.
    img_Aguarde = new QProgressBar(this);
    img_Aguarde->setObjectName(u"img_Aguarde"_s);
    img_Aguarde->setGeometry(470, 92, 180, 18);
    img_Aguarde->setTextVisible(false);
    img_Aguarde->hide();
    lbl_Aguarde = rotulo(this, "lbl_Aguarde", u"Acesso ao Banco ..."_s, { 470, 74, 180, 16 }, true);
    QPalette escuro = lbl_Aguarde->palette();
    escuro.setColor(QPalette::WindowText, QColor(128, 0, 0));
    lbl_Aguarde->setPalette(escuro);
    lbl_Aguarde->hide();

    Btc1 = botao(this, "Btc1", u"Assina e Envia"_s, { 480, 256, 140, 40 });
    Btc3 = botao(this, "Btc3", u"Retorna"_s, { 630, 256, 140, 40 });
    connect(Btc1, &QPushButton::clicked, this, [this] { Btc1Click(Btc1); });
    connect(Btc3, &QPushButton::clicked, this, [this] { Btc3Click(Btc3); });

    // All eight fields share the handlers, but edt_NotaKeyPress acts only on the four entry fields
    // it lists.
    for (vcl::Edit *e :
        { edt_Nota, edt_Serie, edt_Ano, edt_NotaF, edt_Protocolo, edt_Status, edt_Data, edt_Mensagem }) {
        bindExit(e, &TBaseNFe::ChangeExit);
        bindKeyPress(e, [this](QObject *s, QChar &k) { edt_NotaKeyPress(s, k); });
    }
    setTabOrder(edt_Nota, edt_Serie);
    setTabOrder(edt_Serie, edt_Ano);
    setTabOrder(edt_Ano, edt_NotaF);
    setTabOrder(edt_NotaF, Btc1);
    setTabOrder(Btc1, Btc3);

    // Status changes of the component reach lblStatus through this callback, also while Btc1Click
    // is waiting for the request.
    ACBrNFe1.OnStatusChange = [this] { ACBrNFe1StatusChange(); };
    // Called by hand and last, when the widgets and their connections already exist.
    FormCreate(this);
}

// FormClose may have emptied the pointer already. The comparison also spares a pointer that has
// since been set to another form.
TfrmNFeInutilizacao::~TfrmNFeInutilizacao()
{
    if (frmNFeInutilizacao == this)
        frmNFeInutilizacao = nullptr;
}

// Qt can send a show event more than once in a window's life. The flag keeps FormShow to the
// first, so a year typed by the user is not overwritten. It is set before the call because
// FormShow processes events itself.
void TfrmNFeInutilizacao::showEvent(QShowEvent *event)
{
    TBaseNFe::showEvent(event);
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow(this);
    }
}

void TfrmNFeInutilizacao::closeEvent(QCloseEvent *event)
{
    // The request waits inside its own event loop: closing now would destroy
    // the component under it.
    if (m_enviando) {
        event->ignore();
        return;
    }
    // FormClose receives the action by reference, but the value it leaves is not read here;
    // QDialog::closeEvent runs in either case.
    TCloseAction action = TCloseAction::caHide;
    FormClose(this, action);
    QDialog::closeEvent(event);
}

void TfrmNFeInutilizacao::aguarde(bool visivel)
{
    // A range of 0 to 0 puts QProgressBar into its moving busy state; 0 to 1 ends it.
    img_Aguarde->setRange(0, visivel ? 0 : 1);
    img_Aguarde->setVisible(visivel);
    lbl_Aguarde->setVisible(visivel);
}

void TfrmNFeInutilizacao::FormShow(QObject *)
{
    aguarde(true);
    // The first two characters of Dat_Car are taken as the year within the century: "25" gives
    // 2025. The user can still change the field.
    edt_Ano->setText(u"20"_s + rtl::Copy(nulvane::Dat_Car(rtl::Date()), 1, 2));
    QCoreApplication::processEvents();
    aguarde(false);
}

void TfrmNFeInutilizacao::edt_NotaKeyPress(QObject *Sender, QChar &Key)
{
    // Only Enter completes a field. Key itself is left unchanged.
    if (Key != QChar(13))
        return;
    // The widths equal the typing limits given in the constructor; a change to one needs the same
    // change to the other.
    const struct
    {
        vcl::Edit *edit;
        int largura;
    } campos[] = { { edt_NotaF, 9 }, { edt_Nota, 9 }, { edt_Serie, 3 }, { edt_Ano, 4 } };
    for (const auto &c : campos)
        if (Sender == c.edit)
            c.edit->setText(nulvane::PreencheZeros(c.edit->text(), c.largura));
}

void TfrmNFeInutilizacao::Btc1Click(QObject *)
{
    if (m_enviando || !Confirma(u"Confirma Anular a numeração dessa Nota ?"_s))
        return;
    // Both buttons stay off until the answer has been shown: the request lets
    // the event loop run, and a second request or a close must not start inside it.
    m_enviando = true;
    Btc1->setEnabled(false);
    Btc3->setEnabled(false);
    // Lifts the lock set above. Both ways out below must call it, or the buttons would stay
    // disabled and closeEvent would go on refusing to close.
    const auto fim = [this] {
        aguarde(false);
        Btc1->setEnabled(true);
        Btc3->setEnabled(true);
        m_enviando = false;
    };

    // The previous answer is removed first, so it cannot be taken for the result of this request
    // if the configuration fails.
    for (vcl::Edit *e : { edt_Protocolo, edt_Status, edt_Data, edt_Mensagem })
        e->clear();
    aguarde(true);
    QCoreApplication::processEvents();

    // The configuration is read again at each request, so a changed file counts without a restart.
    // Nothing is sent when it cannot be applied.
    if (!LeIniFile(QString(), QString())) {
        const QString caption = u"Lendo Configurações do Emissor"_s;
        Mensagem(u"Não foi Possível Ler as Configurações de Emissão"_s, caption);
        Mensagem(u"Tente Novamente, por Gentileza"_s, caption);
        fim();
        return;
    }

    // The entry fields stay enabled while events run, so the texts are copied before the request
    // begins.
    const QString inicial = edt_Nota->text();
    const QString final = edt_NotaF->text();
    const QString ano = edt_Ano->text();
    const QString serie = edt_Serie->text();
    m_resultado.pProtocolo.clear();
    // The answer comes back in m_resultado, not through the arguments. The protocol, the UF and
    // the empty CNPJ only fill parameters that AnulaNumeracao ignores.
    AnulaNumeracao(inicial, final, u"Rejeitada pelo Fisco - SEFAZ"_s, m_resultado.pProtocolo, ano,
        m_config.Public_UF_Loja, QString(), serie);

    // Keeps at most 15 characters, the length of a SEFAZ protocol number; a shorter text passes
    // whole.
    m_resultado.pProtocolo = rtl::Copy(m_resultado.pProtocolo, 1, 15);
    edt_Protocolo->setText(m_resultado.pProtocolo);
    edt_Status->setText(m_resultado.pStatus);
    edt_Data->setText(m_resultado.pdhRecbto);
    edt_Mensagem->setText(m_resultado.pMotivo);
    // The message comes before fim, so the form stays locked until the user has acknowledged the
    // answer.
    Mensagem(u"Pressione ENTER p/Encerrar"_s, u"Inutilização"_s);
    fim();
}

void TfrmNFeInutilizacao::Btc3Click(QObject *)
{
    // Goes through closeEvent, so the same guard and FormClose apply as when the window is closed
    // by its frame.
    close();
}

void TfrmNFeInutilizacao::FormClose(QObject *Sender, TCloseAction &Action)
{
    TBaseNFe::FormClose(Sender, Action);
    // The object itself lives on until main returns; only the global pointer is emptied, and the
    // destructor then finds nothing to do.
    frmNFeInutilizacao = nullptr;
}

void TfrmNFeInutilizacao::ExibeStatus(const QString &lMensagem)
{
    lblStatus->setVisible(true);
    lblStatus->setText(lMensagem);
    // repaint draws at once instead of queuing a paint event, so the message appears even if the
    // component then keeps the thread busy.
    lblStatus->repaint();
}

void TfrmNFeInutilizacao::ACBrNFe1StatusChange()
{
    const QString texto = nulvane::TextoStatus(ACBrNFe1.Status(), false);
    // A status without a text leaves the previous message in place.
    if (!texto.isEmpty())
        ExibeStatus(texto);
    // Keeps the window responsive during the request. It also lets clicks and close events in,
    // which is why m_enviando must already be set.
    QCoreApplication::processEvents();
}

// Replaces m_config as a whole and returns the outcome of TransfereDados, so true means that the
// component was set up, not merely that the file was read.
bool TfrmNFeInutilizacao::LeIniFile(const QString &, const QString &)
{
    m_config = nulvane::LeConfiguracao();
    Publico_CNPJ_Loja = m_config.pCNPJ;
    lbl_Certificado->setText(u"Validade Certificado: "_s + m_config.pValidade);
    lbl_Certificado->hide();
    return TransfereDados(
        m_config.pCaminho, m_config.pSEnhaCert, m_config.pSerieCert, m_config.Public_UF_Loja, ACBrNFe1);
}

bool TfrmNFeInutilizacao::TransfereDados(const QString &lpathnfe, const QString &lSenha,
    const QString &lNumSerie, const QString &lUF, TACBrNFe &componente)
{
    const bool ok
        = nulvane::TransfereDados(m_config, lpathnfe, lSenha, lNumSerie, lUF, componente, &ACBrNFeDANFEFR1);
    // Copied even when the setup fails; AnulaNumeracao passes this path on with the request.
    Public_PathSalvar = m_config.p_pathsalvar;
    return ok;
}

void TfrmNFeInutilizacao::AnulaNumeracao(const QString &NumeroInicial, const QString &NumeroFinal,
    const QString &lDescricao, const QString &, const QString &cAno, const QString &, const QString &,
    const QString &pSerie)
{
    // The braces fill the request by position with five strings, so two swapped values would still
    // compile. The order is first number, last number, description, year, series.
    nulvane::AnulaNumeracao(ACBrNFe1, Publico_CNPJ_Loja,
        { NumeroInicial, NumeroFinal, lDescricao, cAno, pSerie }, Public_PathSalvar, m_resultado);
}
