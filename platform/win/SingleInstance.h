#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace win {

// The stand-in for a named mutex that keeps a second copy of a program off
// the folders the first one works on: a lock file in a folder both copies
// share. The lock names the process that holds it, so a copy that crashed or
// was killed leaves nothing that blocks the next start.
class SingleInstance final
{
public:
    enum class Result {
        Acquired, // this process holds it now
        HeldElsewhere, // a running process holds it
        Failed, // the lock file cannot be made (a folder that cannot be written)
    };

    // The lock file is folder + "/" + name + ".lock".
    SingleInstance(const QString &folder, const QString &name);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // Tries once, without waiting. Held until this object is destroyed or the
    // process ends.
    Result acquire();
    QString fileName() const;
    // The system's reason when acquire() failed.
    QString errorText() const { return m_error; }

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_error;
};

} // namespace win
