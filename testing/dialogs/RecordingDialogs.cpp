/*
 * Stands in for the program's dialogs while a test runs: a call first appends an entry to the
 * shown list, then a question takes its answer from the front of the list the test filled for it.
 * The answer lists are consumed as they are used, while clear() empties only the record.
 */
#include "testing/dialogs/RecordingDialogs.h"

RecordingDialogs::RecordingDialogs()
    : m_previous(&rtl::dialogs())
{
    rtl::setDialogs(this);
}

RecordingDialogs::~RecordingDialogs()
{
    // Recorders that overlap must be destroyed in reverse order of construction, or a later one
    // would reinstall a seam that no longer exists.
    rtl::setDialogs(m_previous);
}

QStringList RecordingDialogs::texts() const
{
    QStringList out;
    for (const Shown &s : shown)
        out << s.text;
    return out;
}

void RecordingDialogs::information(const QString &text, const QString &caption)
{
    shown.append({ Shown::Information, text, caption, QString(), QString() });
}

bool RecordingDialogs::confirm(const QString &text, const QString &caption)
{
    shown.append({ Shown::Confirm, text, caption, QString(), QString() });
    return confirmAnswers.isEmpty() ? false : confirmAnswers.takeFirst();
}

QString RecordingDialogs::chooseFolder(const QString &caption, const QString &startFolder)
{
    shown.append({ Shown::Folder, QString(), caption, startFolder, QString() });
    return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
}

QString RecordingDialogs::chooseFile(
    const QString &caption, const QString &startFolder, const QString &filter)
{
    shown.append({ Shown::File, QString(), caption, startFolder, filter });
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

std::optional<QString> RecordingDialogs::password(const QString &text, const QString &caption)
{
    shown.append({ Shown::Password, text, caption, QString(), QString() });
    // nullopt means the user gave up, which stays distinct from a scripted empty password.
    if (passwordAnswers.isEmpty())
        return std::nullopt;
    return passwordAnswers.takeFirst();
}
