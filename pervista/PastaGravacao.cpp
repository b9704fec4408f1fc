/*
 * Gives the configured write folder in a form ready for appending a file name, and warns the user
 * when that folder is unset or does not exist.
 */
#include "pervista/PastaGravacao.h"

#include "foundation/ObjetoIni.h"
#include "platform/rtl/Dialogs.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"

namespace Pervista {

QString PastaGravacao()
{
    return rtl::withSeparator(rtl::Trim(TFuncGerais::Gravacao()));
}

bool ChecaPastaGravacao()
{
    // An unset folder would name the folder the process runs in.
    const QString pasta = PastaGravacao();
    if (!pasta.isEmpty() && rtl::directoryExists(pasta))
        return true;
    // The message shows the setting as configured, not the trimmed path.
    rtl::dialogs().information(QStringLiteral("CUIDADO: Pasta não Ativa ") + TFuncGerais::Gravacao()
            + QStringLiteral(" Recorra a Configuração"),
        QStringLiteral("ARQUIVO NÃO PODE SER GRAVADO"));
    return false;
}

} // namespace Pervista
