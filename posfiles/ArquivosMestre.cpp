#include "posfiles/ArquivosMestre.h"

#include <QFile>

#include <functional>

#include "foundation/ObjetoIni.h"
#include "platform/rtl/Dialogs.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TextFile.h"

namespace TFuncGerais {

namespace {

const QString kNaoEncontrado = QStringLiteral("ERR.Não Encontrado");
const QString kOk = QStringLiteral("OK");
const QString kGravarErro = QStringLiteral("ERR.Erro de Acesso.");
const QString kGravarZErro = QStringLiteral("ERR.Erro de Acesso. Gravar_Z");
constexpr int kMaximoBrancos = 54;

enum class Busca { Achou, NaoAchou, Falhou };

// Reads wArq line by line until `achou` accepts a line; the line and its
// 1-based number are left in `linha` and `numero`.
Busca percorre(
    const QString &wArq, const std::function<bool(const QString &, int)> &achou, QString &linha, int &numero)
{
    if (!rtl::fileExists(wArq))
        return Busca::NaoAchou;
    rtl::TextLineReader reader;
    if (!reader.open(wArq))
        return Busca::Falhou;
    numero = 0;
    while (reader.readLine(linha)) {
        ++numero;
        if (achou(linha, numero))
            return Busca::Achou;
    }
    return reader.error().isEmpty() ? Busca::NaoAchou : Busca::Falhou;
}

// The result text of a search that gives the line found.
QString linhaOuErro(Busca busca, const QString &linha, const QString &wArq)
{
    switch (busca) {
    case Busca::Achou:
        return linha;
    case Busca::NaoAchou:
        return kNaoEncontrado;
    case Busca::Falhou:
        break;
    }
    return ErroDeAcesso(wArq);
}

bool chaveConfere(const QString &linha, const QString &lChave, int nTamChave, int nPosicao)
{
    return rtl::Copy(linha, nPosicao, nTamChave) == lChave;
}

// Appends one record. A file whose last line has no line end (edited by hand,
// or cut short) gets one first, or the new record would be glued to the last
// one and both be lost as records.
bool acrescenta(const QString &arquivo, const QString &dados)
{
    const QString real = rtl::resolvePath(arquivo);
    bool terminaLinha = false;
    if (rtl::fileExists(real)) {
        QFile file(real);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        if (file.size() > 0) {
            char ultimo = 0;
            if (!file.seek(file.size() - 1) || !file.getChar(&ultimo))
                return false;
            terminaLinha = ultimo != '\n' && ultimo != '\r';
        }
    }
    return rtl::appendTextLine(real, terminaLinha ? QStringLiteral("\r\n") + dados : dados);
}

} // namespace

QString ErroDeAcesso(const QString &arquivo)
{
    return QStringLiteral("ERRO de Acesso.") + arquivo;
}

QString LeRegistro(const QString &wArq, int nRegistro)
{
    const int alvo = nRegistro < 1 ? 1 : nRegistro;
    QString linha;
    int numero = 0;
    const Busca busca = percorre(
        wArq, [alvo](const QString &, int n) { return n == alvo; }, linha, numero);
    return linhaOuErro(busca, linha, wArq);
}

QString BuscaSequeSub(const QString &lChave, const QString &wArq, int nTamChave, int nPosicao)
{
    QString linha;
    int numero = 0;
    const auto achou = [&](const QString &l, int) { return chaveConfere(l, lChave, nTamChave, nPosicao); };
    return linhaOuErro(percorre(wArq, achou, linha, numero), linha, wArq);
}

int BuscaSequeSubI(const QString &lChave, const QString &wArq, int nTamChave, int nPosicao)
{
    QString linha;
    int numero = 0;
    const auto achou = [&](const QString &l, int) { return chaveConfere(l, lChave, nTamChave, nPosicao); };
    return percorre(wArq, achou, linha, numero) == Busca::Achou ? numero : 0;
}

QString Grava_Arq_Texto(const QString &lArquivo, const QString &lDados)
{
    return acrescenta(lArquivo, lDados) ? kOk : kGravarErro + lArquivo;
}

QString GravaRegistros(const QString &lArq, const QString &lDados)
{
    return acrescenta(lArq, lDados) ? QString() : kGravarZErro;
}

QString GravaArquivoInteiro(const QString &wArq, const QStringList &linhas)
{
    return rtl::writeTextLines(wArq, linhas) ? kOk : kGravarErro + wArq;
}

int Joga_Caixas(QStringList &Matriz, const QString &wArq)
{
    Q_UNUSED(wArq); // the list always comes from the write folder
    if (ClObjetoIni == nullptr || ClObjetoIni->Gravacao.isEmpty())
        return 0;
    const QString gravacao = rtl::withSeparator(ClObjetoIni->Gravacao);
    if (!rtl::directoryExists(gravacao))
        return 0;
    rtl::TextLineReader reader;
    if (!reader.open(gravacao + QStringLiteral("PDV.Cnf")))
        return 0;
    int guardadas = 0;
    QString linha;
    while (guardadas < Matriz.size() && reader.readLine(linha))
        Matriz[guardadas++] = linha;
    return guardadas;
}

QString BrancosEsquerda(const QString &lString, int lTamanho)
{
    const qsizetype faltam = lTamanho - lString.size();
    if (faltam <= 0)
        return lString;
    return QString(qMin<qsizetype>(faltam, kMaximoBrancos), QLatin1Char(' ')) + lString;
}

QString Dv_Ean(const QString &lVar)
{
    // Weight 3 on the last digit and every second one to its left, 1 on the rest.
    int total = 0;
    const qsizetype n = lVar.size();
    for (qsizetype i = 0; i < n; ++i) {
        const int digito = rtl::StrToInt(lVar.mid(n - 1 - i, 1)); // raises on a non-digit
        total += i % 2 == 0 ? 3 * digito : digito;
    }
    return QString::number((10 - total % 10) % 10);
}

bool ConfirmaNovo(const QString &Msg)
{
    return rtl::dialogs().confirm(Msg, rtl::kConfirmCaption);
}

void MensagemNova(const QString &Msg, const QString &Cab)
{
    rtl::dialogs().information(Msg, Cab);
}

} // namespace TFuncGerais
