/*
 * Flushes first, so a failed write is cancelled before any rename.
 */
#include "platform/rtl/SaveFile.h"

#include <QSaveFile>

namespace rtl {

bool commitSaveFile(QSaveFile &file)
{
    if (!file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace rtl
