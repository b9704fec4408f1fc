/*
 * Puts the program's window and notification-area icon around the motor it holds, whose timer
 * drives the periodic work. Starting the motor decides which of the two the user first sees, and
 * from then on a double click and the minimise button switch between them. Settings, statistics
 * and the closing question stop the timer while they are open. If one of them is asked for during
 * a tick, it is handed to the motor and tried again afterwards. Each way out passes through the
 * close event, which ends the event loop itself.
 */
#include "gerenciador/Icone.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSystemTrayIcon>

#include <cstdio>

#include "foundation/LogEventos.h"
#include "foundation/ObjetoIni.h"
#include "foundation/ParametrizaNFCe.h"
#include "platform/rtl/Dialogs.h"
#include "platform/vcl/ClickableImage.h"
#include "platform/vcl/WidgetDialogs.h"

using namespace Qt::Literals::StringLiterals;

// Set by main and cleared by the destructor, so the session-end handler, which tests it first,
// finds either a live form or null.
TTela_Gerenciador *Tela_Gerenciador = nullptr;

// The pictures live in a static library: nothing would pull them into the program otherwise.
static void carregaImagens()
{
    // Q_INIT_RESOURCE has to be expanded outside any namespace, which is why this function is
    // static at file level and not in the unnamed namespace below.
    Q_INIT_RESOURCE(imagens);
}

namespace {

const QString kTitulo = u" Gerenciador NFCe Contingências Ver. 01.00.99  Vendas OnLine"_s;

// Here x is the left edge, while rotulo takes a centre. A button is 52 wide, so one at x = 60 has
// its centre at 60 + 26 = 86, the value its label is given. Moving a button means moving both
// numbers.
vcl::ClickableImage *botao(QWidget *parent, const char *nome, const QString &imagem, int x)
{
    auto *b = new vcl::ClickableImage(parent);
    b->setObjectName(QLatin1String(nome));
    b->setPicture(QPixmap(imagem), true);
    b->setGeometry(x, 60, 52, 51);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QLabel *rotulo(QWidget *parent, const char *nome, const QString &texto, int centro, int y)
{
    auto *l = new QLabel(texto, parent);
    l->setObjectName(QLatin1String(nome));
    l->setAlignment(Qt::AlignCenter);
    l->setGeometry(centro - 50, y, 100, 18);
    return l;
}

} // namespace

TTela_Gerenciador::TTela_Gerenciador(QWidget *parent)
    : QWidget(parent,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowCloseButtonHint)
{
    carregaImagens();
    setObjectName(u"Tela_Gerenciador"_s);
    setWindowTitle(kTitulo);
    setFixedSize(427, 230);
    QPalette cor = palette();
    // The number at the end is the same colour packed as blue, green, red: 235 * 65536 + 228 * 256
    // + 199.
    cor.setColor(QPalette::Window, QColor(199, 228, 235)); // 15459527
    setPalette(cor);
    setAutoFillBackground(true);

    imgConf = botao(this, "imgConf", u":/gerenciador/configuracoes.png"_s, 60);
    imgEstatisticas = botao(this, "imgEstatisticas", u":/gerenciador/estatisticas.png"_s, 188);
    imgMinimizar = botao(this, "imgMinimizar", u":/gerenciador/minimizar.png"_s, 316);
    lblConfiguracoes = rotulo(this, "lblConfiguracoes", u"Configurações"_s, 86, 114);
    lblEstatisticas = rotulo(this, "lblEstatisticas", u"Estatísticas"_s, 214, 114);
    lblMinimizar = rotulo(this, "lblMinimizar", u"Minimizar"_s, 342, 114);

    img4 = botao(this, "img4", u":/gerenciador/loja.png"_s, 0);
    img4->setVisible(false);
    imgCorvane = new QLabel(this);
    imgCorvane->setObjectName(u"imgCorvane"_s);
    imgCorvane->setPixmap(QPixmap(u":/gerenciador/loja.png"_s).scaled(32, 32));
    imgCorvane->setGeometry(16, 172, 32, 32);
    lblWeb = new QLabel(u"Com WebService"_s, this);
    lblWeb->setObjectName(u"lblWeb"_s);
    lblWeb->setGeometry(54, 180, 140, 18);

    // Text buffers of the form, never on screen.
    Memo3 = new QPlainTextEdit(this);
    Memo3->setObjectName(u"Memo3"_s);
    Memo3->setVisible(false);
    mmo1 = new QPlainTextEdit(this);
    mmo1->setObjectName(u"mmo1"_s);
    mmo1->setEnabled(false);
    mmo1->setGeometry(404, 208, 17, 17);

    TrayIcon1 = new QSystemTrayIcon(QIcon(u":/gerenciador/loja.png"_s), this);
    TrayIcon1->setObjectName(u"TrayIcon1"_s);
    TrayIcon1->setToolTip(u"Brandel Gerenciador NFCe"_s);
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::DoubleClick)
            TrayIcon1DblClick();
    });

    connect(imgConf, &vcl::ClickableImage::clicked, this, &TTela_Gerenciador::imgConfClick);
    connect(imgEstatisticas, &vcl::ClickableImage::clicked, this, &TTela_Gerenciador::imgEstatisticasClick);
    connect(imgMinimizar, &vcl::ClickableImage::clicked, this, &TTela_Gerenciador::imgMinimizarClick);
    connect(img4, &vcl::ClickableImage::clicked, this, &TTela_Gerenciador::img4Click);
    connect(&m_motor, &TMotorGerenciador::Encerrar, this, &TTela_Gerenciador::encerraSemPergunta);
}

TTela_Gerenciador::~TTela_Gerenciador()
{
    // The test keeps the destruction of another instance from clearing the pointer to the form in
    // use.
    if (Tela_Gerenciador == this)
        Tela_Gerenciador = nullptr;
}

bool TTela_Gerenciador::temBandeja() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

// The result tells main whether to run the event loop. Even a failed start returns true, because
// its window still has to be served until the user closes it.
bool TTela_Gerenciador::FormCreate()
{
    TMotorGerenciador::TPartida partida;
    try {
        partida = m_motor.FormCreate();
    } catch (const std::exception &e) {
        // A setting that cannot be applied ends the start here: the window
        // stays on screen with the timer off.
        m_motor.Timer1.stop();
        rtl::dialogs().information(QString::fromUtf8(e.what()), QApplication::applicationDisplayName());
        show();
        return true;
    }

    switch (partida) {
    case TMotorGerenciador::TPartida::SegundaInstancia: {
        const QString texto = u"Este programa já está sendo executado."_s;
        const QString titulo = u"Brandel Gerenciador"_s;
        // The system's error box on a desktop; through the seam otherwise, so
        // that an unattended copy ends instead of waiting for a click.
        if (dynamic_cast<vcl::WidgetDialogs *>(&rtl::dialogs()))
            QMessageBox::critical(nullptr, titulo, texto);
        else
            rtl::dialogs().information(texto, titulo);
        close();
        // The quit() in closeEvent has no effect before the event loop runs, so it is this false
        // that makes main skip exec() and end.
        return false;
    }
    case TMotorGerenciador::TPartida::SemCertificado:
        show();
        if (temBandeja())
            TrayIcon1->show();
        return true;
    case TMotorGerenciador::TPartida::EmServico:
        hide();
        setWindowState(windowState() | Qt::WindowMinimized);
        if (temBandeja()) {
            TrayIcon1->show();
            mostraBalao(35);
        } else {
            // Without a notification area a hidden window could not be brought back, so it is
            // minimised instead.
            Minimize();
        }
        return true;
    }
    return true;
}

void TTela_Gerenciador::mostraBalao(int tempo)
{
    // The time is a hint in milliseconds, and the desktop may show the balloon for longer.
    TrayIcon1->showMessage(u"'Brandel'"_s, u"'Gerenciador NFCe'"_s, QSystemTrayIcon::Information, tempo);
}

void TTela_Gerenciador::Minimize()
{
    m_motor.Timer1.start();
    if (temBandeja()) {
        hide();
        setWindowState(windowState() | Qt::WindowMinimized);
        TrayIcon1->show();
        mostraBalao(25);
        return;
    }
    showMinimized();
    // The notice goes out once per run, however often the window is minimised.
    if (!m_avisouSemBandeja) {
        m_avisouSemBandeja = true;
        std::fprintf(stderr,
            "Gerenciador: esta sessão não tem área de notificação; "
            "o programa trabalha com a janela minimizada.\n");
        std::fflush(stderr);
    }
}

void TTela_Gerenciador::TrayIcon1DblClick()
{
    // Window and icon take turns: the icon goes as the window returns, and Minimize shows it
    // again.
    TrayIcon1->hide();
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    showNormal();
    raise();
    activateWindow();
}

void TTela_Gerenciador::mouseDoubleClickEvent(QMouseEvent *event)
{
    TrayIcon1DblClick();
    event->accept();
}

void TTela_Gerenciador::imgMinimizarClick()
{
    if (!m_motor.Timer1.isActive())
        m_motor.Timer1.start();
    Minimize();
}

void TTela_Gerenciador::abreModal(const QString &chave, const std::function<void()> &formulario)
{
    // The retry captures copies of the key and the function because it runs after this call has
    // returned. It enters through abreModal again, so the tick test is repeated.
    if (m_motor.EmTick()) {
        m_motor.AposTick(chave, [this, chave, formulario] { abreModal(chave, formulario); });
        return;
    }
    m_motor.Timer1.stop();
    formulario();
    // A shutdown requested while the form was open leaves the timer stopped, so no new cycle
    // begins on the way out.
    if (!m_motor.Timer1.isActive() && !m_motor.EncerramentoPedido())
        m_motor.Timer1.start();
}

void TTela_Gerenciador::imgConfClick()
{
    abreModal(u"imgConf"_s, [this] {
        TParametriza_NFCe::Abre(TFuncGerais::Programa::Gerenciador, this);
        // The database settings changed on the form count at once; the NF-e
        // component's take effect at the next start.
        m_motor.Banco.ParametrizaServidor();
    });
}

void TTela_Gerenciador::imgEstatisticasClick()
{
    abreModal(u"imgEstatisticas"_s, [this] { TLog_Eventos::Abre(this); });
}

void TTela_Gerenciador::img4Click()
{
    close();
}

void TTela_Gerenciador::encerraSemPergunta()
{
    // Set before close() so that closeEvent skips its question. If a tick defers the close, the
    // flag is still set when it is repeated.
    m_motor.PublicEncerrar = true;
    close();
}

void TTela_Gerenciador::closeEvent(QCloseEvent *event)
{
    // Quitting may close the windows again. Once a close has been accepted, later ones pass
    // without repeating the question or the shutdown steps.
    if (m_encerrado) {
        event->accept();
        return;
    }
    // The question never opens inside a tick; the close is asked again after it.
    if (m_motor.EmTick()) {
        event->ignore();
        m_motor.AposTick(u"close"_s, [this] { close(); });
        return;
    }
    // Stopped before the question opens, so no tick starts beneath it. A refusal starts it again
    // and keeps the window.
    m_motor.Timer1.stop();
    if (!m_motor.PublicEncerrar) {
        m_motor.Mensagem(u"As notas em Contingência não Serão Transmitidas"_s, u"Saída do Sistema"_s);
        const bool sim = m_motor.Confirma(u"Deseja Realmente Encerrar o Programa, mesmo assim ?"_s);
        // The session may have ended while the question was open.
        if (!sim && !m_motor.PublicEncerrar) {
            m_motor.Timer1.start();
            event->ignore();
            return;
        }
    }
    m_encerrado = true;
    // Code that tests this pointer now takes its path without settings; ParametrizaBackend, for
    // one, returns at once.
    ClObjetoIni = nullptr; // dropped, not freed
    TrayIcon1->hide();
    event->accept();
    // Needed because main turned off quitting on the last closed window: accepting the event alone
    // would leave exec() running.
    QCoreApplication::quit();
}
