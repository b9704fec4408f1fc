// The day check of one terminal as Pervista runs it: the census of the day
// folder's XML files (5,000 documents of the terminal among those of three
// others) and the totals of its event log, cash flash and coupon file (50,000
// lines each), each timed beside `cat` of the same files in the same run, so
// the figures are read against what the machine's disk cache allows.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include "MelhorTempo.h"
#include "foundation/ObjetoIni.h"
#include "posfiles/CensoXml.h"
#include "posfiles/TotaisDia.h"
#include "testing/diapdv/DiaPdv.h"

namespace {

constexpr int kDocumentos = 5000;
// One line in ten is a sale, so 50,000 lines make 5,000 coupons, as many as the terminal's
// documents. The checks in totais rest on that tenth, so kLinhas should stay a multiple of ten.
constexpr int kLinhas = 50000;
const QString kDia = QStringLiteral("240812");

// Filled once by monta before a job runs, and only read afterwards. The folder ends with a slash,
// so file names are appended to it directly.
QString g_pasta;
QStringList g_xmls;
QStringList g_diarios;

// Builds a 44-character key: 22 fixed characters, the terminal in 3, the number in 9 and a fixed
// tail of 10. Terminal 1 and number 7 give "001" and "000000007" in the middle, so only those two
// fields tell one key from another.
QString chave(int numero, int pdv)
{
    return QStringLiteral("3324081234567800019065") + QString::number(pdv).rightJustified(3, u'0')
        + QString::number(numero).rightJustified(9, u'0') + QStringLiteral("1123456787");
}

// A signed NFC-e of about 5 KB: items, totals, payment and signature.
QByteArray documento(int numero)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" "
                     "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe><infNFe Id=\"NFe";
    xml += chave(numero, 1).toLatin1() + "\" versao=\"4.00\"><ide><cUF>33</cUF><nNF>"
        + QByteArray::number(numero) + "</nNF></ide>";
    // Twelve items of 2.50 make the 30.00 that the total and the payment below state, so the count
    // and those figures change together.
    for (int i = 1; i <= 12; ++i)
        xml += "<det nItem=\"" + QByteArray::number(i)
            + "\"><prod><cProd>7891000100103</cProd><cEAN>7891000100103</cEAN><xProd>PRODUTO DE TESTE "
              "NUMERO "
            + QByteArray::number(i)
            + "</xProd><NCM>19059090</NCM><CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>2.50</"
              "vUnCom><vProd>2.50</vProd></prod><imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><vBC>2.50</"
              "vBC><pICMS>18.00</pICMS><vICMS>0.45</vICMS></ICMS00></ICMS></imposto></det>\r\n";
    xml += "<total><ICMSTot><vProd>30.00</vProd><vNF>30.00</vNF></ICMSTot></total><pag><detPag><tPag>01</"
           "tPag>"
           "<vPag>30.00</vPag></detPag></pag></infNFe><Signature>"
        + QByteArray(1400, 'A') + "</Signature></NFe></nfeProc>\r\n";
    return xml;
}

// Lays out the folder the jobs read and returns false at the first failure, which ends the program
// before anything is timed.
bool monta(const QString &raiz)
{
    // Static because ClObjetoIni keeps pointing at it after monta returns, while the jobs run.
    static TObjetoIni ini;
    ini.Gravacao = raiz + QStringLiteral("/gravacao/");
    ClObjetoIni = &ini;
    g_pasta = ini.Gravacao + kDia + u'/';
    if (!QDir().mkpath(g_pasta))
        return false;
    for (int pdv = 1; pdv <= 4; ++pdv) {
        for (int n = 1; n <= kDocumentos; ++n) {
            const QString nome
                = g_pasta + chave(n, pdv) + QStringLiteral("-%1-OK.XML").arg(pdv, 3, 10, QChar(u'0'));
            QFile f(nome);
            if (!f.open(QIODevice::WriteOnly) || f.write(documento(n)) < 0)
                return false;
            // Only terminal 1's files go to the `cat` list, though the folder holds 20,000
            // documents: `cat` reads 5,000 of them, while the census has to pick the same 5,000
            // out of the full folder.
            if (pdv == 1)
                g_xmls << nome;
        }
    }

    QList<QByteArray> eventos, flash, cupons;
    for (int i = 0; i < kLinhas; ++i) {
        const QByteArray cupom = QByteArray::number(i / 10 + 1).rightJustified(9, '0');
        eventos << diapdv::eventoLog(
            { .codigo = i % 10 == 0 ? "09" : "08", .valor = "30,00", .status = "OK", .hora = "10:11:12" });
        flash << diapdv::registroFlash({ .tipo = i % 10 == 0 ? 'V' : 'P',
            .hora = "10:11:12",
            .sinal = 'C',
            .valor = "30,00",
            .operador = "OPERADOR DE CAIXA",
            .codigo = "001",
            .descricao = "Dinheiro",
            .cupom = cupom });
        // The coupon file repeats a header followed by nine items, in step with the sale lines of
        // the other two files.
        if (i % 10 == 0) {
            diapdv::Cabecalho c;
            c.numero = cupom;
            c.total = "30,00";
            cupons << diapdv::cabecalhoCupom(c);
        } else {
            diapdv::Item item;
            item.valor = "7,50";
            cupons << diapdv::itemCupom(item);
        }
    }
    // The order matters: the indexes below pair the event log, the flash and the coupons with
    // their contents. The day and terminal in the names must agree with kDia and the "001" the
    // jobs pass.
    g_diarios = { g_pasta + QStringLiteral("Log-240812-001.Log"),
        g_pasta + QStringLiteral("Flash-240812-001.Log"), g_pasta + QStringLiteral("Cupons_240812_001.Log") };
    return diapdv::grava(g_diarios[0], eventos) && diapdv::grava(g_diarios[1], flash)
        && diapdv::grava(g_diarios[2], cupons);
}

void censo(benchmark::State &state)
{
    mede(state, "census", [] {
        TFuncGerais::Le_XMLs(g_pasta + QStringLiteral("*.*"), QStringLiteral("001"));
        // Each iteration must find exactly 5,000, so a count carried over from the previous call
        // would fail the job as a wrong result.
        return pXML_Cp_Qt == kDocumentos;
    });
}

void catXml(benchmark::State &state)
{
    // All 5,000 paths go on one command line, so kDocumentos is also bounded by the system's limit
    // on argument length.
    mede(state, "cat xml", [] { return catDe(g_xmls); });
}

void totais(benchmark::State &state)
{
    mede(state, "day totals", [] {
        TFuncGerais::ConfereArquivos(kDia, QStringLiteral("001"));
        // Each of the three files must yield 5,000, its one line in ten.
        return pCp_Cp_Qt == kLinhas / 10 && pFl_Cp_Qt == kLinhas / 10 && pLg_Cp_Qt == kLinhas / 10;
    });
}

void catDiarios(benchmark::State &state)
{
    mede(state, "cat day files", [] { return catDe(g_diarios); });
}

void confere(benchmark::State &state)
{
    mede(state, "day check",
        [] { return TFuncGerais::ConfereTabelas(kDia, QStringLiteral("001")) == QLatin1String("OK"); });
}

void catTudo(benchmark::State &state)
{
    mede(state, "cat all", [] { return catDe(g_xmls + g_diarios); });
}

} // namespace

// mede reports its own times through SetIterationTime, so every job here needs UseManualTime. With
// five iterations, the best time kept is the best of five.
BENCHMARK(censo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(catXml)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(totais)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(catDiarios)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(confere)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(catTudo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Removes the whole folder when destroyed, so it has to live until the jobs have run.
    QTemporaryDir dir;
    if (!dir.isValid() || !monta(dir.path())) {
        std::fprintf(stderr, "could not lay out the day folder\n");
        return 1;
    }
    // QDir counts "." and ".." too, hence the 2 taken off: 20,000 documents and three day files
    // leave 20,003.
    std::printf("day folder: %lld files; terminal 001: %d XML files, day files of %d lines\n",
        qlonglong(QDir(g_pasta).count() - 2), kDocumentos, kLinhas);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The names must match those passed to mede. A pair with a job that recorded no time, such as
    // one filtered out on the command line, prints nothing.
    imprimeRazao("census", "cat xml");
    imprimeRazao("day totals", "cat day files");
    imprimeRazao("day check", "cat all");
    return 0;
}
