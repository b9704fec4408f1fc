#pragma once

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

// The best time of each measured job of one benchmark run, so a job can be
// read against `cat` of the same files in the same run.
inline std::map<std::string, double> &melhoresTempos()
{
    static std::map<std::string, double> melhores;
    return melhores;
}

// Times trabalho once per iteration as the iteration's manual time and keeps
// the best under nome; a false from trabalho (a wrong result) ends the job.
inline void mede(benchmark::State &state, const char *nome, const std::function<bool()> &trabalho)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!trabalho()) {
            state.SkipWithError("wrong result");
            return;
        }
        const double segundos = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(segundos);
        auto [it, novo] = melhoresTempos().try_emplace(nome, segundos);
        if (!novo)
            it->second = std::min(it->second, segundos);
    }
}

// Prints the best times of nosso and referencia and their ratio.
inline void imprimeRazao(const char *nosso, const char *referencia)
{
    auto &melhores = melhoresTempos();
    if (melhores.count(nosso) && melhores.count(referencia))
        std::printf("best: %s %.1f ms, %s %.1f ms, ratio %.2f\n", nosso, melhores[nosso] * 1000, referencia,
            melhores[referencia] * 1000, melhores[nosso] / melhores[referencia]);
}

// `cat` of the files to /dev/null, the reference a job that reads them is held to.
inline bool catDe(const QStringList &arquivos)
{
    QProcess processo;
    processo.setStandardOutputFile(QProcess::nullDevice());
    processo.start(QStringLiteral("cat"), arquivos);
    return processo.waitForFinished(120000) && processo.exitCode() == 0;
}
