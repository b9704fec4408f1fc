#include "posfiles/RegistrosMestre.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QStringList>

#include <cstring>

#include "foundation/FuncArquivos.h"
#include "foundation/ObjetoIni.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Win1252.h"
#include "posfiles/ArquivosMestre.h"

namespace RegistrosMestre {

namespace {

const QString kOk = QStringLiteral("OK");
const QString kFaltaArquivo = QStringLiteral("ERR");
const QString kInexistente = QStringLiteral("ERR.Registro Inexistente ");
const QString kTamanhoDiferente = QStringLiteral("ERR.Registro de Tamanho Diferente ");
const QString kIrregular = QStringLiteral("ERR.Arquivo com Linhas Irregulares ");
const QString kPastaNaoConfigurada = QStringLiteral("ERR.Pasta não Configurada");
const QString kSemConfiguracao = QStringLiteral("ERR.Configuração não Carregada");

// Character 35 of a payment-type record holds its deleted flag.
constexpr qint64 kColunaCancelada = 34;

// The fixed-record shape of a file: the length of one record with its CR LF,
// and the number of records.
struct Forma
{
    qint64 tamanho = 0;
    qint64 quantidade = 0;
};

// True when every line is as long as the first and ends with CR LF (the last
// may lack its line end). Only then does record n start at (n - 1) x length.
bool medeRegistros(const QByteArray &bytes, Forma &forma)
{
    const char *dados = bytes.constData();
    const qint64 total = bytes.size();
    qint64 conteudo = -1;
    qint64 inicio = 0;
    forma = {};
    while (inicio < total) {
        const auto *lf = static_cast<const char *>(std::memchr(dados + inicio, '\n', size_t(total - inicio)));
        const qint64 fim = lf ? lf - dados : total;
        if (lf && (fim == inicio || dados[fim - 1] != '\r'))
            return false; // LF alone
        const qint64 tamanho = (lf ? fim - 1 : fim) - inicio;
        if (std::memchr(dados + inicio, '\r', size_t(tamanho)))
            return false; // a CR alone ends a line too
        if (conteudo < 0)
            conteudo = tamanho;
        else if (tamanho != conteudo)
            return false;
        ++forma.quantidade;
        inicio = lf ? fim + 1 : total;
    }
    forma.tamanho = conteudo < 0 ? 0 : conteudo + 2;
    return true;
}

// Writes `trecho` at character `coluna` (0-based) of record nRegistro, or over
// the whole record when `registroInteiro`, after making sure that the bytes land
// inside that one record.
QString gravaNoRegistro(
    const QString &wArq, int nRegistro, const QByteArray &trecho, qint64 coluna, bool registroInteiro)
{
    if (!rtl::fileExists(wArq))
        return kFaltaArquivo;
    QFile file(rtl::resolvePath(wArq));
    if (!file.open(QIODevice::ReadWrite))
        return TFuncGerais::ErroDeAcesso(wArq);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return TFuncGerais::ErroDeAcesso(wArq);

    Forma forma;
    if (!medeRegistros(bytes, forma))
        return kIrregular + wArq;
    if (nRegistro < 1 || nRegistro > forma.quantidade)
        return kInexistente + wArq;
    const qint64 conteudo = forma.tamanho - 2;
    const bool cabe = registroInteiro ? trecho.size() == conteudo : coluna + trecho.size() <= conteudo;
    if (!cabe || trecho.contains('\r') || trecho.contains('\n'))
        return kTamanhoDiferente + wArq;

    const qint64 deslocamento = (qint64(nRegistro) - 1) * forma.tamanho + coluna;
    if (!file.seek(deslocamento) || file.write(trecho) != trecho.size() || !file.flush())
        return TFuncGerais::ErroDeAcesso(wArq);
    file.close();
    return kOk;
}

struct Perfil
{
    QString prefixo; // of the change request files
    QString tabela; // copied from Gravacao to Leitura; empty when the editor copied it
    bool exigeLista; // nothing is published without Gravacao and "PDV.Cnf"
    QString falhaTexto;
    QString falhaTitulo;
};

const Perfil &perfil(Cadastro cadastro)
{
    static const Perfil operadores { QStringLiteral("OPE-Caixa."), QStringLiteral("OpeSup.Cnf"), true,
        QStringLiteral("ATENÇÃO: Erro na Geração de Tabela Operadores p/ Leitura"),
        QStringLiteral("CUIDADO: Não consegui mover Arquivo de Operadores") };
    static const Perfil finalizadoras { QStringLiteral("FIN-Caixa."), QStringLiteral("FIN.Cnf"), false,
        QStringLiteral("ATENÇÃO: Erro na Geração de Tabela Finalizadoras p/ Leitura"),
        QStringLiteral("CUIDADO: Não consegui mover Arquivo de Finalizadoras") };
    static const Perfil permissoes { QStringLiteral("ACE-Caixa."), QString(), true, QString(), QString() };
    switch (cadastro) {
    case Cadastro::Operadores:
        return operadores;
    case Cadastro::Finalizadoras:
        return finalizadoras;
    case Cadastro::Permissoes:
        break;
    }
    return permissoes;
}

QString pasta(const QString &valor)
{
    return rtl::withSeparator(rtl::Trim(valor));
}

// A terminal number becomes part of a file name in the folder that every
// terminal reads: only the three digits of the list's format may.
bool numeroDeTerminal(const QString &texto)
{
    return texto.size() == 3 && rtl::allAsciiDigits(texto);
}

QStringList terminaisDaLista(const QString &lista)
{
    QStringList matriz(TFuncGerais::ContaRegistros(lista) + 1);
    const int lidas = TFuncGerais::Joga_Caixas(matriz, lista);
    QStringList terminais;
    QSet<QString> vistos;
    for (int i = 0; i < lidas; ++i) {
        const QString numero = rtl::Trim(matriz[i]);
        // A terminal listed twice gets one request, not a file of two lines.
        if (numeroDeTerminal(numero) && !vistos.contains(numero)) {
            vistos.insert(numero);
            terminais << numero;
        }
    }
    return terminais;
}

} // namespace

QString Regrava_Item(const QString &wArq, const QString &lRegistro, int nRegistro)
{
    return gravaNoRegistro(wArq, nRegistro, rtl::encodeWin1252(lRegistro), 0, true);
}

QString Cancela_Item(const QString &wArq, int nRegistro)
{
    return gravaNoRegistro(wArq, nRegistro, QByteArrayLiteral("N"), kColunaCancelada, false);
}

QString CopiaParaLeitura(const QString &tabela)
{
    if (ClObjetoIni == nullptr)
        return kSemConfiguracao;
    const QString gravacao = pasta(ClObjetoIni->Gravacao);
    const QString leitura = pasta(ClObjetoIni->Leitura);
    // An unset folder would take or put the table wherever the process runs.
    if (gravacao.isEmpty() || leitura.isEmpty())
        return kPastaNaoConfigurada;
    // lerArquivoBin writes to a temporary name beside the target in Leitura
    // and renames it over the old table only when complete: a terminal reading
    // meanwhile finds the old table or the new one, never none, and a failed
    // copy leaves the old one.
    return TFuncGerais::lerArquivoBin(gravacao + tabela, leitura + tabela, TFuncGerais::Programa::Pervista);
}

QString Grava_Solicitacao(Cadastro cadastro)
{
    if (ClObjetoIni == nullptr)
        return kSemConfiguracao;
    const Perfil &p = perfil(cadastro);
    const QString gravacao = pasta(ClObjetoIni->Gravacao);
    const QString leitura = pasta(ClObjetoIni->Leitura);
    const QString lista = gravacao + QStringLiteral("PDV.Cnf");
    const bool temLista = !gravacao.isEmpty() && rtl::directoryExists(gravacao) && rtl::fileExists(lista);
    if (p.exigeLista && !temLista)
        return kOk;

    const QStringList terminais = temLista ? terminaisDaLista(lista) : QStringList();

    // An unset read folder would put the table and the requests wherever the
    // process happens to run.
    if (!leitura.isEmpty()) {
        for (const QString &terminal : terminais)
            rtl::deleteFile(leitura + p.prefixo + terminal);
    }

    if (!p.tabela.isEmpty()) {
        const QString copia = CopiaParaLeitura(p.tabela);
        if (copia.startsWith(QLatin1String("ERR"))) {
            TFuncGerais::MensagemNova(p.falhaTexto, p.falhaTitulo);
            // A request would announce a table that the terminals do not have:
            // they keep the old one and are told of no change.
            return copia;
        }
    }
    if (leitura.isEmpty())
        return kPastaNaoConfigurada;

    const QDateTime agora = rtl::Now();
    const QString quando
        = rtl::DateToStr(agora.date()) + QLatin1Char('-') + rtl::TimeToStr(agora.time()) + QLatin1Char('-');
    QString resultado = kOk;
    for (const QString &terminal : terminais) {
        const QString gravado
            = TFuncGerais::Grava_Arq_Texto(leitura + p.prefixo + terminal, quando + terminal);
        if (gravado.startsWith(QLatin1String("ERR")) && resultado == kOk)
            resultado = gravado;
    }
    return resultado;
}

} // namespace RegistrosMestre
