/*
 * Sends the contingency documents on a timer, from start-up to shutdown. The start takes the
 * single-instance lock, reads the settings and sets up the NF-e component before the timer goes
 * on. A tick uploads the order tickets, sweeps the contingency folder and, once the cycle counter
 * passes one, sends sales and products to the backend. Pauses run local event loops, so other
 * events arrive in mid-tick: m_emTick keeps ticks from nesting, and m_encerramento is tested
 * between steps so that the program ends after the tick.
 */
#include "gerenciador/MotorGerenciador.h"

#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include "foundation/ComponenteNFe.h"
#include "foundation/FuncConfiguracao.h"
#include "foundation/FuncIdentificadores.h"
#include "foundation/FuncLog.h"
#include "foundation/ObjetoIni.h"
#include "foundation/TabelasEmbaralhador.h"
#include "platform/nfe/NFeException.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Dialogs.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "platform/win/SingleInstance.h"
#include "posfiles/Finalizadoras.h"
#include "posfiles/NomesXml.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kNomeInstancia = u"Brandel Gerenciador"_s;

int intervaloDoTick()
{
    bool ok = false;
    // A variable that is missing, not a whole number, zero or negative leaves kIntervalo in force;
    // "50" gives a tick of 50 ms.
    const int teste = qEnvironmentVariableIntValue(TMotorGerenciador::kVariavelIntervaloTeste, &ok);
    return ok && teste > 0 ? teste : TMotorGerenciador::kIntervalo;
}

// A numeric setting: its digits only ("0" when there are none), as a whole number.
int numero(const QString &valor)
{
    return rtl::StrToInt(TFuncGerais::So_NumerosT(valor));
}

} // namespace

TMotorGerenciador::TMotorGerenciador(QObject *parent)
    : QObject(parent)
{
    Timer1.setInterval(intervaloDoTick());
    connect(&Timer1, &QTimer::timeout, this, &TMotorGerenciador::TimerSincronize);
    Pausa = [this](int ms) { pausaPadrao(ms); };

    // The component's design values, in force until ConfiguraNFCe runs.
    TConfiguracoes &c = ACBrNFe1.Configuracoes;
    c.Geral.SSLLib = libNone;
    c.Geral.SSLCryptLib = cryNone;
    c.Geral.SSLHttpLib = httpNone;
    c.Geral.SSLXmlSignLib = xsNone;
    c.Geral.FormaEmissao = teContingencia;
    c.Geral.FormatoAlerta = u"TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."_s;
    c.Geral.VersaoDF = ve200;
    c.Geral.AtualizarXMLCancelado = true;
    c.Geral.VersaoQRCode = veqr000;
    c.WebServices.UF = u"SP"_s;
    c.WebServices.AguardarConsultaRet = 18000;
    c.WebServices.IntervaloTentativas = 3600;
    c.WebServices.AjustaAguardaConsultaRet = true;
    c.WebServices.TimeOut = 20000;
    c.WebServices.QuebradeLinha = u"|"_s;
    c.RespTec.IdCSRT = 0;
}

TMotorGerenciador::~TMotorGerenciador() = default;

// ---------------------------------------------------------------- start

TMotorGerenciador::TPartida TMotorGerenciador::FormCreate()
{
    publicQuantosSelectProd = 0;
    publicQuantosTransmitidos = 0;
    publicSeraoTransmitidos = 0;
    // Before the first read: the reader unscrambles the database password with these.
    TFuncGerais::AtribuiTabelasConfiguracao();
    PublicEncerrar = false;

    // Held by a member because the lock must outlast this method: a local object would be
    // destroyed on return, with the program still running.
    m_instancia = std::make_unique<win::SingleInstance>(rtl::programFolder(), kNomeInstancia);
    switch (m_instancia->acquire()) {
    case win::SingleInstance::Result::HeldElsewhere:
        Timer1.stop();
        PublicEncerrar = true;
        return TPartida::SegundaInstancia;
    case win::SingleInstance::Result::Failed:
        // Windows always gives a program its mutex; a program folder that
        // cannot hold the lock must not keep the store's documents unsent.
        std::fprintf(stderr, "Gerenciador: %s; sem proteção contra uma segunda cópia\n",
            qUtf8Printable(m_instancia->errorText()));
        break;
    case win::SingleInstance::Result::Acquired:
        break;
    }

    // From zero, the first tick only sweeps; the second brings the counter to 2 and is the first
    // that may synchronise.
    publicCiclosRelogio = 0;
    ClObjetoIni = new TObjetoIni; // lives for the whole run, never freed
    TFuncGerais::LeIniFile(u"TODOS"_s, u"INI"_s, TFuncGerais::Programa::Gerenciador);
    Etapa::ParametrizaBackend(*this);

    TFuncGerais::GravaTag(u"Início Ge"_s, u"Data/Hora "_s + rtl::DateTimeToStr(rtl::Now()));
    Banco.Parametriza();
    Banco.ParametrizaServidor();
    VerificaFinalizadoras();

    if (ClObjetoIni->xNumSerieCert.isEmpty()) {
        Timer1.stop();
        Mensagem(u"Configure os Parâmetros do Cliente"_s, u"Parametrização NFCe"_s);
        return TPartida::SemCertificado;
    }
    TFuncGerais::LeIniFile(u"TODOS"_s, u"INI"_s, TFuncGerais::Programa::Gerenciador);
    ConfiguraNFCe();
    Timer1.start();
    return TPartida::EmServico;
}

void TMotorGerenciador::ConfiguraNFCe()
{
    // A numeric setting counts by its digits alone ("20.000" is 20000 ms).
    TFuncGerais::AplicaConfiguracaoNFe(*ClObjetoIni, ACBrNFe1, numero);
    // SEFAZ takes only layout 4.00 and QR code version 2, whatever is configured.
    ACBrNFe1.Configuracoes.Geral.VersaoDF = ve400;
    ACBrNFe1.Configuracoes.Geral.VersaoQRCode = veqr200;
}

bool TMotorGerenciador::VerificaFinalizadoras()
{
    return Finalizadoras::VerificaFinalizadoras();
}

QString TMotorGerenciador::LeFinalizadora(const QString &lArquivo)
{
    return Finalizadoras::LeFinalizadora(lArquivo);
}

void TMotorGerenciador::Mensagem(const QString &Msg, const QString &Cab)
{
    rtl::dialogs().information(Msg, Cab);
}

bool TMotorGerenciador::Confirma(const QString &Msg)
{
    return rtl::dialogs().confirm(Msg, rtl::kConfirmCaption);
}

// ---------------------------------------------------------------- the cycle

void TMotorGerenciador::TimerSincronize()
{
    // A timeout that arrives through a pause's event loop is dropped, not queued: the tick under
    // way restarts the timer itself.
    if (m_emTick)
        return;
    m_emTick = true;
    Timer1.stop();
    // An exception that left this slot would skip the lines below, with the timer off and m_emTick
    // set, and every later tick would be dropped.
    try {
        ciclo();
    } catch (const EACBrNFeException &e) {
        TFuncGerais::GravaTag(u"Err Timer"_s, u"Erro no ciclo: "_s + e.message());
    } catch (const std::exception &e) {
        TFuncGerais::GravaTag(u"Err Timer"_s, u"Erro no ciclo: "_s + QString::fromUtf8(e.what()));
    } catch (...) {
        TFuncGerais::GravaTag(u"Err Timer"_s, u"Erro no ciclo"_s);
    }
    if (!m_encerramento) {
        // Whatever turned the timer on meanwhile, the full interval starts again from here.
        Timer1.stop();
        Pausa(200);
        // PedeEncerramento may have cut the pause short, so the flag is tested again.
        if (!m_encerramento)
            Timer1.start();
    }
    m_emTick = false;
    if (m_encerramento) {
        m_aposTick.clear();
        emit Encerrar();
        return;
    }
    // The list is emptied before the actions run. An action that opens a form runs an event loop,
    // where a new tick could queue more actions; appending to the list being walked would
    // invalidate this loop.
    const auto pendentes = std::exchange(m_aposTick, {});
    for (const auto &[chave, acao] : pendentes)
        acao();
    emit TickTerminado();
}

void TMotorGerenciador::AposTick(const QString &chave, const std::function<void()> &acao)
{
    if (!m_emTick) {
        acao();
        return;
    }
    for (auto &pendente : m_aposTick)
        if (pendente.first == chave) {
            // The entry keeps its place in the queue: two requests of one chave run once, at the
            // first one's turn, with the later action.
            pendente.second = acao;
            return;
        }
    m_aposTick.append({ chave, acao });
}

void TMotorGerenciador::PedeEncerramento()
{
    // Set before the pause is quit, so that the resumed tick finds it at its next test. Inside a
    // tick nothing is emitted here, since TimerSincronize does so at its end. The flag is not set
    // back afterwards.
    m_encerramento = true;
    PublicEncerrar = true;
    Timer1.stop();
    if (m_pausa)
        m_pausa->quit();
    if (!m_emTick)
        emit Encerrar();
}

void TMotorGerenciador::pausaPadrao(int milissegundos)
{
    if (m_encerramento)
        return;
    QEventLoop loop;
    QTimer fim;
    fim.setSingleShot(true);
    connect(&fim, &QTimer::timeout, &loop, &QEventLoop::quit);
    fim.start(milissegundos);
    m_pausa = &loop;
    loop.exec();
    // The loop lives in this stack frame; a pointer left behind would make a later
    // PedeEncerramento call quit on a destroyed object.
    m_pausa = nullptr;
}

void TMotorGerenciador::ciclo()
{
    // Counted before the early returns, so a tick that finds no folder also brings the
    // synchronisation nearer.
    ++publicCiclosRelogio;
    const TObjetoIni *o = ClObjetoIni;
    if (!o)
        return;
    if (!rtl::Trim(o->Leitura).isEmpty()) {
        const QString comandas = rtl::withSeparator(o->Leitura) + u"comandaprod.txt"_s;
        if (rtl::fileExists(comandas))
            Banco.GravaComandas(comandas);
    }
    if (rtl::Trim(o->Gravacao).isEmpty() || !rtl::directoryExists(o->Gravacao))
        return;
    varredura();
    if (m_encerramento)
        return;
    if (publicCiclosRelogio > 1)
        sincronizacao();
}

void TMotorGerenciador::varredura()
{
    const QString pasta = rtl::resolvePath(NomeXml::PastaContingencia(ClObjetoIni->Gravacao));
    // Every entry counts, "." and ".." too: the limit is on entries met, not on documents.
    QDirIterator it(pasta, QDir::AllEntries | QDir::Hidden | QDir::System);
    int contador = 0;
    while (!m_encerramento && it.hasNext()) {
        it.next();
        const QString nome = it.fileName();
        TDesfecho desfecho = TDesfecho::Segue;
        // Names of up to eight characters, "." and ".." among them, and files that
        // TentaAbrirArquivo refuses are passed over, yet still reach the counter and the pause
        // below.
        if (nome.size() > 8 && TentaAbrirArquivo(it.filePath())) {
            const TEntradaContingencia entrada { it.filePath(), nome, QFileInfo(it.filePath()).size() };
            desfecho = NomeXml::Cancelamento(nome) ? Etapa::TrataCancelamento(*this, entrada)
                                                   : TrataDocumento(entrada);
        }
        if (desfecho == TDesfecho::EncerraPrograma) {
            m_encerramento = true;
            PublicEncerrar = true;
            break;
        }
        if (desfecho == TDesfecho::EncerraVarredura || m_encerramento)
            break;
        ++contador;
        Pausa(300);
        // The test follows the increment, so the sweep stops after its 39th entry (38 > 38 is
        // false, 39 > 38 is true). The pauses alone then take 39 x 300 ms, or 11.7 s.
        if (contador > 38)
            break;
    }
    // Files gone since (filed, or taken back by their terminal) are forgotten.
    for (auto it = m_vistas.begin(); it != m_vistas.end();)
        it = QFileInfo::exists(it.key()) ? std::next(it) : m_vistas.erase(it);
}

void TMotorGerenciador::sincronizacao()
{
    // Reset before the work: a step that raises is not retried on the next tick, but two ticks
    // later.
    publicCiclosRelogio = 0;
    const QString hora = rtl::Copy(rtl::TimeToStr(rtl::Time()), 1, 2);
    vFaixas.fill(rtl::Currency());
    const auto agora = [] { return rtl::DateTimeToStr(rtl::Now()); };

    // Hours are compared as two-character text, so these bounds mean 07 to 23. Sales also rest
    // while the product count stands at 2, until the reset below.
    if (hora > u"06"_s && hora < u"24"_s && publicQuantosSelectProd < 2) {
        TFuncGerais::GravaTag(u"ABC Inic"_s, agora() + u" Trans.Início"_s);
        Etapa::LoopCupons(*this);
        Etapa::UpsertFaixaHoraria(*this);
        Etapa::PreparaTransmissaoABC(*this);
        TFuncGerais::GravaTag(u"ABC Fim"_s, agora() + u" Trans.Final"_s);
    }
    const auto pushProdutos = [&](const QString &inicio, const QString &fim) {
        TFuncGerais::GravaTag(inicio, agora() + u" Transf."_s + QString::number(publicSeraoTransmitidos));
        Etapa::PreparaTransmissaoProdutos(*this);
        // A push counts once it returns, complete or cut short; one that raises is not counted.
        ++publicQuantosSelectProd;
        TFuncGerais::GravaTag(fim, agora() + u" Transf."_s + QString::number(publicSeraoTransmitidos));
    };
    // Only hour 10 fits, and its first push takes the count to 1, which closes this window.
    if (hora > u"09"_s && hora < u"11"_s && publicQuantosSelectProd < 1)
        pushProdutos(u"Prd Ini 1"_s, u"Prd Fim 1"_s);
    // Hours 14 and 15. After a morning push the count is 1, so one push fits and takes it to 2;
    // without a morning push, two fit.
    if (hora > u"13"_s && hora < u"16"_s && publicQuantosSelectProd < 2)
        pushProdutos(u"Prd Ini 2"_s, u"Prd Fim 2"_s);
    // From hour 16 the count returns to zero, which reopens the sales step and readies the next
    // day's windows.
    if (hora > u"15"_s)
        publicQuantosSelectProd = 0;
}
