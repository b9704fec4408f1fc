/*
 * Reads a key from a stream and stores it in the configuration file. Executa picks the source,
 * piped input or a line typed with the echo off, and both end in Grava, which does the checking
 * and writing. Messages go to the standard error.
 */
#include "gerenciador/ChaveApi.h"

#include <QIODevice>

#include <exception>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

#include "foundation/FuncConfiguracao.h"
#include "foundation/ObjetoIni.h"
#include "foundation/TabelasEmbaralhador.h"
#include "platform/rtl/Strings.h"

using namespace Qt::Literals::StringLiterals;

namespace ChaveApi {

int Grava(QTextStream &entrada, QTextStream &saida)
{
    // Input that ends at once also gives an empty text here, so it is refused like a blank line
    // and the stored key stays.
    const QString chave = rtl::Trim(entrada.readLine());
    if (chave.isEmpty()) {
        saida << u"Nenhuma chave na entrada padrão: nada foi gravado."_s << Qt::endl;
        return 1;
    }
    try {
        TFuncGerais::AtribuiTabelasConfiguracao();
        TFuncGerais::GravaValorIniFile(&TObjetoIni::Chave_API, chave);
    } catch (const std::exception &e) {
        saida << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
    saida
        << u"Chave do backend gravada em %1 (SERVIDORWEB, Chave_API); vale a partir da próxima partida do Gerenciador."_s
               .arg(TFuncGerais::ArquivoConfiguracao())
        << Qt::endl;
    return 0;
}

int Executa()
{
    QTextStream entrada(stdin);
    QTextStream saida(stderr);
    if (!isatty(STDIN_FILENO))
        return Grava(entrada, saida);
    termios antes {};
    // Echo is changed, and later restored, only if the current settings could be read.
    const bool eco = tcgetattr(STDIN_FILENO, &antes) == 0;
    if (eco) {
        termios semEco = antes;
        semEco.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &semEco);
    }
    saida << u"Chave do backend: "_s << Qt::flush;
    QString linha = entrada.readLine();
    if (eco)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &antes);
    saida << Qt::endl; // the typed line end was not echoed either
    // The typed line is wrapped in a stream so that it passes through the same trimming and empty
    // check as piped input.
    QTextStream digitada(&linha, QIODevice::ReadOnly);
    return Grava(digitada, saida);
}

} // namespace ChaveApi
