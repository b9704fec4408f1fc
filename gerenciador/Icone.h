#pragma once

#include <QWidget>

#include "gerenciador/MotorGerenciador.h"

class QLabel;
class QPlainTextEdit;
class QSystemTrayIcon;
namespace vcl {
class ClickableImage;
}

// Gerenciador's only window: three image buttons over the tray icon. It hides
// into the notification area while the timer works; where the desktop has none
// (an unattended server, the offscreen platform) it works the same minimised.
// Its logic is the motor's; modal forms and the closing question wait for the
// tick under way to end.
class TTela_Gerenciador final : public QWidget
{
    Q_OBJECT

public:
    explicit TTela_Gerenciador(QWidget *parent = nullptr);
    ~TTela_Gerenciador() override;

    TMotorGerenciador &motor() { return m_motor; }

    // The creation handler: runs the motor's start and shows, hides or closes
    // the window by its outcome. True while the program goes on; false once
    // it has ended (a second copy), so that the program block does not run
    // its message loop.
    bool FormCreate();

    void Minimize();
    void TrayIcon1DblClick();
    void imgMinimizarClick();
    void imgConfClick();
    void imgEstatisticasClick();
    void img4Click();

    // Whether the desktop has a notification area to hide in.
    bool temBandeja() const;

    vcl::ClickableImage *imgConf = nullptr;
    vcl::ClickableImage *imgEstatisticas = nullptr;
    vcl::ClickableImage *imgMinimizar = nullptr;
    vcl::ClickableImage *img4 = nullptr;
    QLabel *imgCorvane = nullptr;
    QLabel *lblConfiguracoes = nullptr;
    QLabel *lblEstatisticas = nullptr;
    QLabel *lblMinimizar = nullptr;
    QLabel *lblWeb = nullptr;
    QSystemTrayIcon *TrayIcon1 = nullptr;
    QPlainTextEdit *Memo3 = nullptr;
    QPlainTextEdit *mmo1 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override; // FormClose
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void mostraBalao(int tempo);
    void encerraSemPergunta();
    // Timer off, the form, the timer on again; waits for a tick under way.
    void abreModal(const QString &chave, const std::function<void()> &formulario);

    TMotorGerenciador m_motor;
    bool m_avisouSemBandeja = false;
    bool m_encerrado = false;
};

// The form of the running program (nullptr before and after).
extern TTela_Gerenciador *Tela_Gerenciador;
