#include "pervista/LogGerenciador.h"

#include "foundation/FuncLog.h"
#include "platform/rtl/Dialogs.h"
#include "platform/rtl/FileNames.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace Pervista {

void LimpaLogGerenciador()
{
    const QString caption = u"Arquivo de Log de Eventos Gerenciador"_s;
    rtl::dialogs().information(u"Log de Eventos do Gerenciador será Limpo"_s, caption);
    if (!rtl::dialogs().confirm(
            u"Deseja Realmente Limpar o Log Eventos Gerenciador ?"_s, rtl::kConfirmCaption))
        return;
    const QString log = TFuncGerais::ArquivoLog();
    if (!QFileInfo::exists(log))
        return;
    // Saying "cleared" over a log that is still there would hide a folder the
    // user may not write, or a folder standing under the log's name, which
    // keeps Gerenciador from logging at all; a log that vanished meanwhile is
    // cleared all the same.
    if (!rtl::deleteFile(log) && QFileInfo::exists(log)) {
        rtl::dialogs().information(u"Não Foi Possível Limpar o Log de Eventos do Gerenciador"_s, caption);
        return;
    }
    rtl::dialogs().information(u"Log de Eventos do Gerenciador FOI LIMPO"_s, caption);
}

} // namespace Pervista
