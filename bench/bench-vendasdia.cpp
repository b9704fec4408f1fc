// Totals a day of 20 terminals' coupon files of 50,000 lines each (about 100 MB)
// the way the sales synchronisation does (the files on as many threads as the
// machine runs), and times `cat` of the same files in
// the same run, so the figure is read against what the machine's disk cache and
// memory allow. The backend's address is refused before any connection (it is
// not https), so the figure is the reading and totalling and nothing of the
// network.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>

#include "MelhorTempo.h"
#include "foundation/ObjetoIni.h"
#include "gerenciador/BackendRest.h"
#include "gerenciador/VendasDia.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileNames.h"
#include "testing/diapdv/DiaPdv.h"

namespace {

constexpr int kTerminais = 20;
constexpr int kLinhas = 50000;
constexpr int kProdutos = 5000;

QStringList g_arquivos;
qint64 g_bytes = 0;

const char *const kDescricoes[] = { "ARROZ TIPO 1 5KG", "FEIJ\xC3O PRETO 1KG",
    "A\xC7\xDA"
    "CAR CRISTAL 1KG",
    "CAF\xC9 TORRADO 500G", "LEITE INTEGRAL 1L", "P\xC3O FRANC\xCAS KG", "MA\xC7\xC3 GALA KG",
    "SAB\xC3O EM P\xD3 1KG" };

double cpuDoProcesso()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

QByteArray decimal(qint64 centavos)
{
    return QByteArray::number(centavos / 100) + ','
        + QByteArray::number(centavos % 100).rightJustified(2, '0');
}

// A terminal's day: coupons of a header, five to nine items (now and then a
// cancelled item or a discount), one or two payments; one coupon in forty is
// cancelled, one in thirty of the NFI series.
QList<QByteArray> dia(int terminal)
{
    QList<QByteArray> linhas;
    linhas.reserve(kLinhas + 16);
    const QByteArray pdv = QByteArray::number(terminal).rightJustified(3, '0');
    for (qint64 n = 0; linhas.size() < kLinhas; ++n) {
        const qint64 semente = n * 7919 + terminal * 104729;
        const int itens = 5 + int(semente % 5);
        const QByteArray hora = QByteArray::number(7 + n * 16 / 5000 % 17).rightJustified(2, '0');
        QList<QByteArray> corpo;
        qint64 total = 0;
        for (int i = 1; i <= itens; ++i) {
            const qint64 produto = (semente + i * 31) % kProdutos;
            const qint64 preco = 199 + produto % 4000;
            const qint64 qtd = 1 + (semente + i) % 3;
            diapdv::Item item;
            item.sequencia = QByteArray::number(i).rightJustified(4, '0');
            item.ean = QByteArray::number(7891000000000LL + produto) + ' ';
            item.descricao = kDescricoes[produto % std::size(kDescricoes)];
            item.preco = decimal(preco);
            item.quantidade = QByteArray::number(qtd) + ",000";
            item.valor = decimal(preco * qtd);
            item.tipo = (semente + i) % 23 == 0 ? 'C' : 'V';
            if (item.tipo == 'V')
                total += preco * qtd;
            corpo.append(diapdv::itemCupom(item));
            if ((semente + i) % 17 == 0) {
                item.tipo = 'D';
                item.valor = decimal(preco / 10);
                total -= preco / 10;
                corpo.append(diapdv::itemCupom(item));
            }
        }
        diapdv::Cabecalho c;
        c.numero = QByteArray::number(n + 1).rightJustified(9, '0');
        c.hora = hora;
        c.serie = n % 30 == 0 ? "8" + pdv.right(2) : pdv;
        c.situacao = n % 40 == 0 ? "CAN" : "ATV";
        c.total = decimal(total);
        linhas.append(diapdv::cabecalhoCupom(c));
        linhas += corpo;
        linhas.append(diapdv::pagamentoCupom(n % 3 == 0 ? "Cart\xE3o Cr\xE9"
                                                          "dito"
                                                        : "Dinheiro",
            decimal(total + 500)));
        if (n % 3 != 0)
            linhas.append(diapdv::pagamentoCupom2("Troco", "5,00"));
    }
    linhas.resize(kLinhas);
    return linhas;
}

void totaliza(benchmark::State &state)
{
    QString pData, pCnpjVendas, pIdChave;
    QString pURL_API = QStringLiteral("http://127.0.0.1:9"); // refused: no network in the figure
    QString chave = QStringLiteral("k");
    QString semBackend;
    std::array<rtl::Currency, 20> vFaixas {};
    qint32 abc = 0, quantos = 0, serao = 0;
    TCamposSincronizacao campos { pData, pCnpjVendas, vFaixas, abc, pIdChave, quantos, serao, pURL_API, chave,
        semBackend };
    TBackendRest backend(campos, QString());
    // The files are read on several threads: the CPU time of the whole process
    // tells what the totals cost the machine, beside the time they take.
    double cpu = 0;
    mede(state, "totals", [&] {
        vFaixas = {};
        const double antes = cpuDoProcesso();
        TVendasDia(campos, backend).LoopCupons();
        cpu += cpuDoProcesso() - antes;
        return gerenciador::Reg_Abc.size() == kProdutos;
    });
    state.counters["process_cpu_ms"]
        = 1000 * cpu / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.SetBytesProcessed(state.iterations() * g_bytes);
}

void cat(benchmark::State &state)
{
    mede(state, "cat", [] { return catDe(g_arquivos); });
    state.SetBytesProcessed(state.iterations() * g_bytes);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    rtl::Clock::setFixed(QDateTime(QDate(2024, 1, 5), QTime(15, 0, 0)));
    rtl::setProgramFolder(dir.path() + QStringLiteral("/"));
    const QString pasta = dir.path() + QStringLiteral("/gravacao/240105/");
    QDir().mkpath(pasta);
    for (int t = 1; t <= kTerminais; ++t) {
        const QString arquivo = pasta + QStringLiteral("Cupons_240105_%1.Log").arg(t, 3, 10, QChar(u'0'));
        if (!diapdv::grava(arquivo, dia(t)))
            return 1;
        g_arquivos.append(arquivo);
        g_bytes += QFile(arquivo).size();
    }
    TObjetoIni ini;
    ini.Gravacao = dir.path() + QStringLiteral("/gravacao/");
    ClObjetoIni = &ini;
    std::printf("day: %d coupon files of %d lines, %lld bytes\n", kTerminais, kLinhas, g_bytes);

    benchmark::RegisterBenchmark("vendas/cat_of_the_files", cat)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(7);
    benchmark::RegisterBenchmark("vendas/LoopCupons_totals", totaliza)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(7);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    imprimeRazao("totals", "cat");
    ClObjetoIni = nullptr;
    return 0;
}
