/*
 * Finds files by name whatever their case on a file system that tells cases apart, and locates the
 * program's folder. The exists and delete functions first pass their path through resolvePath,
 * which tries the exact spelling and lists a folder only when that fails. Only "/" separates
 * components there, so text with "\" has to go through toSlashes or withSeparator beforehand.
 */
#include "platform/rtl/FileNames.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <sys/stat.h>

namespace rtl {
namespace {

QString join(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

// The spelling of `name` among the entries of `folder`, or an empty text. A
// folder of tens of thousands of files is walked once, unsorted, and the walk
// stops at the first match.
QString findEntry(const QString &folder, const QString &name)
{
    QDirIterator it(folder.isEmpty() ? QStringLiteral(".") : folder,
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QString entry = it.fileName();
        // When several entries differ only in case, the first one the walk meets wins, in no fixed
        // order.
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return {};
}

QString &programFolderOverride()
{
    static QString folder;
    return folder;
}

} // namespace

QStringList fileNamesIn(const QString &folder)
{
    QStringList names;
    // The folder is opened exactly as spelt; a caller unsure of its case resolves it first.
    const QByteArray encoded = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    DIR *dir = opendir(encoded.constData());
    if (dir == nullptr)
        return names;
    while (const dirent *entry = readdir(dir)) {
        const char *name = entry->d_name;
        if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0)
            continue;
        bool isFile = entry->d_type == DT_REG;
        // A link, or a file system that does not tell the kind: ask for it.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info;
            const QByteArray path = encoded + '/' + name;
            // stat follows links, so a link to a file counts, while one to a folder or to nothing
            // does not.
            isFile = stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
        }
        if (isFile)
            names << QFile::decodeName(name);
    }
    closedir(dir);
    return names;
}

QString resolvePath(const QString &path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;

    QString trimmed = path;
    bool trailingSlash = false;
    // The size check keeps a lone "/" from being cut down to nothing.
    while (trimmed.size() > 1 && trimmed.endsWith(u'/')) {
        trimmed.chop(1);
        trailingSlash = true;
    }
    // No slash gives -1: name is then the whole text and parent stays empty, meaning the current
    // folder.
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    const QString name = trimmed.mid(slash + 1);
    QString parent;
    if (slash == 0)
        parent = QStringLiteral("/");
    else if (slash > 0)
        parent = trimmed.left(slash);
    // findEntry skips "." and "..", so these could not be matched.
    if (name.isEmpty() || name == u"." || name == u"..")
        return path;

    // Only when the folder itself is not spelt as it exists is each component looked up.
    QString realParent = parent;
    if (!parent.isEmpty() && !QFileInfo(parent).isDir())
        realParent = resolvePath(parent);
    // With no real parent there is nothing to list, and the path goes back as it came.
    if (!realParent.isEmpty() && !QFileInfo(realParent).isDir())
        return path;

    const QString entry = findEntry(realParent, name);
    QString result = join(realParent, entry.isEmpty() ? name : entry);
    if (trailingSlash)
        result += u'/';
    return result;
}

QString resolveName(const QString &folder, const QString &name)
{
    return resolvePath(join(folder, name));
}

bool fileExists(const QString &path)
{
    return QFileInfo(resolvePath(path)).isFile();
}

bool directoryExists(const QString &path)
{
    return QFileInfo(resolvePath(path)).isDir();
}

bool deleteFile(const QString &path)
{
    const QString real = resolvePath(path);
    if (!QFileInfo(real).isFile())
        return false;
    // For a link to a file, the link itself is removed and its target stays.
    return QFile::remove(real);
}

QString withSeparator(const QString &folder)
{
    // A "/" added to an empty value would turn it into the root folder.
    if (folder.isEmpty())
        return folder;
    QString f = toSlashes(folder);
    if (!f.endsWith(u'/'))
        f += u'/';
    return f;
}

QString toSlashes(const QString &path)
{
    QString p = path;
    p.replace(u'\\', u'/');
    return p;
}

QString programFolder()
{
    const QString &set = programFolderOverride();
    if (!set.isEmpty())
        return set;
    QString dir;
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    else
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
    return withSeparator(dir);
}

void setProgramFolder(const QString &folder)
{
    programFolderOverride() = withSeparator(folder);
}

} // namespace rtl
