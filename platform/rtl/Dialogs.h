#pragma once

#include <QString>

#include <optional>

namespace rtl {

// The one way the suite talks to its user: an information box with a caption,
// the Yes/No confirmation ("&Sim"/"&Não", caption "Confirmação"; closing the box
// counts as No), folder and file choice, and a password asked for once. Logic below the forms calls it
// without knowing of widgets; a program installs the real boxes (platform/vcl),
// tests install a recorder that scripts the answers.
class DialogSeam
{
public:
    virtual ~DialogSeam() = default;
    virtual void information(const QString &text, const QString &caption) = 0;
    // true for Yes.
    virtual bool confirm(const QString &text, const QString &caption) = 0;
    // The chosen folder or file; empty when the user cancelled.
    virtual QString chooseFolder(const QString &caption, const QString &startFolder) = 0;
    virtual QString chooseFile(const QString &caption, const QString &startFolder, const QString &filter) = 0;
    // A password typed into a box that hides it; no value when the user gave up.
    // A seam that asks for no passwords keeps this default, which gives up.
    virtual std::optional<QString> password(const QString &text, const QString &caption);
};

// The seam in force. Until a program or a test installs one, a headless default
// writes each text to the standard error and answers No / cancels.
DialogSeam &dialogs();
// Installs a seam (not owned); nullptr restores the headless default.
void setDialogs(DialogSeam *seam);

inline const QString kConfirmCaption = QStringLiteral("Confirmação");

} // namespace rtl
