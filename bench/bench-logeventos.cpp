// What one "Consulta" of the event-log viewer reads: the lines of one day out of
// a log that Gerenciador has grown for a year (the log is only ever appended
// to until Pervista clears it), counted and then read again to fill the grid.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "foundation/FuncLog.h"

namespace {

constexpr int kDias = 365;
constexpr int kLinhasPorDia = 1500;

QTemporaryDir *g_dir = nullptr;
QString g_path;

// Note lines and tag lines in the writer's layout, Windows-1252, CR LF.
void escreveLog()
{
    g_dir = new QTemporaryDir;
    g_path = g_dir->filePath(QStringLiteral("Log_Gerenciador.Log"));
    QFile f(g_path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    const QByteArray chave = "35241212345678000190650010000012341000012343";
    QByteArray bloco;
    for (int d = 0; d < kDias; ++d) {
        const QByteArray data
            = QDate(2024, 1, 1).addDays(d).toString(QStringLiteral("dd/MM/yyyy")).toLatin1();
        for (int i = 0; i < kLinhasPorDia; ++i) {
            bloco += data + "10:15:30";
            if (i % 5 == 0)
                bloco += "      Ups Prod " + QByteArray(50, ' ') + "Produtos enviados";
            else
                bloco += "241212" + chave.mid(25, 9) + chave.mid(22, 3) + "100" + chave
                    + "Nota em Conting\xEAncia foi Transmitida com Sucesso";
            bloco += "\r\n";
        }
        f.write(bloco);
        bloco.clear();
    }
}

void BM_ConsultaUmDia(benchmark::State &state)
{
    if (!g_dir)
        escreveLog();
    const QString dia = QStringLiteral("15/06/2024");
    qsizetype linhas = 0;
    for (auto _ : state) {
        // Counted, then read again for the rows, as the viewer does.
        linhas = TFuncGerais::LinhasDoLog(g_path, dia, 10, 1).linhas.size();
        const TFuncGerais::TLinhasLog lidas = TFuncGerais::LinhasDoLog(g_path, dia, 10, 1);
        for (const QString &l : lidas.linhas)
            benchmark::DoNotOptimize(TFuncGerais::ColunasDoLog(l));
    }
    state.counters["linhas_do_dia"] = double(linhas);
    state.counters["linhas_do_log"] = double(kDias) * kLinhasPorDia;
    state.counters["MB"] = double(QFile(g_path).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ConsultaUmDia)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
