#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

#include "gerenciador/BancoRetaguarda.h"
#include "gerenciador/Etapas.h"
#include "platform/nfe/TACBrNFe.h"
#include "platform/rtl/Currency.h"

class QEventLoop;
class TPastaArquivos;
namespace win {
class SingleInstance;
}

// Everything the tray form TTela_Gerenciador does that needs no widget: the
// start, the NF-e component and its set-up, the timer cycle and the road of one
// contingency document. The form owns one motor and answers its buttons, tray
// icon and closing with it; tests drive it without the form.
class TMotorGerenciador final : public QObject
{
    Q_OBJECT

public:
    explicit TMotorGerenciador(QObject *parent = nullptr);
    ~TMotorGerenciador() override;

    // The tick's length. A test may shorten it with this environment variable
    // (milliseconds); nothing else changes it.
    static constexpr int kIntervalo = 10800;
    static constexpr const char *kVariavelIntervaloTeste = "GERENCIADOR_INTERVALO_TESTE_MS";

    // ---- the form's components
    QTimer Timer1; // TimerSincronize on every timeout; off until the start turns it on
    TACBrNFe ACBrNFe1;
    TBancoRetaguarda Banco; // the back-office connection and the order-ticket upload

    // ---- the form's fields
    QString pIdChave; // paging key of the product push
    QString pData; // day text of the backend record keys
    std::array<rtl::Currency, 20> vFaixas {}; // sales per hourly band
    QString PublicData; // "yymmdd" of the document being handled
    bool PublicEncerrar = false; // ending without the closing question
    qint32 publicCiclosRelogio = 0; // ticks since the last synchronisation
    qint32 publicQuantosSelectProd = 0; // product pushes in the current windows
    qint32 publicQuantosTransmitidos = 0;
    qint32 publicSeraoTransmitidos = 0;
    qint32 publicAbcTransmitidos = 0;
    QString pURL_API; // the backend's base address
    QString ASupabaseKey; // the backend's API key: never logged
    QString pCnpjVendas;
    QString pDiaSemBackend; // the day of the last "Sem API" line: said once a day
    bool bRetornoCancelamento = false;
    QString pbStatus;
    QString pbMotivo;
    QString pbProtocolo;
    // The cancellation road's refusals already logged: key -> day of the line,
    // so that a refusal repeated on every tick is logged once a day.
    QHash<QString, QString> pRecusasLogadas;

    // ---- start

    enum class TPartida {
        SegundaInstancia, // another copy runs: nothing was read or written; the form closes
        SemCertificado, // no certificate serial: the window stays, the timer off
        EmServico, // the component is set up and the timer runs; the window hides
    };
    // The creation handler's work, in its order: the scrambler's configuration
    // tables, the single-instance lock in the program folder, the configuration
    // object (created once and never freed), the start line of the event log,
    // the database check, the payment-type table, the component and the timer.
    // A configuration or component setting that cannot be applied raises, with
    // the timer left off.
    TPartida FormCreate();

    // Copies the NF-e settings of ClObjetoIni into ACBrNFe1.
    void ConfiguraNFCe();

    // The payment-type table from Leitura + "Fin.Cnf", or the built-in one.
    bool VerificaFinalizadoras();
    QString LeFinalizadora(const QString &lArquivo);

    // The information box (caption Cab) and the Yes/No question, through the dialogs seam.
    void Mensagem(const QString &Msg, const QString &Cab);
    bool Confirma(const QString &Msg);

    // ---- the cycle

    // One tick (the timer's handler). A tick never starts inside another: the
    // network waits and pauses run local event loops in which timers fire. An
    // error that escapes a step ends the tick with an "Err Timer" line in the
    // event log; the timer is on again afterwards in every case except when the
    // program is ending.
    void TimerSincronize();
    bool EmTick() const { return m_emTick; }

    // Runs acao now, or right after the tick when one is under way: a modal form
    // or the closing question never starts inside a tick. A second request of
    // the same chave during one tick replaces the first.
    void AposTick(const QString &chave, const std::function<void()> &acao);

    // The session ends (SIGTERM, SIGINT): Encerrar is emitted at once when no
    // tick runs, else once the document in hand is filed and the tick is over.
    void PedeEncerramento();
    bool EncerramentoPedido() const { return m_encerramento; }

    // The pauses of the cycle (300 ms after each contingency entry, 200 ms before
    // the timer restarts). By default a local event loop that ends early when
    // the program must end; tests put a recorder in its place.
    std::function<void(int milissegundos)> Pausa;

    // ---- the road of one document

    // True when the contingency file exists, opens, gives one line, and is not
    // being written: its size and modification time are the same as at the
    // previous look, or it was last changed some seconds ago. A terminal's copy
    // still growing is left for a later tick.
    bool TentaAbrirArquivo(const QString &wArq);
    static constexpr int kSegundosEstavel = 5;

    // The transmission road of one entry whose name does not contain "CAN".
    TDesfecho TrataDocumento(const TEntradaContingencia &entrada);

    // Moves the document to "Nao_Aprovados" (copy, then delete once the copy is whole).
    void moveParaNaoAprovados(const QString &caminho);

signals:
    // The program must end now, without the closing question (a second
    // instance, a store certificate failure, the end of the session).
    void Encerrar();
    // A tick has finished (after the timer was turned on again).
    void TickTerminado();

private:
    void ciclo();
    void varredura();
    void sincronizacao();
    void pausaPadrao(int milissegundos);

    TDesfecho transmite(TDocumentoContingencia &doc, TPastaArquivos &pasta);

    struct Vista
    {
        qint64 tamanho = -1;
        QDateTime modificado;
    };

    QEventLoop *m_pausa = nullptr; // the pause under way
    bool m_emTick = false;
    bool m_encerramento = false;
    bool m_encerrarAposTick = false;
    QList<std::pair<QString, std::function<void()>>> m_aposTick;
    QHash<QString, Vista> m_vistas; // the recently changed files looked at, as last seen
    std::unique_ptr<win::SingleInstance> m_instancia;
};
