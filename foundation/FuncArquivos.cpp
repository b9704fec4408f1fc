#include "foundation/FuncArquivos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "foundation/ObjetoIni.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/SaveFile.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TextFile.h"
#include "platform/win/Ping.h"

namespace TFuncGerais {

namespace {

const QString kOk = QStringLiteral("OK");
const QString kPastaOrigem = QStringLiteral("ERR.Pasta Origem Não Existe");
const QString kPastaDestino = QStringLiteral("ERR.Pasta Destino Não Existe");
const QString kArquivo = QStringLiteral("ERR.Arquivo Não Existe");
const QString kAcesso = QStringLiteral("ERRO de Acesso.");
const QString kTamanho = QStringLiteral("ERRO Tamanho Arquivos");

// Everything up to and including the last "/"; empty when there is none.
QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

bool folderExists(const QString &folder)
{
    return !folder.isEmpty() && rtl::directoryExists(folder);
}

// The copy proper. destino is written through a temporary file and renamed
// over, so a reader of the day folder never meets half a document.
QString copyBytesOnce(const QString &origem, const QString &destino, bool destinoResolvido)
{
    QFile in(rtl::resolvePath(origem));
    if (!in.open(QIODevice::ReadOnly))
        return kAcesso;

    // Replacing a file by itself would truncate it before it is read.
    const QString target = destinoResolvido ? destino : rtl::resolvePath(destino);
    const QString targetCanonical = QFileInfo(target).canonicalFilePath();
    if (!targetCanonical.isEmpty() && targetCanonical == QFileInfo(in.fileName()).canonicalFilePath())
        return kAcesso;

    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return kAcesso;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            return kAcesso; // an uncommitted QSaveFile leaves destino as it was
        if (n == 0)
            break;
        if (out.write(buffer.constData(), n) != n)
            return kAcesso;
    }
    return rtl::commitSaveFile(out) ? kOk : kAcesso;
}

// No failure kind here is an abort or a memory access fault: anything thrown
// (a buffer that cannot be had) is the "any other failure" of the copy.
QString copyBytes(const QString &origem, const QString &destino, bool destinoResolvido = false)
{
    try {
        return copyBytesOnce(origem, destino, destinoResolvido);
    } catch (...) {
        return kAcesso;
    }
}

// Gerenciador's form of the verified copy.
QString copiaVerificada(const QString &origem, const QString &destino, bool destinoResolvido)
{
    QString result = kOk;
    qint64 tamanhoOrigem = 0;
    qint64 tamanhoDestino = 0;

    // All three checks run; the last one that fails names the result.
    if (!folderExists(folderOf(origem)))
        result = kPastaOrigem;
    const QString pastaDestino = folderOf(destino);
    if (!folderExists(pastaDestino)) {
        if (!pastaDestino.isEmpty())
            QDir().mkpath(rtl::resolvePath(pastaDestino));
        if (!folderExists(pastaDestino))
            result = kPastaDestino;
    }
    if (!rtl::fileExists(origem))
        result = kArquivo;

    if (result == kOk) {
        tamanhoOrigem = Calcula_Tamanho(origem);
        result = copyBytes(origem, destino, destinoResolvido);
    }
    if (!result.startsWith(QLatin1String("ERR")))
        tamanhoDestino = Calcula_Tamanho(destino);
    // A failed copy of a non-empty file ends here too, as a size mismatch.
    if (tamanhoOrigem != tamanhoDestino)
        result = kTamanho;
    return result;
}

} // namespace

bool ChecaCriaSub(const QString &lArquivo, const QString &lTipo)
{
    const QString pasta = lTipo == QLatin1String("1") ? rtl::programFolder() + lArquivo : lArquivo;
    if (pasta.isEmpty() || rtl::directoryExists(pasta))
        return false;
    return QDir().mkpath(rtl::resolvePath(pasta)) && rtl::directoryExists(pasta);
}

QString lerArquivoBin(const QString &origem, const QString &destino, Programa programa)
{
    if (programa == Programa::Pervista) {
        if (!rtl::fileExists(origem))
            return kArquivo;
        return copyBytes(origem, destino);
    }
    return copiaVerificada(origem, destino, false);
}

QString lerArquivoBinResolvido(const QString &origem, const QString &destinoResolvido)
{
    return copiaVerificada(origem, destinoResolvido, true);
}

qint64 Calcula_Tamanho(const QString &NomeArquivo)
{
    const QFileInfo info(rtl::resolvePath(NomeArquivo));
    return info.isFile() ? info.size() : 0;
}

int ContaRegistros(const QString &wArq)
{
    rtl::TextLineReader reader;
    if (!reader.open(wArq))
        return 0;
    int count = 0;
    QString line;
    while (reader.readLine(line))
        ++count;
    // A read that broke off counts as unreadable, not as a short file.
    if (!reader.error().isEmpty())
        return 0;
    return count;
}

void ProcessaPendentes(const QString &lArq)
{
    // Without the write folder the parking folder would land wherever the
    // process happens to run.
    if (ClObjetoIni == nullptr || ClObjetoIni->Gravacao.isEmpty())
        return;
    const QString pasta = rtl::withSeparator(ClObjetoIni->Gravacao) + QStringLiteral("Nao_Aprovados/");
    ChecaCriaSub(pasta, QStringLiteral("2"));

    const qsizetype slash = lArq.lastIndexOf(QLatin1Char('/'));
    const QString alvo = pasta + (slash < 0 ? QString() : lArq.mid(slash + 1));
    rtl::deleteFile(alvo);
    if (lerArquivoBin(lArq, alvo, Programa::Gerenciador).startsWith(QLatin1String("ERR"))) {
        rtl::deleteFile(alvo);
        return;
    }
    if (Calcula_Tamanho(lArq) != Calcula_Tamanho(alvo))
        rtl::deleteFile(alvo);
}

QString Dat_Car(const QDate &dData)
{
    if (!dData.isValid())
        return {};
    const QString data = rtl::DateToStr(dData);
    return rtl::Copy(data, 9, 2) + rtl::Copy(data, 4, 2) + rtl::Copy(data, 1, 2);
}

bool Ping(const QString &Address, quint16 Retries, quint16 BufferSize)
{
    return win::ping(Address, Retries, BufferSize);
}

} // namespace TFuncGerais
