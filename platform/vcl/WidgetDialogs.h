#pragma once

#include "platform/rtl/Dialogs.h"

namespace vcl {

// The dialogs seam shown with real boxes: QMessageBox for information and the
// Yes/No question, QFileDialog for folder and file choice, QInputDialog for a
// password. Each box is modal
// over the active window.
class WidgetDialogs final : public rtl::DialogSeam
{
public:
    void information(const QString &text, const QString &caption) override;
    // Buttons "&Sim" and "&Não"; closing the box or Escape answers No.
    bool confirm(const QString &text, const QString &caption) override;
    QString chooseFolder(const QString &caption, const QString &startFolder) override;
    QString chooseFile(const QString &caption, const QString &startFolder, const QString &filter) override;
    // The text typed, shown as "*"; no value when the box is cancelled or closed.
    std::optional<QString> password(const QString &text, const QString &caption) override;
};

// What a program calls once at start: the real boxes become the seam in force.
void installWidgetDialogs();

} // namespace vcl
