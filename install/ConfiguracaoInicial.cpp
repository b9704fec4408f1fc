// config-inicial: the configuration file a new installation starts with.
//
//   config-inicial PROGRAM_FOLDER
//
// Writes "Config_Corvane.Ini" into the program folder with the configuration
// writer: every key at the reader's default, the local folders under the
// program folder, no certificate, password, security code or backend key. A
// folder that already holds the file keeps it untouched: an installation over
// a working store never loses its settings.
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <exception>

#include "foundation/FuncConfiguracao.h"
#include "foundation/ObjetoIni.h"
#include "foundation/TabelasEmbaralhador.h"
#include "platform/rtl/FileNames.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 2) {
        std::fprintf(stderr, "usage: config-inicial PROGRAM_FOLDER\n");
        return 2;
    }
    const QString pasta = QDir(a[1]).absolutePath() + QLatin1Char('/');
    if (!QDir().mkpath(pasta)) {
        std::fprintf(stderr, "config-inicial: cannot create %s\n", qPrintable(pasta));
        return 1;
    }
    rtl::setProgramFolder(pasta);
    const QString arquivo = TFuncGerais::ArquivoConfiguracao();
    if (QFileInfo::exists(arquivo)) {
        std::printf("-- Kept: %s\n", qPrintable(arquivo));
        return 0;
    }
    try {
        TFuncGerais::AtribuiTabelasConfiguracao();
        TObjetoIni ini;
        ClObjetoIni = &ini;
        TFuncGerais::LeIniFile(
            QStringLiteral("TODOS"), QStringLiteral("INI"), TFuncGerais::Programa::Gerenciador);
        TFuncGerais::GravaIniFile(QStringLiteral("TODOS"), TFuncGerais::Programa::Gerenciador);
        ClObjetoIni = nullptr;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "config-inicial: %s\n", e.what());
        return 1;
    }
    std::printf("-- Written: %s\n", qPrintable(TFuncGerais::ArquivoConfiguracao()));
    return 0;
}
