/*
 * Routes user dialogs to an installed seam or, when there is none, to a built-in one that needs no
 * screen. The choice is made at each dialogs() call.
 */
#include "platform/rtl/Dialogs.h"

#include <cstdio>

namespace rtl {
namespace {

class HeadlessDialogs final : public DialogSeam
{
public:
    void information(const QString &text, const QString &caption) override
    {
        std::fprintf(stderr, "[%s] %s\n", qUtf8Printable(caption), qUtf8Printable(text));
    }
    bool confirm(const QString &text, const QString &caption) override
    {
        information(text, caption);
        // The question still reaches the standard error, so an unattended run shows what was
        // declined.
        return false;
    }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
    QString chooseFile(const QString &, const QString &, const QString &) override { return {}; }
};

HeadlessDialogs g_headless;
DialogSeam *g_seam = nullptr;

} // namespace

std::optional<QString> DialogSeam::password(const QString &, const QString &)
{
    return std::nullopt;
}

DialogSeam &dialogs()
{
    return g_seam ? *g_seam : static_cast<DialogSeam &>(g_headless);
}

void setDialogs(DialogSeam *seam)
{
    // The seam must stay alive until another one or nullptr replaces it here.
    g_seam = seam;
}

} // namespace rtl
