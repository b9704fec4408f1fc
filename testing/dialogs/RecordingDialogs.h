#pragma once

#include "platform/rtl/Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

// A dialog seam for tests: records every dialog (kind, text, caption) and answers
// from a script. Installs itself on construction and restores the previous seam
// when destroyed.
class RecordingDialogs final : public rtl::DialogSeam
{
public:
    struct Shown
    {
        enum Kind { Information, Confirm, Folder, File, Password } kind;
        QString text;
        QString caption;
        QString startFolder; // where a folder or file choice opened
        QString filter; // the file choice's filter
    };

    RecordingDialogs();
    ~RecordingDialogs() override;

    // Answers, taken in order; when a list runs out: No, and cancelled choices.
    QList<bool> confirmAnswers;
    QStringList folderAnswers;
    QStringList fileAnswers;
    QStringList passwordAnswers; // when it runs out the user gives up

    QList<Shown> shown;
    QStringList texts() const; // the texts of everything shown, in order
    void clear() { shown.clear(); }

    void information(const QString &text, const QString &caption) override;
    bool confirm(const QString &text, const QString &caption) override;
    QString chooseFolder(const QString &caption, const QString &startFolder) override;
    QString chooseFile(const QString &caption, const QString &startFolder, const QString &filter) override;
    std::optional<QString> password(const QString &text, const QString &caption) override;

private:
    rtl::DialogSeam *m_previous;
};
