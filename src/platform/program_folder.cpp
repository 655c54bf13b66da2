/*
 * Decides where the program keeps its folder. defaultProgramFolder passes the executable's folder
 * and a user data folder to chooseProgramFolder. That function keeps the executable's folder when
 * no shipped data folder sits beside it and the folder can be written. Otherwise it creates the
 * user folder and, for an installed program, seeds it with the shipped files.
 */
#include "platform/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {

// Copies every file of from into to that to does not have yet.
void seed(const QString &from, const QString &to)
{
    // Walks the subfolders as well, so nested template folders are mirrored under the same
    // relative paths.
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    const QDir source(from);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = QDir(to).filePath(source.relativeFilePath(file));
        // A file the user already has is never overwritten.
        if (QFileInfo::exists(target))
            continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        // Owner read and write are added so the user can edit copies taken from read-only shipped
        // files.
        if (QFile::copy(file, target))
            QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner | QFile::ReadOwner);
    }
}

bool writableFolder(const QString &folder)
{
    // Asked of the file system itself: a probe file is made and removed.
    QFile probe(QDir(folder).filePath(QStringLiteral(".lamoria-write-test")));
    // Opening with WriteOnly creates the probe, so this answers for the actual folder rather than
    // for permission bits.
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

} // namespace

QString shippedDataFolder(const QString &executableFolder)
{
    const QDir exe(executableFolder);
    // Only an executable in a folder named "bin" can have shipped data. For example, "/usr/bin"
    // looks for "/usr/share/lamoria".
    if (exe.dirName() != QLatin1String("bin"))
        return QString();
    const QString shipped = QDir::cleanPath(exe.absoluteFilePath(QStringLiteral("../share/lamoria")));
    return QFileInfo(shipped).isDir() ? shipped : QString();
}

QString chooseProgramFolder(const QString &executableFolder, const QString &userFolder)
{
    const QString shipped = shippedDataFolder(executableFolder);
    // A build tree (no shipped data) whose folder can be written is used as it is.
    if (shipped.isEmpty() && writableFolder(executableFolder))
        return executableFolder;
    // When the user folder cannot be created, the executable's folder is returned even if it
    // cannot be written.
    if (!QDir().mkpath(userFolder))
        return executableFolder;
    if (!shipped.isEmpty())
        seed(shipped, userFolder);
    return userFolder;
}

QString defaultProgramFolder()
{
    const QString exe = QCoreApplication::applicationDirPath();
    const QString user =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/lamoria");
    return chooseProgramFolder(exe, user);
}

} // namespace platform
