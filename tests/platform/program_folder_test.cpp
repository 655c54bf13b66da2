// The program's folder: the executable's folder in a build tree, the user's
// data folder (seeded with the shipped files, keeping the user's own) once
// installed.
#include "platform/program_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(ProgramFolder, BuildTreeUsesTheExecutablesFolder)
{
    QTemporaryDir t;
    const QString exe = t.filePath(QStringLiteral("build/src"));
    QDir().mkpath(exe);
    EXPECT_EQ(platform::chooseProgramFolder(exe, t.filePath(QStringLiteral("user"))), exe);
    EXPECT_FALSE(QFileInfo::exists(t.filePath(QStringLiteral("user"))));
    EXPECT_TRUE(QDir(exe).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no probe file left";
}

TEST(ProgramFolder, InstalledUsesTheUserFolderSeededWithTheShippedFiles)
{
    QTemporaryDir t;
    const QString exe = t.filePath(QStringLiteral("usr/bin"));
    const QString shipped = t.filePath(QStringLiteral("usr/share/lamoria"));
    const QString user = t.filePath(QStringLiteral("home/.local/share/lamoria"));
    QDir().mkpath(exe);
    write(shipped + QStringLiteral("/VPLAYER_FREEZE_ON.txt"), "shipped on\r\n");
    write(shipped + QStringLiteral("/templates/sample.txt"), "shipped sample\r\n");
    EXPECT_EQ(platform::shippedDataFolder(exe), shipped);

    EXPECT_EQ(platform::chooseProgramFolder(exe, user), user);
    EXPECT_EQ(read(user + QStringLiteral("/VPLAYER_FREEZE_ON.txt")), "shipped on\r\n");
    EXPECT_EQ(read(user + QStringLiteral("/templates/sample.txt")), "shipped sample\r\n");

    // The user's edits survive the next start; a file the user removed
    // comes back; the user's own files stay.
    write(user + QStringLiteral("/VPLAYER_FREEZE_ON.txt"), "mine\r\n");
    QFile::remove(user + QStringLiteral("/templates/sample.txt"));
    write(user + QStringLiteral("/LAMOR.ini"), "[Option]\r\n");
    EXPECT_EQ(platform::chooseProgramFolder(exe, user), user);
    EXPECT_EQ(read(user + QStringLiteral("/VPLAYER_FREEZE_ON.txt")), "mine\r\n");
    EXPECT_EQ(read(user + QStringLiteral("/templates/sample.txt")), "shipped sample\r\n");
    EXPECT_EQ(read(user + QStringLiteral("/LAMOR.ini")), "[Option]\r\n");
}

} // namespace
