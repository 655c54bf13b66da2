// The drawing model over the lossless records: errors, the records and
// their edits, load, create and save.
#include "host/dxf/drawing_impl.h"
#include "host/dxf/model_helpers.h"
#include "host/dxf/new_drawing.h"
#include "host/dxf/undo_log.h"
#include "host/dxf/error_texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

using namespace dxf;

DxfError::DxfError(QString file, qint64 line, QString message)
    : acad::AcadError(acad::err::FileError,
                      line > 0 ? QStringLiteral("%1: line %2: %3").arg(file).arg(line).arg(message)
                               : QStringLiteral("%1: %2").arg(file, message)),
      m_file(std::move(file)), m_line(line), m_message(std::move(message))
{
}

AsciiStyle Drawing::Impl::styleOf(std::int32_t r) const
{
    AsciiStyle s = style;
    if (fmt != Format::Ascii)
        return s;
    const std::string_view b = recBytes(r);
    const size_t nl = b.find('\n');
    if (nl != std::string_view::npos) {
        s.crlf = nl > 0 && b[nl - 1] == '\r';
        s.padCodes = !b.empty() && b[0] == ' ';
    }
    return s;
}

RecordEditor Drawing::Impl::editor(std::int32_t r) const
{
    return RecordEditor(std::string(recBytes(r)), fmt, styleOf(r));
}

void Drawing::Impl::commit(std::int32_t r, RecordEditor &ed)
{
    undo->record(r);
    Rec &x = recs[size_t(r)];
    if (x.kind != RecKind::TableEntry && x.kind != RecKind::Table && r != headerRec)
        ++objectRevision;
    if (x.edit < 0) {
        x.edit = std::int32_t(edits.size());
        edits.push_back(ed.takeBytes());
    } else {
        edits[size_t(x.edit)] = ed.takeBytes();
    }
    dirty = true;
}

std::int32_t Drawing::Impl::appendRecord(std::string bytes, RecKind kind)
{
    Rec x;
    x.kind = kind;
    x.inserted = true;
    x.edit = std::int32_t(edits.size());
    edits.push_back(std::move(bytes));
    recs.push_back(x);
    return std::int32_t(recs.size() - 1);
}

std::uint64_t Drawing::Impl::newHandle()
{
    undo->handles();
    handseedChanged = true;
    return nextHandle++;
}

void dxf::adviseHugePages(const void *p, size_t n)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(p) + huge - 1) & ~(huge - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(p) + n) & ~(huge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)p;
    (void)n;
#endif
}

Drawing::Drawing() : d(std::make_unique<Impl>())
{
    d->undo = std::make_unique<UndoLog>(*d);
}
Drawing::~Drawing()
{
    // Whatever still reads the drawing beside this thread stops first.
    if (d)
        d->aboutToChange();
}

namespace {

// The whole file in one read of the size the file has; a file that
// changes meanwhile (another program writing or truncating it) is read
// again the careful way.
QByteArray readWholeFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DxfError(path, 0, QStringLiteral("cannot open the file: %1").arg(f.errorString()));
    const int fd = f.handle();
    struct stat before {};
    if (fd >= 0 && ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode) && before.st_size > 0
        && before.st_size < (qint64(1) << 40)) {
        QByteArray bytes(qsizetype(before.st_size), Qt::Uninitialized);
        dxf::adviseHugePages(bytes.constData(), size_t(bytes.size()));
        const size_t want = size_t(before.st_size);
        // Bytes [from, to) of the file into their place; true when all came.
        auto readRange = [fd, buf = bytes.data()](size_t from, size_t to) {
            while (from < to) {
                const ssize_t n = ::pread(fd, buf + from, to - from, off_t(from));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return false;
                from += size_t(n);
            }
            return true;
        };
        // A big file is read in two halves at once: copying it and having
        // its pages made takes one core about as long as reading a quarter
        // of it.  The halves meet on a 2 MiB boundary of the buffer, so
        // no huge page is filled by both.
        size_t half = 0;
        if (want >= (size_t(16) << 20) && std::thread::hardware_concurrency() >= 2) {
            const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(bytes.constData());
            const std::uintptr_t mid = (base + want / 2) & ~((std::uintptr_t(2) << 20) - 1);
            half = mid > base ? size_t(mid - base) : 0;
        }
        std::thread second;
        bool secondAll = true;
        if (half > 0) {
            try {
                secondAll = false;
                second = std::thread([&] { secondAll = readRange(half, want); });
            } catch (const std::system_error &) {
                half = 0; // no thread to be had: one reads it all
                secondAll = true;
            }
        }
        bool all = readRange(0, half > 0 ? half : want);
        if (second.joinable())
            second.join();
        all = all && secondAll;
        char probe;
        struct stat after {};
        if (all && ::pread(fd, &probe, 1, off_t(want)) == 0 && ::fstat(fd, &after) == 0
            && after.st_size == before.st_size && after.st_mtim.tv_sec == before.st_mtim.tv_sec
            && after.st_mtim.tv_nsec == before.st_mtim.tv_nsec)
            return bytes;
        f.seek(0);
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw DxfError(path, 0, QStringLiteral("cannot read the file: %1").arg(f.errorString()));
    return bytes;
}

} // namespace

std::unique_ptr<Drawing> Drawing::load(const QString &path)
{
    // A file nobody writes is served from the system's file cache; it is
    // read into the process only where that cannot be kept so.
    std::unique_ptr<dxf::MappedFile> mapped = dxf::MappedFile::open(path);
    if (!mapped)
        return fromBytes(readWholeFile(path), path);
    std::unique_ptr<Drawing> dwg(new Drawing());
    dwg->d->src = QByteArray::fromRawData(mapped->data(), qsizetype(mapped->size()));
    dwg->d->mapped = std::move(mapped);
    // Pages that vanished while they were read (the file shortened where
    // the lease did not hold the writer back) read as zeros: whatever the
    // reading made of them, the file changed.
    try {
        dwg->d->parse(path);
    } catch (const DxfError &) {
        if (!dwg->sourceLost())
            throw;
    }
    if (dwg->sourceLost())
        throw DxfError(path, 0, QStringLiteral("the file changed on disk while it was read"));
    // What the reading left mapped goes back to the file cache too.
    dwg->d->releaseSource(0, size_t(dwg->d->src.size()));
    return dwg;
}

std::unique_ptr<Drawing> Drawing::fromBytes(const QByteArray &bytes, const QString &fileName)
{
    return fromBytes(bytes, fileName, -1);
}

std::unique_ptr<Drawing> Drawing::fromBytes(const QByteArray &bytes, const QString &fileName, qint64 splitAt,
                                            qint64 laterAt)
{
    std::unique_ptr<Drawing> dwg(new Drawing());
    dwg->d->src = bytes;
    dwg->d->parse(fileName.isEmpty() ? QStringLiteral("(drawing)") : fileName, splitAt, laterAt);
    return dwg;
}

QByteArray Drawing::newDrawingTemplate()
{
    return dxf::newDrawingBytes();
}

std::unique_ptr<Drawing> Drawing::createNew()
{
    return fromBytes(newDrawingTemplate(), QStringLiteral("Drawing1.dwg"));
}

QByteArray Drawing::toBytes() const
{
    QByteArray out;
    out.reserve(d->src.size() + 4096);
    d->writeTo([&](std::string_view s) { out.append(s.data(), qsizetype(s.size())); });
    return out;
}

namespace {

// Why a save failed, in the host's language.
QString saveText(const char *source)
{
    return errorText(source);
}

[[noreturn]] void saveError(const QString &path, const QString &why)
{
    throw acad::AcadError(acad::err::FileError,
                          saveText(QT_TRANSLATE_NOOP("host::AcadError", "Cannot save %1: %2")).arg(path, why));
}

QString errnoText(int e)
{
    return QString::fromLocal8Bit(std::strerror(e));
}

// Writes the bytes and, every megabyte, asks the system to start
// putting what was written on the disk, so the disk works while the rest is
// made and the closing fsync has little left to wait for.
struct FileWriter {
    int fd;
    size_t written = 0;
    size_t flushed = 0; // bytes whose write-back was started

    bool write(const char *p, size_t n);
};

bool writeAll(int fd, const char *p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

bool FileWriter::write(const char *p, size_t n)
{
    constexpr size_t kStep = size_t(1) << 20;
    while (n > 0) {
        const size_t piece = std::min(n, kStep);
        if (!writeAll(fd, p, piece))
            return false;
        p += piece;
        n -= piece;
        written += piece;
#ifdef __linux__
        if (written - flushed >= kStep) {
            // Only a head start: failures show in the fsync that follows.
            ::sync_file_range(fd, off_t(flushed), off_t(written - flushed), SYNC_FILE_RANGE_WRITE);
            flushed = written;
        }
#endif
    }
    return true;
}

// The file a save writes: the path the user named with its symbolic links
// followed, so a link stays a link and its target gets the drawing.
struct SaveTarget {
    QByteArray file;   // the file itself (no link)
    QByteArray folder; // its folder
    QByteArray name;   // its name in that folder
    bool exists = false;
    bool throughLink = false;
    struct stat st {};
};

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

SaveTarget resolveTarget(const QString &path)
{
    SaveTarget t;
    QByteArray p = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    for (int hops = 0;; ++hops) {
        if (::lstat(p.constData(), &t.st) != 0) {
            if (errno != ENOENT)
                saveError(path, errnoText(errno));
            break;
        }
        if (!S_ISLNK(t.st.st_mode)) {
            t.exists = true;
            break;
        }
        if (hops >= 40)
            saveError(path, errnoText(ELOOP));
        std::string link(size_t(t.st.st_size > 0 ? t.st.st_size : PATH_MAX) + 1, '\0');
        const ssize_t n = ::readlink(p.constData(), link.data(), link.size());
        if (n < 0 || size_t(n) >= link.size())
            saveError(path, errnoText(n < 0 ? errno : ENAMETOOLONG));
        const QByteArray to(link.data(), qsizetype(n));
        p = to.startsWith('/') ? to : folderOf(p) + '/' + to;
        t.throughLink = true;
    }
    t.file = p;
    t.folder = folderOf(p);
    t.name = p.mid(p.lastIndexOf('/') + 1);
    if (t.exists) {
        if (S_ISDIR(t.st.st_mode))
            saveError(path, saveText(QT_TRANSLATE_NOOP("host::AcadError", "it is a folder")));
        if (!S_ISREG(t.st.st_mode))
            saveError(path, saveText(QT_TRANSLATE_NOOP("host::AcadError",
                                                       "it is not a regular file (a device, a pipe or a socket); "
                                                       "it is left as it is")));
        // A write-protected file is not replaced.
        if (::access(p.constData(), W_OK) != 0)
            saveError(path, saveText(QT_TRANSLATE_NOOP("host::AcadError", "the file is read-only")));
    } else if (t.throughLink) {
        // A link to a file not made yet: the file is made where the link
        // says, if its folder is there.
        struct stat dir {};
        if (::stat(t.folder.constData(), &dir) != 0 || !S_ISDIR(dir.st_mode))
            saveError(path, saveText(QT_TRANSLATE_NOOP("host::AcadError",
                                                       "it is a link to %1, whose folder does not exist"))
                                .arg(QFile::decodeName(p)));
    }
    return t;
}

// The longest name the folder takes.
size_t nameMax(const QByteArray &folder)
{
    const long n = ::pathconf(folder.constData(), _PC_NAME_MAX);
    return n > 0 ? size_t(n) : size_t(NAME_MAX);
}

// name + suffix, the name cut (between characters) so the whole fits max
// bytes.
QByteArray fitName(const QByteArray &name, const QByteArray &suffix, size_t max)
{
    qsizetype keep = name.size();
    if (size_t(keep) + size_t(suffix.size()) > max) {
        keep = max > size_t(suffix.size()) ? qsizetype(max - size_t(suffix.size())) : 0;
        // Not inside a UTF-8 sequence.
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
            --keep;
    }
    return name.left(keep) + suffix;
}

constexpr char kSaving[] = ".saving-";

// The temporary files of saves of this file that were stopped (the process
// killed, the machine down) go: files named as this file's temporary files
// are, that no save holds locked.
void removeLeftovers(const SaveTarget &t, const QByteArray &prefix)
{
    DIR *dir = ::opendir(t.folder.constData());
    if (!dir)
        return;
    std::vector<QByteArray> found;
    while (const dirent *e = ::readdir(dir)) {
        const size_t len = std::strlen(e->d_name);
        if (len != size_t(prefix.size()) + 6 || std::memcmp(e->d_name, prefix.constData(), size_t(prefix.size())) != 0)
            continue;
        if (std::all_of(e->d_name + prefix.size(), e->d_name + len,
                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
            found.emplace_back(e->d_name, qsizetype(len));
    }
    ::closedir(dir);
    for (const QByteArray &name : found) {
        const QByteArray file = t.folder + '/' + name;
        const int fd = ::open(file.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat now {};
            // Still the same file under that name.
            if (::lstat(file.constData(), &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev)
                ::unlink(file.constData());
        }
        ::close(fd);
    }
}

// A temporary file beside the target, locked while the save writes it so
// that no other save takes it for a leftover.
int makeTemporary(const SaveTarget &t, const QByteArray &prefix, QByteArray &tmpPath, const QString &path)
{
    for (int attempt = 0;; ++attempt) {
        QByteArray tmpl = t.folder + '/' + prefix + "XXXXXX";
        const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
        if (fd < 0)
            saveError(path, saveText(QT_TRANSLATE_NOOP("host::AcadError", "cannot make a file in the folder %1: %2"))
                                .arg(QFile::decodeName(t.folder), errnoText(errno)));
        ::flock(fd, LOCK_EX | LOCK_NB);
        struct stat mine {}, named {};
        // Another save may have taken it for a leftover before the lock.
        if (::fstat(fd, &mine) == 0 && ::lstat(tmpl.constData(), &named) == 0 && mine.st_ino == named.st_ino
            && mine.st_dev == named.st_dev) {
            tmpPath = tmpl;
            return fd;
        }
        ::close(fd);
        if (attempt >= 10)
            saveError(path, errnoText(EEXIST));
    }
}

// Copies the file `from` (open) into `to` from its start and cuts `to` to
// its length; false with errno on failure.
bool copyInto(int from, int to, off_t length)
{
    std::vector<char> buf(size_t(1) << 20);
    off_t at = 0;
    while (at < length) {
        const ssize_t n = ::pread(from, buf.data(), std::min(buf.size(), size_t(length - at)), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(to, buf.data() + done, size_t(n - done), at + done);
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += w;
        }
        at += n;
    }
    return ::ftruncate(to, length) == 0;
}

// Makes the folder's entries durable.  A file system that cannot sync a
// folder (EINVAL) has nothing to make durable that way.
int syncFolder(const QByteArray &folder)
{
    const int dfd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return errno;
    int e = 0;
    if (::fsync(dfd) != 0 && errno != EINVAL)
        e = errno;
    ::close(dfd);
    return e;
}

} // namespace

dxf::MappedFile *Drawing::mappedSource() const { return d->mapped.get(); }
bool Drawing::sourceLost() const { return d->mapped && d->mapped->lost(); }

void Drawing::save(const QString &path)
{
    // Bytes of the file that vanished under the drawing (another program
    // truncated it where its lease did not hold) cannot be written back.
    if (sourceLost())
        saveError(path, saveText(QT_TRANSLATE_NOOP("host::AcadError", "the file changed on disk (%1)"))
                            .arg(QFile::decodeName(d->mapped->path())));
    SaveTarget target = resolveTarget(path);
    const QByteArray &targetPath = target.file;
    const size_t maxName = nameMax(target.folder);
    const QByteArray tmpPrefix = fitName(target.name, QByteArray(kSaving) + "XXXXXX", maxName).chopped(6);
    removeLeftovers(target, tmpPrefix);
    const QByteArray bak = target.folder + '/' + fitName(target.name, ".bak", maxName);
    const QByteArray bakTmp = target.folder + '/' + fitName(target.name, ".bak.saving", maxName);
    // A save stopped while it kept the .bak leaves a second name of the
    // file behind: .bak.saving goes, and .bak is replaced below; neither
    // counts among the file's names.
    if (target.exists) {
        struct stat now {}, old {};
        if (::unlink(bakTmp.constData()) == 0 && ::lstat(targetPath.constData(), &now) == 0)
            target.st.st_nlink = now.st_nlink;
        if (::lstat(bak.constData(), &old) == 0 && old.st_ino == target.st.st_ino && old.st_dev == target.st.st_dev
            && target.st.st_nlink > 1)
            --target.st.st_nlink;
    }
    QByteArray tmpPath;
    const int fd = makeTemporary(target, tmpPrefix, tmpPath, path);
    auto abandon = [&](const QString &why) {
        ::close(fd);
        ::unlink(tmpPath.constData());
        saveError(path, why);
    };
    // The file keeps its owner, group and permissions.  Where the process
    // may not give the new file the owner or group, or the file has other
    // names (hard links), the file itself is written over once the new
    // bytes are safe beside it, so it stays the file it was.
    bool inPlace = false;
    if (target.exists) {
        inPlace = target.st.st_nlink > 1;
        if (!inPlace && (target.st.st_uid != ::geteuid() || target.st.st_gid != ::getegid())
            && ::fchown(fd, target.st.st_uid, target.st.st_gid) != 0) {
            if (errno != EPERM)
                abandon(saveText(QT_TRANSLATE_NOOP("host::AcadError", "cannot keep the file's owner: %1"))
                            .arg(errnoText(errno)));
            inPlace = true;
        }
        if (::fchmod(fd, target.st.st_mode & 07777) != 0)
            abandon(saveText(QT_TRANSLATE_NOOP("host::AcadError", "cannot keep the file's permissions: %1"))
                        .arg(errnoText(errno)));
    } else {
        // The usual permissions of a new file (0666 less the umask).
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(fd, 0666 & ~mask) != 0)
            abandon(saveText(QT_TRANSLATE_NOOP("host::AcadError", "cannot set the file's permissions: %1"))
                        .arg(errnoText(errno)));
    }
    std::string buffer;
    buffer.reserve(1 << 20);
    bool ok = true;
    int err = 0;
    FileWriter out{fd};
    // The file's pages a save reads whole are mapped in one call, not
    // faulted in one by one, on a second thread while this one walks the
    // records to the first run it writes; they go back to the file cache
    // while the system makes the new file durable.
    struct Joined {
        std::thread thread;
        ~Joined() { wait(); }
        // Runs the work beside this thread, or here when no thread is to
        // be had.
        void start(std::function<void()> work)
        {
            try {
                thread = std::thread(work);
            } catch (const std::system_error &) {
                work();
            }
        }
        void wait()
        {
            if (thread.joinable())
                thread.join();
        }
    } pages;
    dxf::MappedFile *const mapped = d->mapped.get();
    if (mapped)
        pages.start([mapped] { mapped->prefetch(); });
    d->writeTo([&](std::string_view s) {
        if (!ok)
            return;
        if (buffer.size() + s.size() > (1u << 20)) {
            if (!out.write(buffer.data(), buffer.size())) {
                ok = false;
                err = errno;
                return;
            }
            buffer.clear();
        }
        if (s.size() > (1u << 20)) {
            if (!out.write(s.data(), s.size())) {
                ok = false;
                err = errno;
            }
            return;
        }
        buffer.append(s);
    });
    if (ok && !out.write(buffer.data(), buffer.size())) {
        ok = false;
        err = errno;
    }
    pages.wait();
    if (mapped) {
        const size_t size = size_t(d->src.size());
        pages.start([this, size] { d->releaseSource(0, size); });
    }
    if (!ok)
        abandon(errnoText(err));
    // What was written came from pages that vanished meanwhile.
    if (sourceLost()) {
        pages.wait();
        abandon(saveText(QT_TRANSLATE_NOOP("host::AcadError", "the file changed on disk (%1)"))
                    .arg(QFile::decodeName(d->mapped->path())));
    }
    if (::fsync(fd) != 0)
        abandon(errnoText(errno));
    // The file it replaces stays as .bak (its name cut to fit the folder's
    // limit where need be).
    if (target.exists) {
        ::unlink(bakTmp.constData());
        // A file written in place keeps its inode: its .bak is a copy.
        bool made = !inPlace && ::link(targetPath.constData(), bakTmp.constData()) == 0;
        if (!made)
            made = QFile::copy(QFile::decodeName(targetPath), QFile::decodeName(bakTmp));
        if (!made || ::rename(bakTmp.constData(), bak.constData()) != 0) {
            const int e = errno;
            ::unlink(bakTmp.constData());
            abandon(saveText(QT_TRANSLATE_NOOP("host::AcadError", "cannot keep the previous file as .bak (%1)"))
                        .arg(errnoText(e)));
        }
        // Where .bak already was this file (a save stopped before its
        // rename), the rename leaves both names.
        ::unlink(bakTmp.constData());
    }
    if (inPlace) {
        // The drawing's own bytes may be that file's: they become the
        // process's own before the file changes.
        if (mapped) {
            pages.wait();
            mapped->makePrivate();
        }
        const struct stat &was = target.st;
        const int to = ::open(targetPath.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (to < 0 || ::fstat(to, &st) != 0 || st.st_ino != was.st_ino || st.st_dev != was.st_dev) {
            const int e = to < 0 ? errno : EBUSY;
            if (to >= 0)
                ::close(to);
            abandon(errnoText(e));
        }
        if (!copyInto(fd, to, off_t(out.written)) || ::fsync(to) != 0) {
            const int e = errno;
            ::close(to);
            ::close(fd);
            // The whole drawing stays in the temporary file, and the user
            // is told where.
            saveError(path, saveText(QT_TRANSLATE_NOOP("host::AcadError",
                                                       "the file was only partly written (%1); the whole drawing "
                                                       "is in %2"))
                                .arg(errnoText(e), QFile::decodeName(tmpPath)));
        }
        ::close(to);
        ::close(fd);
        ::unlink(tmpPath.constData());
    } else {
        if (::close(fd) != 0) {
            const int e = errno;
            ::unlink(tmpPath.constData());
            saveError(path, errnoText(e));
        }
        if (::rename(tmpPath.constData(), targetPath.constData()) != 0) {
            const int e = errno;
            ::unlink(tmpPath.constData());
            saveError(path, errnoText(e));
        }
    }
    // The rename (or the temporary file's removal) made durable too.
    if (const int e = syncFolder(target.folder))
        saveError(path, saveText(QT_TRANSLATE_NOOP("host::AcadError",
                                                   "the file was written, but its folder could not be made "
                                                   "durable: %1"))
                            .arg(errnoText(e)));
    d->dirty = false;
}

bool Drawing::isDirty() const { return d->dirty; }
bool Drawing::servedFromFileCache() const { return d->mapped && !d->mapped->isPrivate(); }
void Drawing::setDirty(bool dirty) { d->dirty = dirty; }
std::uint64_t Drawing::objectRevision() const { return d->objectRevision; }
QString Drawing::acadVersion() const { return d->acadver; }

QString Drawing::versionName() const
{
    static const std::pair<const char *, const char *> names[] = {
        {"AC1.2", "R1.2"},    {"AC1.40", "R1.40"}, {"AC1.50", "R2.05"},  {"AC2.10", "R2.10"},
        {"AC2.21", "R2.21"},  {"AC2.22", "R2.22"}, {"AC1001", "R2.22"}, {"AC1002", "R2.5"},
        {"AC1003", "R2.6"},   {"AC1004", "R9"},    {"AC1006", "R10"},
        {"AC1009", "R12"},   {"AC1012", "R13"},   {"AC1014", "R14"},   {"AC1015", "R2000"},
        {"AC1018", "R2004"}, {"AC1021", "R2007"}, {"AC1024", "R2010"}, {"AC1027", "R2013"},
        {"AC1032", "R2018"},
    };
    for (const auto &[ver, name] : names)
        if (d->acadver == QLatin1String(ver))
            return QString::fromLatin1(name);
    return d->acadver;
}

bool Drawing::isBinary() const { return d->fmt != Format::Ascii; }
QStringList Drawing::repairs() const { return d->repairs; }
QString Drawing::encoding() const { return d->codec->name(); }

void Drawing::beginUndoStep(const QString &name) { d->undo->begin(name); }
void Drawing::endUndoStep() { d->undo->end(); }
bool Drawing::canUndo() const { return d->undo->canUndo(); }
bool Drawing::canRedo() const { return d->undo->canRedo(); }
QString Drawing::undoName() const { return d->undo->undoName(); }
QString Drawing::redoName() const { return d->undo->redoName(); }
bool Drawing::undo() { return d->undo->undo(); }
bool Drawing::redo() { return d->undo->redo(); }
void Drawing::clearUndo() { d->undo->clear(); }
void Drawing::setUndoLimit(int steps) { d->undo->setLimit(steps); }
std::size_t Drawing::undoMemory() const { return d->undo->memory(); }

} // namespace host
