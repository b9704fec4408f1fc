// The event-loop guard: an exception from a handler is shown and the program goes on.
#include "platform/vcl/GuardedApplication.h"

#include "platform/rtl/Strings.h"
#include "testing/dialogs/RecordingDialogs.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

TEST(GuardedApplication, ShowsTheExceptionTextAndCarriesOn)
{
    RecordingDialogs dialogs;
    QGuiApplication::setApplicationDisplayName(u"Pervista"_s);
    int handled = 0;

    EXPECT_FALSE(vcl::deliverGuarded(
        []() -> bool { throw rtl::EConvertError("'12,x' is not a valid integer value"); }));
    // The text goes in as std::string bytes and must come out with its accents intact in shown[1].
    EXPECT_FALSE(vcl::deliverGuarded([]() -> bool { throw std::runtime_error("Acesso negado à pasta"); }));
    // An int carries no message, so further down the third dialog is only asked to have some text.
    EXPECT_FALSE(vcl::deliverGuarded([]() -> bool { throw 42; }));
    // The first run raises handled to 1 and returns true, which has to come through; a second run
    // would make it 2 and return false.
    EXPECT_TRUE(vcl::deliverGuarded([&] { return ++handled == 1; }));

    ASSERT_EQ(dialogs.shown.size(), 3);
    EXPECT_EQ(dialogs.shown[0].text, u"'12,x' is not a valid integer value"_s);
    EXPECT_EQ(dialogs.shown[0].caption, u"Pervista"_s);
    EXPECT_EQ(dialogs.shown[1].text, u"Acesso negado à pasta"_s);
    EXPECT_FALSE(dialogs.shown[2].text.isEmpty());
    EXPECT_EQ(handled, 1);
}
