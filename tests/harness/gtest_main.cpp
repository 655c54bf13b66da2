// The main of every test program: a QApplication on the offscreen platform
// (unless QT_QPA_PLATFORM says otherwise), then all tests.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The offscreen platform reports every window request it ignores; keep the
// test output for what matters.
QtMessageHandler g_previous = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("This plugin does not support"))
        || message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    g_previous = qInstallMessageHandler(quietHandler);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Files the program keeps per user (the host's recent drawings, the user's
    // program folder, the running copy's lock) go to folders of this test process: never the user's
    // own, and never shared with the test processes ctest runs beside it.
    QTemporaryDir userDirs;
    if (!userDirs.isValid())
        return 2;
    for (const char *var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        qputenv(var, QFile::encodeName(userDirs.path() + QLatin1Char('/') + QLatin1String(var)));
    // The runtime folder (the running copy's lock and socket) too: the
    // temporary folder itself, which only this user may enter, as the
    // system's must be.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(userDirs.path()));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
