#pragma once

#include <QString>
#include <QStringList>

namespace rtl {

// File names are matched without regard to case, as on the store's Windows
// server: "FIN.Cnf" is written and "Fin.Cnf" read. Every exists, open and
// delete goes through these.

// The path of the entry that exists under this name, with its real spelling;
// when none exists, the name as given inside its folder's real spelling (so a
// new file goes into the existing folder "XML" when "xml" is asked). Only the last component is looked up
// without regard to case when the folder itself exists as spelt; otherwise each
// component is. The exact spelling is tried first, so a large folder is listed
// only when the exact name is absent.
QString resolvePath(const QString &path);

// The real name of `name` inside `folder` (joined with "/"), or folder + "/" + name when absent.
QString resolveName(const QString &folder, const QString &name);

bool fileExists(const QString &path); // a file (not a folder) under this name

// The names of the files in folder (hidden ones and links to files too, no
// folders), in no set order; empty when the folder cannot be read. One pass
// over the folder that asks nothing of an entry but its kind, for folders of
// tens of thousands of files that are listed again and again.
QStringList fileNamesIn(const QString &folder);
bool directoryExists(const QString &path);
bool deleteFile(const QString &path); // true when a file was removed

// A folder value ending with "/" (a "\" read from a configuration file is a
// separator too); an empty value stays empty.
QString withSeparator(const QString &folder);
// Every "\" turned into "/".
QString toSlashes(const QString &path);

// The program folder: the executable's own folder, ending with "/". The
// configuration file, the event log and the local XML tree live there. Tests
// point it at a temporary folder.
QString programFolder();
void setProgramFolder(const QString &folder); // empty restores the executable's folder

} // namespace rtl
