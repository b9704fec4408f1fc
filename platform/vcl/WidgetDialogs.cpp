/*
 * Each request puts up its own modal Qt box, blocks in exec() until the user answers, and turns
 * the answer into a plain return value. The boxes live on the stack and are gone when the call
 * returns, so no state passes from one request to the next. installWidgetDialogs hands one shared
 * instance to rtl, through which callers then reach these methods.
 */
#include "platform/vcl/WidgetDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace vcl {

void WidgetDialogs::information(const QString &text, const QString &caption)
{
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

bool WidgetDialogs::confirm(const QString &text, const QString &caption)
{
    QMessageBox box(
        QMessageBox::Question, caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton *yes = box.addButton(QMessageBox::Yes);
    QPushButton *no = box.addButton(QMessageBox::No);
    yes->setText(u"&Sim"_s);
    no->setText(u"&Não"_s);
    // No is also what the close button and Escape answer.
    box.setEscapeButton(no);
    // Return answers Sim unless the user moves to the other button first.
    box.setDefaultButton(yes);
    box.exec();
    // Compares button pointers, so the changed captions play no part in the result.
    return box.clickedButton() == yes;
}

QString WidgetDialogs::chooseFolder(const QString &caption, const QString &startFolder)
{
    QFileDialog dialog(QApplication::activeWindow(), caption, startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Cancelling gives a null QString, so callers test for an empty result.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString WidgetDialogs::chooseFile(const QString &caption, const QString &startFolder, const QString &filter)
{
    QFileDialog dialog(QApplication::activeWindow(), caption, startFolder, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> WidgetDialogs::password(const QString &text, const QString &caption)
{
    QInputDialog box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setLabelText(text);
    box.setTextEchoMode(QLineEdit::Password);
    box.setOkButtonText(u"OK"_s);
    box.setCancelButtonText(u"Cancelar"_s);
    // No value means cancelled; confirming an empty box still returns a value, the empty string.
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

void installWidgetDialogs()
{
    // Static because rtl is given only a pointer, which must stay valid after this function
    // returns.
    static WidgetDialogs dialogs;
    rtl::setDialogs(&dialogs);
}

} // namespace vcl
