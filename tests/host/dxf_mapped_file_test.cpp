// A drawing served from the file cache keeps the bytes it read whatever
// another program then does to the file: truncating it, rewriting it,
// writing into it.  A file already open for writing is read instead.
#include "dxf_test_util.h"

#include "host/dxf/mapped_file.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dxftest;

namespace {

// The small fixture with enough lines to be mapped.
QByteArray bigFixture()
{
    QByteArray bytes = r12Fixture();
    QByteArray lines;
    for (int i = 0; i < 3000; ++i)
        lines += QStringLiteral("  0\nLINE\n  5\n%1\n  8\nWALL\n 10\n%2.5\n 20\n0.0\n 30\n0.0\n 11\n%3.0\n 21\n7.25\n 31\n0.0\n")
                     .arg(0x1000 + i, 0, 16)
                     .arg(i)
                     .arg(i + 3)
                     .toLatin1();
    const int at = bytes.indexOf("ENTITIES\n") + int(qstrlen("ENTITIES\n"));
    bytes.insert(at, lines);
    EXPECT_GE(size_t(bytes.size()), host::dxf::MappedFile::kMinSize);
    return bytes;
}

// Runs a shell command as another program; false when it did not finish
// in time (a writer left waiting on the drawing).
bool runWriter(const QString &command, qint64 *waitedMs = nullptr)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    const bool done = p.waitForFinished(20000) && p.exitCode() == 0;
    if (!done)
        ADD_FAILURE() << p.readAllStandardError().toStdString() << " exit " << p.exitCode();
    if (waitedMs)
        *waitedMs = t.elapsed();
    return done;
}

bool leasesWork(const QString &path)
{
    return host::dxf::MappedFile::open(path) != nullptr;
}

// The bytes of the mapping holding `at` (or of the file `path`) that are in
// this process's memory: its "Rss" in /proc/self/smaps, -1 when not found.
qint64 residentBytes(const void *at, const QString &path = QString())
{
    QFile f(QStringLiteral("/proc/self/smaps"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const auto address = quintptr(at);
    bool inside = false;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        // A mapping's own line ("7f23c1e00000-7f23cbe00000 r--p ...") starts
        // with a hex digit, its figures ("Rss:   1234 kB") with a name.
        const char c = line.at(0);
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) {
            const int dash = line.indexOf('-');
            const int space = line.indexOf(' ');
            bool ok1 = false, ok2 = false;
            const quintptr from = line.left(dash).toULongLong(&ok1, 16);
            const quintptr to = line.mid(dash + 1, space - dash - 1).toULongLong(&ok2, 16);
            inside = path.isEmpty() ? ok1 && ok2 && from <= address && address < to
                                    : line.endsWith(' ' + QFile::encodeName(path));
        } else if (inside && line.startsWith("Rss:")) {
            return line.mid(4).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    return -1;
}

struct Writer {
    const char *what;
    const char *command; // %1: the file
};

} // namespace

TEST(DxfMappedFile, OtherProgramsWritingTheFileLeaveTheDrawingAsRead)
{
    const Writer writers[] = {
        // truncate opens without waiting: refused at first, it gets
        // through once the drawing has let go.
        {"truncated", "for i in $(seq 100); do truncate -s 0 '%1' 2>/dev/null && exit 0; sleep 0.05; done; exit 1"},
        {"shortened", "for i in $(seq 100); do truncate -s 1000 '%1' 2>/dev/null && exit 0; sleep 0.05; done; exit 1"},
        {"rewritten", "printf 'not a drawing' > '%1'"},
        {"written into", "printf 'XXXXXXXXXXXXXXXX' | dd of='%1' bs=1 seek=40000 conv=notrunc status=none"},
        {"appended to", "printf '999\\nmore\\n' >> '%1'"},
    };
    const QByteArray original = bigFixture();
    for (const Writer &w : writers) {
        SCOPED_TRACE(w.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.dxf"));
        writeAll(path, original);
        if (!leasesWork(path))
            GTEST_SKIP() << "this file system grants no leases; drawings are read, not mapped";
        const auto dwg = host::Drawing::load(path);
        ASSERT_TRUE(dwg->servedFromFileCache());
        const QByteArray before = dwg->toBytes();
        // A second drawing of the same file holds a lease of its own.
        const auto twin = host::Drawing::load(path);
        ASSERT_TRUE(twin->servedFromFileCache());
        qint64 waited = 0;
        ASSERT_TRUE(runWriter(QString::fromLatin1(w.command).arg(path), &waited));
        EXPECT_LT(waited, 10000) << "the writer waited out the lease";
        EXPECT_NE(readAll(path), original) << "the writer did not write";
        EXPECT_FALSE(dwg->servedFromFileCache());
        EXPECT_FALSE(twin->servedFromFileCache());
        // Every byte as read, and every object still readable.
        EXPECT_EQ(dwg->toBytes(), before);
        EXPECT_EQ(twin->toBytes(), before);
        const host::EntityGeometry line = dwg->entityGeometry(dwg->findEntity(QStringLiteral("1BB7")));
        ASSERT_EQ(line.points.size(), 2u);
        EXPECT_EQ(line.points[1].x, 3002.0);
        EXPECT_EQ(line.points[1].y, 7.25);
        const QString copy = dir.filePath(QStringLiteral("copy.dxf"));
        dwg->save(copy);
        EXPECT_EQ(readAll(copy), before);
        // Saving over the changed file puts the drawing back.
        dwg->save(path);
        EXPECT_EQ(readAll(path), before);
    }
}

TEST(DxfMappedFile, FileOpenForWritingIsRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.dxf"));
    const QByteArray original = bigFixture();
    writeAll(path, original);
    QFile writer(path);
    ASSERT_TRUE(writer.open(QIODevice::ReadWrite));
    const auto dwg = host::Drawing::load(path);
    EXPECT_FALSE(dwg->servedFromFileCache());
    const QByteArray before = dwg->toBytes();
    writer.write("garbage garbage garbage");
    writer.resize(500);
    writer.close();
    EXPECT_EQ(dwg->toBytes(), before);
}

// Pages given back leave the process's memory and are read again from the
// file as they were; once they are the process's own, they stay, and giving
// them back must not bring a changed file in.
TEST(DxfMappedFile, ReleasedPagesLeaveTheProcessAndComeBackAsTheyWere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.dxf"));
    const QByteArray original = bigFixture();
    writeAll(path, original);
    auto file = host::dxf::MappedFile::open(path);
    if (!file)
        GTEST_SKIP() << "this file system grants no leases";
    ASSERT_EQ(file->size(), size_t(original.size()));
    const qint64 size = qint64(file->size());
    auto bytes = [&] { return QByteArray(file->data(), qsizetype(file->size())); };
    file->prefetch();
    EXPECT_GE(residentBytes(file->data()), size - 4096);
    file->release(0, file->size());
    EXPECT_EQ(residentBytes(file->data()), 0); // the last, partial page too
    EXPECT_EQ(bytes(), original);
    // A part given back is that part (whole pages inside it).
    file->release(0, file->size() / 2);
    const qint64 half = residentBytes(file->data());
    EXPECT_GT(half, size / 2 - 2 * 4096);
    EXPECT_LT(half, size / 2 + 2 * 4096);
    file->release(100, 70000);
    EXPECT_EQ(bytes(), original);

    file->makePrivate();
    EXPECT_TRUE(file->isPrivate());
    // The lease is gone: the writer does not wait.
    qint64 waited = 0;
    ASSERT_TRUE(runWriter(QStringLiteral("printf 'changed' | dd of='%1' bs=1 seek=0 conv=notrunc status=none").arg(path),
                          &waited));
    EXPECT_LT(waited, 10000);
    file->release(0, file->size());
    EXPECT_GE(residentBytes(file->data()), size - 4096);
    EXPECT_EQ(bytes(), original);
}

// A drawing holds none of its file's pages after its load, nor after a
// save that read them all.
TEST(DxfMappedFile, DrawingKeepsNoPagesOfItsFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.dxf"));
    const QByteArray original = bigFixture();
    writeAll(path, original);
    auto dwg = host::Drawing::load(path);
    if (!dwg->servedFromFileCache())
        GTEST_SKIP() << "this file system grants no leases";
    EXPECT_EQ(residentBytes(nullptr, path), 0);
    const QString copy = dir.filePath(QStringLiteral("copy.dxf"));
    dwg->save(copy);
    EXPECT_EQ(residentBytes(nullptr, path), 0);
    EXPECT_EQ(readAll(copy), original);
    EXPECT_TRUE(dwg->servedFromFileCache());
}

namespace {

// Whether the process is stopped, as /proc says (async-signal-safe: for a
// forked child).
bool isStopped(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buf[512];
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0)
        return false;
    buf[n] = 0;
    const char *close = std::strrchr(buf, ')');
    return close && close[1] == ' ' && (close[2] == 'T' || close[2] == 't');
}

// Run in a process of its own: a drawing is mapped, the process is asked
// to stop (Ctrl+Z), and while it is stopped another process opens the
// file for writing without waiting, writes into it and lets the first go
// on.  The exit code says what went wrong, 0 nothing.
[[noreturn]] void stopWhileAnotherWrites(const QString &file, const QByteArray &original)
{
    // A process group of its own, under the test's: where the tests run
    // in one whose parent is outside their session (an orphaned group), the
    // system would take no stop.
    ::setpgid(0, 0);
    const QByteArray path = QFile::encodeName(file);
    auto dwg = host::Drawing::load(file);
    if (!dwg->servedFromFileCache())
        std::_Exit(10);
    const pid_t self = ::getpid();
    const pid_t writer = ::fork();
    if (writer < 0)
        std::_Exit(11);
    if (writer == 0) {
        for (int i = 0; i < 1000 && !isStopped(self); ++i)
            ::usleep(10000);
        int code = isStopped(self) ? 0 : 2;
        const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
        if (fd < 0)
            code = 3; // the drawing still holds the file
        else if (::write(fd, "changed", 7) != 7 || ::close(fd) != 0)
            code = 4;
        ::kill(self, SIGCONT);
        ::_exit(code);
    }
    ::raise(SIGTSTP);
    int status = 0;
    while (::waitpid(writer, &status, 0) < 0)
        if (errno != EINTR)
            std::_Exit(12);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::_Exit(20 + (WIFEXITED(status) ? WEXITSTATUS(status) : 9));
    if (readAll(file).left(7) != "changed")
        std::_Exit(30);
    if (dwg->servedFromFileCache())
        std::_Exit(31);
    const QString copy = file + QStringLiteral(".copy");
    dwg->save(copy);
    std::_Exit(readAll(copy) == original ? 0 : 32);
}

} // namespace

// A stopped process answers no lease break, and the system lets writers go
// on after a while: a drawing's process asked to stop first makes its
// bytes its own and lets go of the file, then stops.
TEST(DxfMappedFile, AStopLetsGoOfTheFileFirst)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.dxf"));
    const QByteArray original = bigFixture();
    writeAll(path, original);
    if (!leasesWork(path))
        GTEST_SKIP() << "this file system grants no leases";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(stopWhileAnotherWrites(path, original), ::testing::ExitedWithCode(0), "");
}

TEST(DxfMappedFile, SmallAndSpecialFilesAreRead)
{
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small.dxf"));
    writeAll(small, r12Fixture());
    EXPECT_EQ(host::dxf::MappedFile::open(small), nullptr);
    EXPECT_FALSE(host::Drawing::load(small)->servedFromFileCache());
    EXPECT_EQ(host::dxf::MappedFile::open(dir.path()), nullptr);
    EXPECT_EQ(host::dxf::MappedFile::open(dir.filePath(QStringLiteral("missing.dxf"))), nullptr);
}

// Where a lease may not see every writer the file is read, not mapped: a
// file under an overlay (as in a container) can be changed in the folder
// the overlay is made of, past the overlay's file that holds the lease.
// Mounted where no other process sees it.
TEST(DxfMappedFile, OverlayFilesAreRead)
{
    if (!inPrivateMounts()) {
        const std::string skipped = runInPrivateMounts();
        if (!skipped.empty())
            GTEST_SKIP() << skipped;
        return;
    }
    QTemporaryDir tmp;
    const QByteArray base = QFile::encodeName(tmp.path());
    if (::mount("lamoria-test", base.constData(), "tmpfs", 0, nullptr) != 0)
        GTEST_SKIP() << "cannot mount a file system here: " << std::strerror(errno);
    for (const char *sub : {"lower", "upper", "work", "merged"})
        QDir(tmp.path()).mkdir(QLatin1String(sub));
    const QByteArray original = bigFixture();
    writeAll(tmp.filePath(QStringLiteral("lower/d.dxf")), original);
    // A file of the memory file system itself is mapped.
    writeAll(tmp.filePath(QStringLiteral("plain.dxf")), original);
    EXPECT_TRUE(host::Drawing::load(tmp.filePath(QStringLiteral("plain.dxf")))->servedFromFileCache());
    const QByteArray options = "lowerdir=" + base + "/lower,upperdir=" + base + "/upper,workdir=" + base + "/work";
    if (::mount("overlay", (base + "/merged").constData(), "overlay", 0, options.constData()) != 0) {
        const int e = errno;
        ::umount2(base.constData(), MNT_DETACH);
        GTEST_SKIP() << "cannot mount an overlay here: " << std::strerror(e);
    }
    const QString merged = tmp.filePath(QStringLiteral("merged/d.dxf"));
    EXPECT_EQ(host::dxf::MappedFile::open(merged), nullptr);
    const auto dwg = host::Drawing::load(merged);
    EXPECT_FALSE(dwg->servedFromFileCache());
    // Another program changes the file in the overlay's upper folder.
    writeAll(tmp.filePath(QStringLiteral("upper/d.dxf")), "changed");
    const QString copy = tmp.filePath(QStringLiteral("copy.dxf"));
    dwg->save(copy);
    EXPECT_EQ(readAll(copy), original);
    ::umount2((base + "/merged").constData(), MNT_DETACH);
    ::umount2(base.constData(), MNT_DETACH);
}

namespace {

// Run in a process of its own: a mapped drawing whose file is shortened
// while its lease does not hold the writer back (as when the process was
// stopped longer than the system waits).  The exit code says what went
// wrong, 0 nothing; the process must not be killed.
[[noreturn]] void shortenBehindTheLease(const QString &file, const QByteArray &original)
{
    auto dwg = host::Drawing::load(file);
    if (!dwg->servedFromFileCache())
        std::_Exit(10);
    dwg->setLayerColor(dwg->findLayer(QStringLiteral("WALL")), 9);
    dwg->mappedSource()->letGoKeepingPages();
    if (::truncate(QFile::encodeName(file).constData(), 1000) != 0)
        std::_Exit(11);
    const QString copy = file + QStringLiteral(".copy");
    for (const QString &target : {copy, file}) {
        try {
            dwg->save(target);
            std::_Exit(20);
        } catch (const acad::AcadError &e) {
            if (e.number() != acad::err::FileError || !e.description().contains(QLatin1String("changed on disk"))
                || !e.description().contains(target) || !e.description().contains(file))
                std::_Exit(21);
        }
    }
    // Nothing was written, the drawing is still open with its change.
    if (QFileInfo::exists(copy) || readAll(file).size() != 1000 || original.size() <= 1000)
        std::_Exit(22);
    if (!dwg->sourceLost() || !dwg->isDirty() || dwg->layerColor(dwg->findLayer(QStringLiteral("WALL"))) != 9)
        std::_Exit(23);
    std::_Exit(0);
}

} // namespace

TEST(DxfMappedFile, PagesVanishingBehindTheLeaseAreAFileError)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.dxf"));
    const QByteArray original = bigFixture();
    writeAll(path, original);
    if (!leasesWork(path))
        GTEST_SKIP() << "this file system grants no leases";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(shortenBehindTheLease(path, original), ::testing::ExitedWithCode(0), "");
}
