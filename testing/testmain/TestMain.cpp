// The one main of every test executable.
//
// ctest lists the cases by running the binary with --gtest_list_tests and
// without the test's environment, so the offscreen platform is chosen here,
// before any application object exists, or a widget test would abort looking
// for a display.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

#ifdef STORE_TEST_GUI
#include <QApplication>
#else
#include <QCoreApplication>
#endif

// Qt keeps process-wide caches alive until exit; they are not leaks of ours.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The programs a test starts inherit these: a sanitized child must not fail
    // its exit on Qt's caches either, and debug chatter hides a test's output.
    if (qEnvironmentVariableIsEmpty("ASAN_OPTIONS"))
        qputenv("ASAN_OPTIONS", "detect_leaks=0");
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "*.debug=false");
    // A private runtime folder keeps Qt from warning about a missing or shared one.
    QTemporaryDir runtimeDir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeDir.isValid()) {
        QFile::setPermissions(runtimeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
    }

    ::testing::InitGoogleTest(&argc, argv);
#ifdef STORE_TEST_GUI
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
