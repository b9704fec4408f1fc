// Reads a 100 MB day-file-like text (fixed columns, accents, CR LF) with
// TextLineReader and times `wc -l` on the same file in the same run, so the
// figure is read against what the machine's disk cache and memory allow. The
// same text with lines ended by CR alone must read as fast.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>

#include "MelhorTempo.h"
#include "platform/rtl/TextFile.h"

namespace {

constexpr qint64 kTargetBytes = 100LL * 1024 * 1024;

QString g_path; // CR LF
QString g_crPath; // the same lines ended by CR alone
qint64 g_lines = 0;

// Descriptions in Windows-1252, as the terminals write them.
const char *const kProducts[] = {
    "P\xC3O FRANC\xCAS KG",
    "A\xC7\xDA"
    "CAR CRISTAL 1KG",
    "CAF\xC9 TORRADO 500G",
    "FEIJ\xC3O PRETO 1KG",
    "MA\xC7\xC3 GALA KG",
    "LEITE INTEGRAL 1L",
    "MAM\xC3O FORMOSA KG",
    "SAB\xC3O EM P\xD3 1KG",
    "P\xC3O DE A\xC7\xDA"
    "CAR",
    "CH\xC1 MATE 250G",
    "A\xC7"
    "A\xCD 500ML",
    "CORA\xC7\xC3O DE FRANGO",
};

QByteArray field(qint64 value, int width)
{
    return QByteArray::number(value).rightJustified(width, '0');
}

// A coupon item line of about 120 characters in fixed columns.
QByteArray dayLine(qint64 n)
{
    QByteArray line;
    line.reserve(128);
    line += 'V';
    line += field(n / 7 % 1000000, 6);
    line += "211226";
    line += field(10 + n % 50, 3);
    line += field(7890000000000LL + n % 99991, 13);
    line += QByteArray(kProducts[n % std::size(kProducts)]).leftJustified(40, ' ');
    line += field(n % 5000, 10);
    line += field(n * 37 % 1000000, 12);
    line += field(n * 91 % 10000000, 12);
    line += QByteArray(" Opera\xE7\xE3o ").leftJustified(12, ' ');
    line += field(n % 10, 2);
    line += "\r\n";
    return line;
}

bool makeFile(const QString &path, const QString &crPath)
{
    QFile file(path);
    QFile crFile(crPath);
    if (!file.open(QIODevice::WriteOnly) || !crFile.open(QIODevice::WriteOnly))
        return false;
    QByteArray block;
    qint64 written = 0;
    while (written < kTargetBytes) {
        block.clear();
        while (block.size() < (1 << 20) && written + block.size() < kTargetBytes) {
            block += dayLine(g_lines);
            ++g_lines;
        }
        if (file.write(block) != block.size())
            return false;
        written += block.size();
        block.replace("\r\n", "\r");
        if (crFile.write(block) != block.size())
            return false;
    }
    return file.flush() && crFile.flush();
}

// Argument 0: the CR LF file; 1: the CR-only one.
void readWithTextLineReader(benchmark::State &state)
{
    const bool crOnly = state.range(0) == 1;
    const QString path = crOnly ? g_crPath : g_path;
    mede(state, crOnly ? "reader CR alone" : "reader", [&path] {
        rtl::TextLineReader reader;
        if (!reader.open(path))
            return false;
        QString line;
        qint64 lines = 0;
        qint64 chars = 0;
        while (reader.readLine(line)) {
            ++lines;
            chars += line.size();
        }
        benchmark::DoNotOptimize(chars);
        return lines == g_lines;
    });
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

void countWithWc(benchmark::State &state)
{
    mede(state, "wc -l", [] {
        QProcess wc;
        wc.start(QStringLiteral("wc"), { QStringLiteral("-l"), g_path });
        return wc.waitForFinished(60000) && wc.exitCode() == 0
            && wc.readAllStandardOutput().trimmed().split(' ').value(0).toLongLong() == g_lines;
    });
    state.SetBytesProcessed(state.iterations() * kTargetBytes);
}

} // namespace

BENCHMARK(readWithTextLineReader)
    ->ArgName("crOnly")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(countWithWc)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    g_path = dir.filePath(QStringLiteral("Cupons_211226_001.Log"));
    g_crPath = dir.filePath(QStringLiteral("Cupons_211226_002.Log"));
    if (!makeFile(g_path, g_crPath)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(g_path));
        return 1;
    }
    std::printf("day file: %lld lines, %lld bytes with CR LF, %lld with CR alone\n", g_lines,
        QFile(g_path).size(), QFile(g_crPath).size());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    imprimeRazao("reader", "wc -l");
    imprimeRazao("reader CR alone", "reader");
    return 0;
}
