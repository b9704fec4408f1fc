// loja-demo: the sandbox store of scripts/demo, one step per command.
//
//   loja-demo pki SANDBOX                        the test certificates
//   loja-demo servidor SANDBOX                   server folders for today
//   loja-demo programa SANDBOX SEFAZ BACKEND     program folder for the services
//   loja-demo resumo SANDBOX [--confere]         what happened (and whether it
//                                                is what the roads must do)
#include <cstdio>

#include <QCoreApplication>
#include <QDate>
#include <QStringList>

#include <stdexcept>

#include "testing/demo/LojaDemo.h"
#include "testing/demo/ResumoDemo.h"

namespace {

int uso()
{
    std::fprintf(stderr,
        "usage: loja-demo pki|servidor SANDBOX\n"
        "       loja-demo programa SANDBOX SEFAZ_URL BACKEND_URL\n"
        "       loja-demo resumo SANDBOX [--confere]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 3)
        return uso();
    const QString comando = a[1];
    const demo::Sandbox s(a[2]);
    try {
        if (comando == QLatin1String("pki") && a.size() == 3) {
            demo::criaPki(s);
        } else if (comando == QLatin1String("servidor") && a.size() == 3) {
            demo::montaServidor(s, demo::carregaPki(s), QDate::currentDate());
        } else if (comando == QLatin1String("programa") && a.size() == 5) {
            demo::montaPrograma(s, demo::carregaPki(s), a[3], a[4]);
        } else if (comando == QLatin1String("resumo") && a.size() <= 4) {
            const bool confere = a.size() == 4;
            if (confere && a[3] != QLatin1String("--confere"))
                return uso();
            const demo::Resumo r = demo::resume(s, confere);
            for (const QString &l : r.texto)
                std::printf("%s\n", qPrintable(l));
            if (confere) {
                std::printf("\n");
                for (const QString &f : r.falhas)
                    std::printf("NOT AS EXPECTED: %s\n", qPrintable(f));
                std::printf(r.falhas.isEmpty()
                        ? "Every document, log line, back-office row and backend call is "
                          "where the roads put it.\n"
                        : "The demo's check failed.\n");
                return r.falhas.isEmpty() ? 0 : 1;
            }
        } else {
            return uso();
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "loja-demo %s: %s\n", qPrintable(comando), e.what());
        return 1;
    }
    return 0;
}
