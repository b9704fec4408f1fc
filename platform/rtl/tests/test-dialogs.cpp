/*
 * Checks that dialogs() hands out a replaceable DialogSeam. With none installed, questions go to
 * stderr and get a negative or empty answer, so a run without a screen never waits. setDialogs()
 * puts an object in its place until it is called with nullptr.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Dialogs.h"

using namespace rtl;
using namespace Qt::StringLiterals;

namespace {

// Stands in for a user who agrees to everything and keeps the latest text shown. It leaves
// password() to the base class.
class Scripted final : public DialogSeam
{
public:
    void information(const QString &text, const QString &) override { last = text; }
    bool confirm(const QString &text, const QString &) override
    {
        last = text;
        return true;
    }
    QString chooseFolder(const QString &, const QString &) override { return u"/pasta"_s; }
    QString chooseFile(const QString &, const QString &, const QString &) override { return u"/arq"_s; }
    QString last;
};

TEST(Dialogs, HeadlessDefaultWritesTheTextAndAnswersNo)
{
    testing::internal::CaptureStderr();
    EXPECT_FALSE(dialogs().confirm(u"Apagar o arquivo?"_s, kConfirmCaption));
    dialogs().information(u"Arquivo Gravado!"_s, u"Configurações"_s);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Apagar o arquivo?"), std::string::npos);
    EXPECT_NE(err.find("Arquivo Gravado!"), std::string::npos);
    EXPECT_TRUE(dialogs().chooseFolder(u"Pasta"_s, u"/"_s).isEmpty());
    EXPECT_TRUE(dialogs().chooseFile(u"Arquivo"_s, u"/"_s, u"*.xml"_s).isEmpty());
    // No value at all, which the optional keeps apart from an empty password.
    EXPECT_FALSE(dialogs().password(u"Senha"_s, u"Certificado"_s).has_value());
}

TEST(Dialogs, InstalledSeamAnswersUntilRemoved)
{
    Scripted scripted;
    // The seam is a pointer to a local object, so setDialogs(nullptr) must run before the test
    // returns; a fatal assertion in between would skip it.
    setDialogs(&scripted);
    EXPECT_TRUE(dialogs().confirm(u"Continuar?"_s, kConfirmCaption));
    EXPECT_EQ(scripted.last, u"Continuar?"_s);
    EXPECT_EQ(dialogs().chooseFolder(u"Pasta"_s, {}), u"/pasta"_s);
    setDialogs(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(dialogs().confirm(u"De novo?"_s, kConfirmCaption));
    testing::internal::GetCapturedStderr();
    // Still the first question: the second one did not reach the removed object.
    EXPECT_EQ(scripted.last, u"Continuar?"_s);
}

} // namespace
