// The movement of every terminal of the store as Pervista's all-terminal
// query runs it: for each of 30 terminals the totals of its event log, cash
// flash and coupon file (50,000 lines each) and the census of its 5,000 NFC-e
// files in a day folder that holds all 150,000 of them; timed beside `cat` of
// the same files in the same run, so the figure is read against what the
// machine's disk cache allows.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include "MelhorTempo.h"
#include "foundation/ObjetoIni.h"
#include "posfiles/MovimentoPDVs.h"
#include "testing/diapdv/DiaPdv.h"

namespace {

constexpr int kTerminais = 30;
constexpr int kDocumentos = 5000;
constexpr int kLinhas = 50000;
const QString kDia = QStringLiteral("240812");

QString g_pasta;
QStringList g_terminais;

// An NFC-e of about 5 KB: a dozen items with their taxes, the total the
// census reads, and a signature's worth of text.
QByteArray documento()
{
    QByteArray itens;
    for (int i = 1; i <= 12; ++i)
        itens += "<det nItem=\"" + QByteArray::number(i) + "\"><prod><cProd>789100010010"
            + QByteArray::number(i % 10)
            + "</cProd><xProd>ITEM DE MERCEARIA EMBALAGEM "
              "ECONOMICA</xProd><NCM>19059090</NCM><CFOP>5102</CFOP>"
              "<qCom>1.0000</qCom><vUnCom>2.50</vUnCom><vProd>2.50</vProd></"
              "prod><imposto><ICMS><ICMS00><orig>0"
              "</orig><CST>00</CST><vBC>2.50</vBC><pICMS>18.00</pICMS><vICMS>0.45</vICMS></ICMS00></ICMS>"
              "</imposto></det>\r\n";
    QByteArray nota = diapdv::notaXml("30.00");
    nota.insert(nota.indexOf("<total>"), itens + "<Signature>" + QByteArray(1400, 'A') + "</Signature>");
    return nota;
}

bool monta(const QString &raiz)
{
    static TObjetoIni ini;
    ini.Gravacao = raiz + QStringLiteral("/gravacao/");
    ClObjetoIni = &ini;
    g_pasta = ini.Gravacao + kDia + u'/';
    if (!QDir().mkpath(g_pasta))
        return false;
    const QByteArray nota = documento();
    for (int t = 1; t <= kTerminais; ++t) {
        const QString pdv = QString::number(t).rightJustified(3, u'0');
        g_terminais << pdv;
        for (int n = 1; n <= kDocumentos; ++n) {
            QFile f(g_pasta + diapdv::nomeXml(n, pdv, QStringLiteral("OK")));
            if (!f.open(QIODevice::WriteOnly) || f.write(nota) != nota.size())
                return false;
        }
        // One sale of 30,00 in every ten lines of each day file.
        QList<QByteArray> eventos, flash, cupons;
        for (int i = 0; i < kLinhas; ++i) {
            const bool venda = i % 10 == 0;
            const QByteArray cupom = QByteArray::number(i / 10 + 1).rightJustified(9, '0');
            eventos << diapdv::eventoLog({ .codigo = venda ? "09" : "08",
                .valor = venda ? "30,00" : "",
                .status = venda ? "OK" : "" });
            flash << (venda ? diapdv::registroFlash(diapdv::vendaFlash("30,00", cupom))
                            : diapdv::registroFlash({ .valor = "3,00", .operador = "OPERADOR DE CAIXA" }));
            cupons << (venda
                    ? diapdv::cabecalhoCupom({ .numero = cupom, .serie = pdv.toLatin1(), .total = "30,00" })
                    : diapdv::itemCupom({ .valor = "3,00" }));
        }
        if (!diapdv::grava(g_pasta + QStringLiteral("Log-240812-") + pdv + QStringLiteral(".Log"), eventos)
            || !diapdv::grava(g_pasta + QStringLiteral("Flash-240812-") + pdv + QStringLiteral(".Log"), flash)
            || !diapdv::grava(
                g_pasta + QStringLiteral("Cupons_240812_") + pdv + QStringLiteral(".Log"), cupons))
            return false;
    }
    return true;
}

void movimento(benchmark::State &state)
{
    mede(state, "movement", [] {
        int divergentes = 0;
        const auto totais = MovimentoPDVs::Movimento(
            kDia, g_terminais, [&](const MovimentoPDVs::MovimentoPDV &m) { divergentes += m.divergente; });
        return divergentes == 0 && totais.clientes == kTerminais * kLinhas / 10
            && totais.vendas == rtl::Currency::fromInt(30LL * kTerminais * kLinhas / 10);
    });
}

// Every file the movement reads, through cat in as few runs as the system allows.
void cat(benchmark::State &state)
{
    mede(state, "cat", [] {
        QProcess processo;
        processo.setStandardOutputFile(QProcess::nullDevice());
        processo.start(QStringLiteral("find"),
            { g_pasta, QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("-exec"),
                QStringLiteral("cat"), QStringLiteral("{}"), QStringLiteral("+") });
        return processo.waitForFinished(600000) && processo.exitCode() == 0;
    });
}

} // namespace

BENCHMARK(movimento)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(cat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !monta(dir.path())) {
        std::fprintf(stderr, "could not lay out the day folder\n");
        return 1;
    }
    std::printf("day folder: %lld files, %d terminals of %d XML files and three day files of %d lines\n",
        qlonglong(QDir(g_pasta).count() - 2), kTerminais, kDocumentos, kLinhas);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    imprimeRazao("movement", "cat");
    return 0;
}
