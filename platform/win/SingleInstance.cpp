#include "platform/win/SingleInstance.h"

#include <QDir>
#include <QLockFile>

#include "platform/rtl/FileNames.h"

namespace win {

SingleInstance::SingleInstance(const QString &folder, const QString &name)
    : m_lock(std::make_unique<QLockFile>(rtl::withSeparator(folder) + name + QStringLiteral(".lock")))
{
    // Only a dead owner makes the lock stale, never its age: a copy that has
    // run for months still holds it.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Result SingleInstance::acquire()
{
    if (m_lock->isLocked())
        return Result::Acquired;
    if (m_lock->tryLock(0))
        return Result::Acquired;
    switch (m_lock->error()) {
    case QLockFile::LockFailedError:
        return Result::HeldElsewhere;
    case QLockFile::PermissionError:
        m_error = QStringLiteral("sem permissão para criar ") + QDir::toNativeSeparators(fileName());
        break;
    default:
        m_error = QStringLiteral("não foi possível criar ") + QDir::toNativeSeparators(fileName());
        break;
    }
    return Result::Failed;
}

QString SingleInstance::fileName() const
{
    return m_lock->fileName();
}

} // namespace win
