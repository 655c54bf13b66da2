// Where a save writes: through links to the file they name, never over a
// folder, a device or a pipe, within the folder's limit on names, over a
// full file system without a trace, and what stopped saves left behind.
#include "dxf_test_util.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dxftest;
using host::Drawing;

namespace {

constexpr uid_t kNobody = 65534;

QByteArray oldBytes()
{
    return r12Fixture();
}

std::unique_ptr<Drawing> editedDrawing()
{
    auto d = Drawing::fromBytes(r12Fixture());
    d->setLayerColor(d->findLayer(QStringLiteral("WALL")), 9);
    return d;
}

// The files of a folder whose names say they are a save's temporary files.
QStringList leftovers(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.saving*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

// Saves the drawing to path in a child process, as user nobody when this
// process is root (so write permissions count); "" when it saved, else the
// error's description.
QString saveAsUser(Drawing &d, const QString &path)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return QStringLiteral("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        if (::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(3);
        QByteArray result;
        try {
            d.save(path);
        } catch (const acad::AcadError &e) {
            result = e.description().toUtf8();
            if (result.isEmpty())
                result = "(empty description)";
        }
        if (::write(fds[1], result.constData(), size_t(result.size())) < 0)
            ::_exit(4);
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray result;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        result.append(buf, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("the saving process failed (%1)").arg(status);
    return QString::fromUtf8(result);
}

// Everything under folder (links themselves) to user nobody, but `keep`.
void giveToNobody(const QString &folder, const QString &keep)
{
    ::lchown(QFile::encodeName(folder).constData(), kNobody, kNobody);
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        if (f.fileName() == keep)
            continue;
        ::lchown(QFile::encodeName(f.absoluteFilePath()).constData(), kNobody, kNobody);
        if (f.isDir() && !f.isSymLink())
            giveToNobody(f.absoluteFilePath(), keep);
    }
}

struct TargetCase {
    const char *what;
    // Makes the target in the folder and returns the path the user names.
    std::function<QString(const QString &folder)> make;
    // The file that must hold the saved drawing afterwards (relative to
    // the folder); empty when the save must fail.
    QString savedIn;
    // A part of the error's text when it must fail.
    QString error;
    // More to check afterwards.
    std::function<void(const QString &folder)> check;
    bool needsRoot = false;
};

QString bytesTo(const QString &path, const QByteArray &bytes)
{
    writeAll(path, bytes);
    return path;
}

void symlinkTo(const QString &target, const QString &link)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
}

bool isLinkTo(const QString &link, const QString &target)
{
    return QFileInfo(link).isSymLink() && QFile::symLinkTarget(link) == QFileInfo(target).absoluteFilePath();
}

const QString kLong = QString(251, QLatin1Char('a')) + QStringLiteral(".dxf"); // 255 bytes

const TargetCase kTargets[] = {
    {"a plain file", [](const QString &f) { return bytesTo(f + "/plan.dxf", oldBytes()); }, "plan.dxf", {},
     [](const QString &f) { EXPECT_EQ(readAll(f + "/plan.dxf.bak"), oldBytes()); }},
    {"a link into another folder",
     [](const QString &f) {
         QDir(f).mkdir("real");
         bytesTo(f + "/real/plan.dxf", oldBytes());
         symlinkTo("real/plan.dxf", f + "/plan.dxf");
         return f + "/plan.dxf";
     },
     "real/plan.dxf", {},
     [](const QString &f) {
         EXPECT_TRUE(isLinkTo(f + "/plan.dxf", f + "/real/plan.dxf"));
         EXPECT_EQ(readAll(f + "/real/plan.dxf.bak"), oldBytes());
         EXPECT_FALSE(QFileInfo::exists(f + "/plan.dxf.bak"));
     }},
    {"a link to a link",
     [](const QString &f) {
         bytesTo(f + "/real.dxf", oldBytes());
         symlinkTo(f + "/real.dxf", f + "/first.dxf");
         symlinkTo("first.dxf", f + "/plan.dxf");
         return f + "/plan.dxf";
     },
     "real.dxf", {},
     [](const QString &f) {
         EXPECT_TRUE(QFileInfo(f + "/plan.dxf").isSymLink());
         EXPECT_TRUE(QFileInfo(f + "/first.dxf").isSymLink());
     }},
    {"a link to a file not made yet",
     [](const QString &f) {
         QDir(f).mkdir("real");
         symlinkTo("real/new.dxf", f + "/plan.dxf");
         return f + "/plan.dxf";
     },
     "real/new.dxf", {}, [](const QString &f) { EXPECT_TRUE(QFileInfo(f + "/plan.dxf").isSymLink()); }},
    {"a link into a folder that does not exist",
     [](const QString &f) {
         symlinkTo("gone/new.dxf", f + "/plan.dxf");
         return f + "/plan.dxf";
     },
     {}, "whose folder does not exist",
     [](const QString &f) {
         EXPECT_TRUE(QFileInfo(f + "/plan.dxf").isSymLink());
         EXPECT_FALSE(QFileInfo::exists(f + "/gone"));
     }},
    {"a pipe",
     [](const QString &f) {
         EXPECT_EQ(::mkfifo(QFile::encodeName(f + "/plan.dxf").constData(), 0666), 0);
         return f + "/plan.dxf";
     },
     {}, "not a regular file",
     [](const QString &f) {
         struct stat st {};
         EXPECT_EQ(::lstat(QFile::encodeName(f + "/plan.dxf").constData(), &st), 0);
         EXPECT_TRUE(S_ISFIFO(st.st_mode));
     }},
    {"a device",
     [](const QString &f) {
         // The null device, made here (as root) or reached by a link.
         if (::mknod(QFile::encodeName(f + "/plan.dxf").constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
             symlinkTo("/dev/null", f + "/plan.dxf");
         return f + "/plan.dxf";
     },
     {}, "not a regular file",
     [](const QString &f) {
         struct stat st {};
         EXPECT_EQ(::stat(QFile::encodeName(f + "/plan.dxf").constData(), &st), 0);
         EXPECT_TRUE(S_ISCHR(st.st_mode));
     }},
    {"a folder",
     [](const QString &f) {
         QDir(f).mkdir("plan.dxf");
         return f + "/plan.dxf";
     },
     {}, "it is a folder", [](const QString &f) { EXPECT_TRUE(QFileInfo(f + "/plan.dxf").isDir()); }},
    {"a read-only file",
     [](const QString &f) {
         bytesTo(f + "/plan.dxf", oldBytes());
         QFile::setPermissions(f + "/plan.dxf", QFile::ReadOwner | QFile::ReadGroup);
         return f + "/plan.dxf";
     },
     {}, "the file is read-only", [](const QString &f) { EXPECT_EQ(readAll(f + "/plan.dxf"), oldBytes()); }},
    {"a file in a read-only folder",
     [](const QString &f) {
         QDir(f).mkdir("ro");
         bytesTo(f + "/ro/plan.dxf", oldBytes());
         QFile::setPermissions(f + "/ro", QFile::ReadOwner | QFile::ExeOwner);
         return f + "/ro/plan.dxf";
     },
     {}, "cannot make a file in the folder",
     [](const QString &f) {
         EXPECT_EQ(readAll(f + "/ro/plan.dxf"), oldBytes());
         EXPECT_EQ(QDir(f + "/ro").entryList(QDir::Files), QStringList{"plan.dxf"});
     }},
    {"a name of 255 bytes", [](const QString &f) { return bytesTo(f + "/" + kLong, oldBytes()); }, kLong, {},
     [](const QString &f) {
         // Its .bak's name is cut to fit.
         EXPECT_EQ(readAll(f + "/" + kLong.left(251) + ".bak"), oldBytes());
     }},
    {"a file with another name (hard link)",
     [](const QString &f) {
         bytesTo(f + "/plan.dxf", oldBytes());
         EXPECT_EQ(::link(QFile::encodeName(f + "/plan.dxf").constData(),
                          QFile::encodeName(f + "/other.dxf").constData()),
                   0);
         return f + "/plan.dxf";
     },
     "plan.dxf", {},
     [](const QString &f) {
         // Written in place: both names are still the one file.
         EXPECT_EQ(readAll(f + "/other.dxf"), readAll(f + "/plan.dxf"));
         struct stat a {}, b {};
         ASSERT_EQ(::stat(QFile::encodeName(f + "/plan.dxf").constData(), &a), 0);
         ASSERT_EQ(::stat(QFile::encodeName(f + "/other.dxf").constData(), &b), 0);
         EXPECT_EQ(a.st_ino, b.st_ino);
         EXPECT_EQ(a.st_nlink, 2u);
         EXPECT_EQ(readAll(f + "/plan.dxf.bak"), oldBytes());
     }},
    {"a file of another user the saver may write",
     [](const QString &f) {
         bytesTo(f + "/theirs.dxf", oldBytes());
         QFile::setPermissions(f + "/theirs.dxf", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                      | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
         return f + "/theirs.dxf";
     },
     "theirs.dxf", {},
     [](const QString &f) {
         // The saver may not give a file to root: it is written in place
         // and stays root's, with its permissions.
         struct stat st {};
         ASSERT_EQ(::stat(QFile::encodeName(f + "/theirs.dxf").constData(), &st), 0);
         EXPECT_EQ(st.st_uid, 0u);
         EXPECT_EQ(st.st_mode & 0777, 0666u);
     },
     true},
};

void PrintTo(const TargetCase &c, std::ostream *os)
{
    *os << c.what;
}

class DxfSaveTarget : public ::testing::TestWithParam<TargetCase> {};

} // namespace

TEST_P(DxfSaveTarget, SavesWhereTheUserMeansOrSaysWhyNot)
{
    const TargetCase &c = GetParam();
    const bool root = ::geteuid() == 0;
    if (c.needsRoot && !root)
        GTEST_SKIP() << "needs root to make another user's file";
    QTemporaryDir tmp;
    const QString folder = tmp.path();
    const QString path = c.make(folder);
    // As root the save runs as another user, for whom permissions count.
    if (root)
        giveToNobody(folder, QStringLiteral("theirs.dxf"));
    auto d = editedDrawing();
    const QByteArray saved = d->toBytes();
    const QString error = saveAsUser(*d, path);
    if (c.savedIn.isEmpty()) {
        EXPECT_TRUE(error.contains(c.error)) << str(error);
        EXPECT_TRUE(error.contains(path)) << str(error);
    } else {
        EXPECT_EQ(str(error), "");
        EXPECT_EQ(readAll(folder + "/" + c.savedIn), saved);
    }
    c.check(folder);
    // No temporary file is left anywhere.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        EXPECT_FALSE(it.next().contains(QLatin1String(".saving"))) << str(it.filePath());
    QFile::setPermissions(folder + "/ro", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

INSTANTIATE_TEST_SUITE_P(Targets, DxfSaveTarget, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<TargetCase> &i) {
                             std::string name;
                             for (const char *c = i.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

// A save keeps the file's permissions, owner and group (where the process
// may set them: root may).
TEST(DxfSave, KeepsModeOwnerAndGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file of another user";
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("plan.dxf"));
    writeAll(path, oldBytes());
    const QByteArray p = QFile::encodeName(path);
    ASSERT_EQ(::chown(p.constData(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(p.constData(), 0640), 0);
    editedDrawing()->save(path);
    struct stat st {};
    ASSERT_EQ(::stat(p.constData(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNobody);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_NE(readAll(path), oldBytes());
}

// What stopped saves of a file left behind goes at its next save; the
// temporary files of other files, of a save still running (it holds its
// file locked) and whatever merely looks alike stay.
TEST(DxfSave, LeftoversOfStoppedSavesOfTheFileGo)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    const QString path = dir + "/plan.dxf";
    writeAll(path, oldBytes());
    for (const char *name : {"plan.dxf.saving-Ab12Cd", "plan.dxf.saving-000000", "plan.dxf.saving-running",
                             "other.dxf.saving-Ab12Cd", "plan.dxf.saving-toolong", "plan.dxf.saving-x.dxf"})
        writeAll(dir + "/" + name, "partial");
    QDir(dir).mkdir("plan.dxf.saving-Folder");
    // The second name a save stopped while keeping the .bak leaves.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir + "/plan.dxf.bak.saving").constData()),
              0);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    // A save of the same file in progress elsewhere.
    writeAll(dir + "/plan.dxf.saving-Runnin", "partial");
    const int running = ::open(QFile::encodeName(dir + "/plan.dxf.saving-Runnin").constData(), O_RDONLY);
    ASSERT_GE(running, 0);
    ASSERT_EQ(::flock(running, LOCK_EX), 0);
    editedDrawing()->save(path);
    ::close(running);
    EXPECT_EQ(leftovers(dir),
              (QStringList{"other.dxf.saving-Ab12Cd", "plan.dxf.saving-Folder", "plan.dxf.saving-Runnin",
                           "plan.dxf.saving-running", "plan.dxf.saving-toolong", "plan.dxf.saving-x.dxf"}));
    // The file was replaced, not written in place for a name it has no more.
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 1u);
    EXPECT_EQ(readAll(path + ".bak"), oldBytes());
    // A file whose name is cut to fit: its leftovers carry the cut name.
    const QString longPath = dir + "/" + kLong;
    const QString cut = kLong.left(255 - 14) + ".saving-Zz9Zz9";
    writeAll(dir + "/" + cut, "partial");
    editedDrawing()->save(longPath);
    EXPECT_FALSE(QFileInfo::exists(dir + "/" + cut));
    EXPECT_EQ(readAll(longPath), editedDrawing()->toBytes());
}

// A save onto a full file system fails, says why and leaves the file and
// the folder as they were.  (A small memory file system is mounted where
// no other process sees it.)
TEST(DxfSave, FullFileSystemLeavesTheFileAsItWas)
{
    if (!inPrivateMounts()) {
        const std::string skipped = runInPrivateMounts();
        if (!skipped.empty())
            GTEST_SKIP() << skipped;
        return;
    }
    QTemporaryDir tmp;
    const QByteArray mountPoint = QFile::encodeName(tmp.path());
    if (::mount("lamoria-test", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    const QString path = tmp.filePath(QStringLiteral("plan.dxf"));
    writeAll(path, oldBytes());
    auto d = editedDrawing();
    // Enough objects to fill what is left.
    QByteArray big = oldBytes();
    const QByteArray line = "  0\nLINE\n  8\nWALL\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n";
    const int at = big.indexOf("ENTITIES\n") + 9;
    big.insert(at, line.repeated(2000));
    auto bigDrawing = Drawing::fromBytes(big);
    bigDrawing->setLayerColor(bigDrawing->findLayer(QStringLiteral("WALL")), 9);
    try {
        bigDrawing->save(path);
        ADD_FAILURE() << "saved onto a full file system";
    } catch (const acad::AcadError &e) {
        EXPECT_TRUE(e.description().contains(path)) << str(e.description());
        EXPECT_TRUE(e.description().contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << str(e.description());
    }
    EXPECT_TRUE(bigDrawing->isDirty());
    EXPECT_EQ(readAll(path), oldBytes());
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"plan.dxf"});
    // The small drawing still fits.
    d->save(path);
    EXPECT_EQ(readAll(path), d->toBytes());
    ::umount2(mountPoint.constData(), MNT_DETACH);
}
