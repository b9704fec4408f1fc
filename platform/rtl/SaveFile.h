#pragma once

class QSaveFile;

namespace rtl {

// Commits a file written whole only when every byte reached it. Qt's commit()
// renames the new file over the old one even when the flush that closes it
// failed (a full disk, a file-size limit), which would leave a cut file in
// place of a whole one; here such a file is discarded and the old one stays.
bool commitSaveFile(QSaveFile &file);

} // namespace rtl
