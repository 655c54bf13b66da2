#include "host/dxf/mapped_file.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <thread>
#include <unordered_map>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace host::dxf {

#ifdef __linux__

// A mapped file's addresses, and whether pages of it vanished.
struct MappedRange {
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<int> lost{0};
};

// The one watcher of the process's leases.  A lease is broken by a signal
// to the whole process, so this is the process's, not a drawing's: the
// signal's handler only passes the file's descriptor down a pipe, and a
// thread of its own makes that file's pages private and lets the writer
// go on.
class LeaseWatcher {
public:
    // The watcher, started on first use; nullptr where it cannot be.
    static LeaseWatcher *instance()
    {
        // Never destroyed: its thread waits as long as the process lives.
        static LeaseWatcher *const watcher = [] {
            auto *w = new LeaseWatcher;
            if (!w->start()) {
                delete w;
                return static_cast<LeaseWatcher *>(nullptr);
            }
            return w;
        }();
        return watcher;
    }

    int signal() const { return m_signal; }
    std::mutex &mutex() { return m_mutex; }

    // The mapped ranges, for the handler of SIGBUS: a page of a mapped file
    // that the file no longer has (it was shortened where the lease did not
    // hold the writer back) is put back as zeros, and the file marked
    // lost, instead of the process being killed.  -1 when all are taken.
    static int claimRange(const char *data, size_t size)
    {
        const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(data);
        const std::uintptr_t end = (begin + size + s_page - 1) & ~std::uintptr_t(s_page - 1);
        for (int i = 0; i < kRanges; ++i) {
            std::uintptr_t free = 0;
            if (s_ranges[i].begin.compare_exchange_strong(free, begin)) {
                s_ranges[i].lost.store(0);
                s_ranges[i].end.store(end);
                return i;
            }
        }
        return -1;
    }
    static void dropRange(int i)
    {
        s_ranges[i].end.store(0);
        s_ranges[i].begin.store(0);
    }
    static bool rangeLost(int i) { return s_ranges[i].lost.load() != 0; }
    // Under mutex().
    void add(int fd, MappedFile *file) { m_files[fd] = file; }
    void remove(int fd) { m_files.erase(fd); }
    // Wakes the watcher to look at the files from now on.
    void wake()
    {
        const int none = kWake;
        if (::write(s_pipe, &none, sizeof none) < 0) {
            // Full: it is awake anyway.
        }
    }

private:
    static inline volatile std::sig_atomic_t s_pipe = -1;
    // Down the pipe: a file's descriptor, kWake, or kStop - the stop
    // signal asked for.
    static constexpr int kWake = -1;
    static constexpr int kStop = -1000;

    static constexpr int kRanges = 256;
    static inline MappedRange s_ranges[kRanges];
    static inline size_t s_page = 4096;
    static inline struct sigaction s_previousBus {};

    static void onBus(int sig, siginfo_t *info, void *context)
    {
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(info->si_addr);
        for (MappedRange &r : s_ranges) {
            const std::uintptr_t begin = r.begin.load();
            const std::uintptr_t end = r.end.load();
            if (begin == 0 || at < begin || at >= end)
                continue;
            // The file ends before this page, so every later page of the
            // mapping is gone as well: zeros from here to its end.
            const std::uintptr_t page = at & ~std::uintptr_t(s_page - 1);
            if (::mmap(reinterpret_cast<void *>(page), end - page, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0)
                != MAP_FAILED) {
                r.lost.store(1);
                return;
            }
            break;
        }
        // Not a page of ours: as it would have been without this handler.
        if ((s_previousBus.sa_flags & SA_SIGINFO) && s_previousBus.sa_sigaction) {
            s_previousBus.sa_sigaction(sig, info, context);
            return;
        }
        if (!(s_previousBus.sa_flags & SA_SIGINFO) && s_previousBus.sa_handler != SIG_DFL
            && s_previousBus.sa_handler != SIG_IGN) {
            s_previousBus.sa_handler(sig);
            return;
        }
        // The access is made again on return and ends the process.
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        ::sigaction(sig, &dfl, nullptr);
    }

    static void onSignal(int, siginfo_t *info, void *)
    {
        const int saved = errno;
        const int fd = info->si_fd;
        if (s_pipe >= 0 && ::write(s_pipe, &fd, sizeof fd) < 0) {
            // Nothing a handler can do; the writer waits out the lease.
        }
        errno = saved;
    }

    // A stop asked for (Ctrl+Z in a terminal, a background process at
    // the terminal).  A stopped process answers no lease break, and after
    // its time the system lets the writer go on, under the mapped bytes:
    // so the watcher first makes every mapped file private, then has the
    // system stop the process as it would have.  Should the pipe be full,
    // the process stops at once.
    static void onStop(int sig)
    {
        const int saved = errno;
        const int stop = kStop - sig;
        if (s_pipe < 0 || ::write(s_pipe, &stop, sizeof stop) < 0)
            ::kill(::getpid(), SIGSTOP);
        errno = saved;
    }

    // The stop signal's own action, on this thread: the process stops
    // (unless its process group is orphaned: then, as ever, nothing
    // happens) and this returns once it goes on.
    static void stopAsAsked(int sig)
    {
        struct sigaction dfl {}, mine {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        if (::sigaction(sig, &dfl, &mine) != 0) {
            ::kill(::getpid(), SIGSTOP);
            return;
        }
        sigset_t set, old;
        sigemptyset(&set);
        sigaddset(&set, sig);
        ::pthread_sigmask(SIG_UNBLOCK, &set, &old);
        ::raise(sig);
        ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
        ::sigaction(sig, &mine, nullptr);
    }

    bool start()
    {
        // The first real-time signal nobody else handles.
        for (int sig = SIGRTMIN + 2; sig <= SIGRTMAX && m_signal == 0; ++sig) {
            struct sigaction old {};
            if (::sigaction(sig, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO)
                && old.sa_handler == SIG_DFL)
                m_signal = sig;
        }
        if (m_signal == 0)
            return false;
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
            return false;
        try {
            std::thread([this, in = fds[0]] { run(in); }).detach();
        } catch (const std::system_error &) {
            ::close(fds[0]);
            ::close(fds[1]);
            return false;
        }
        s_pipe = fds[1];
        struct sigaction sa {};
        sa.sa_sigaction = &LeaseWatcher::onSignal;
        sa.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&sa.sa_mask);
        if (::sigaction(m_signal, &sa, nullptr) != 0)
            return false;
        s_page = size_t(::sysconf(_SC_PAGESIZE));
        struct sigaction bus {};
        bus.sa_sigaction = &LeaseWatcher::onBus;
        bus.sa_flags = SA_SIGINFO | SA_RESTART | SA_NODEFER;
        sigemptyset(&bus.sa_mask);
        if (::sigaction(SIGBUS, &bus, &s_previousBus) != 0)
            return false;
        // The stops a process may be asked for, where nobody else has
        // taken them.
        for (const int sig : {SIGTSTP, SIGTTIN, SIGTTOU}) {
            struct sigaction old {};
            if (::sigaction(sig, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL)
                continue;
            struct sigaction stop {};
            stop.sa_handler = &LeaseWatcher::onStop;
            stop.sa_flags = SA_RESTART;
            sigemptyset(&stop.sa_mask);
            ::sigaction(sig, &stop, nullptr);
        }
        return true;
    }

    // Waits for a signal's file; and, while files are mapped, looks at
    // each once a second for a break the signal did not bring (a thread
    // that blocks the signal, or is held where it is not delivered), well
    // within the time the system gives a lease holder.
    void run(int in)
    {
        for (;;) {
            int timeout = -1;
            {
                std::lock_guard lock(m_mutex);
                if (!m_files.empty())
                    timeout = 1000;
            }
            pollfd p{in, POLLIN, 0};
            const int ready = ::poll(&p, 1, timeout);
            if (ready < 0 && errno != EINTR)
                return;
            int fd = kWake;
            if (ready > 0) {
                const ssize_t n = ::read(in, &fd, sizeof fd);
                if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
                    return;
            }
            std::lock_guard lock(m_mutex);
            // A file made private has nothing more to watch.
            const auto settle = [](MappedFile *file) {
                file->makePrivate();
                return file->isPrivate();
            };
            if (fd >= 0) {
                const auto it = m_files.find(fd);
                if (it != m_files.end() && settle(it->second))
                    m_files.erase(it);
            } else if (fd < kStop) {
                std::erase_if(m_files, [&](const auto &f) { return settle(f.second); });
                stopAsAsked(kStop - fd);
            } else if (ready == 0) {
                // A lease being broken reads as the lease it must become.
                std::erase_if(m_files,
                              [&](const auto &f) { return ::fcntl(f.first, F_GETLEASE) == F_UNLCK && settle(f.second); });
            }
        }
    }

    int m_signal = 0;
    std::mutex m_mutex;
    std::unordered_map<int, MappedFile *> m_files;
};

namespace {

// File systems on this machine's own disks and memory, where every write
// to a file goes through this kernel, to this very inode, and so breaks
// the lease.  A file on a network or user-space file system may be changed
// where no lease is seen, and so may one under an overlay (a container's
// files): the lease is taken on the overlay's file, while a program can
// write the file in the upper folder the overlay is made of, or the lower
// file's own file system, without the overlay seeing it.  Those, and any
// file system not named here, are read.
bool leasesSeeEveryWriter(int fd)
{
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC: // ext2, ext3 and ext4
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
        return true;
    default:
        return false;
    }
}

} // namespace

std::unique_ptr<MappedFile> MappedFile::open(const QString &path)
{
    LeaseWatcher *const watcher = LeaseWatcher::instance();
    if (!watcher)
        return nullptr;
    // Only a regular file is opened here: opening a FIFO, even without
    // waiting, would pair with a writer that is waiting for its reader, and
    // what it wrote would be lost when this gives up and closes it.
    struct stat kind {};
    if (::stat(QFile::encodeName(path).constData(), &kind) != 0 || !S_ISREG(kind.st_mode))
        return nullptr;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); // a FIFO would wait for a writer
    if (fd < 0)
        return nullptr;
    std::unique_ptr<MappedFile> file(new MappedFile);
    file->m_fd = fd;
    file->m_path = QFile::encodeName(path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < off_t(kMinSize)
        || !leasesSeeEveryWriter(fd))
        return nullptr;
    // The watcher waits for this to be done before it answers a break of
    // the lease about to be taken.  (The lock goes before the file when a
    // return gives up: the file's destructor takes it again.)
    std::lock_guard lock(watcher->mutex());
    if (::fcntl(fd, F_SETSIG, watcher->signal()) != 0 || ::fcntl(fd, F_SETLEASE, F_RDLCK) != 0
        || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < off_t(kMinSize)
        || st.st_size >= (off_t(1) << 40))
        return nullptr; // the destructor closes it
    void *const p = ::mmap(nullptr, size_t(st.st_size), PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED)
        return nullptr;
    file->m_data = static_cast<char *>(p);
    file->m_size = size_t(st.st_size);
    file->m_range = LeaseWatcher::claimRange(file->m_data, file->m_size);
    if (file->m_range < 0)
        return nullptr; // too many files mapped at once: this one is read
    watcher->add(fd, file.get());
    watcher->wake();
    return file;
}

MappedFile::~MappedFile()
{
    if (LeaseWatcher *const watcher = LeaseWatcher::instance()) {
        std::lock_guard lock(watcher->mutex());
        watcher->remove(m_fd);
    }
    if (m_fd >= 0) {
        ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
        ::close(m_fd);
    }
    if (m_range >= 0)
        LeaseWatcher::dropRange(m_range);
    if (m_data)
        ::munmap(m_data, m_size);
}

bool MappedFile::lost() const
{
    return m_range >= 0 && LeaseWatcher::rangeLost(m_range);
}

void MappedFile::letGoKeepingPages()
{
    if (LeaseWatcher *const watcher = LeaseWatcher::instance()) {
        std::lock_guard lock(watcher->mutex());
        watcher->remove(m_fd);
    }
    ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
}

void MappedFile::release(size_t from, size_t to)
{
    static const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(m_data);
    const std::uintptr_t begin = (base + from + page - 1) & ~std::uintptr_t(page - 1);
    // Up to the file's end, its last page goes too (the mapping ends
    // there); elsewhere only whole pages inside the range.
    const std::uintptr_t end = to >= m_size ? (base + m_size + page - 1) & ~std::uintptr_t(page - 1)
                                            : (base + to) & ~std::uintptr_t(page - 1);
    if (end <= begin)
        return;
    std::lock_guard lock(m_mutex);
    // Dropping a private copy would bring the changed file back.
    if (!m_private)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_DONTNEED);
}

void MappedFile::prefetch()
{
#ifdef MADV_POPULATE_READ
    std::lock_guard lock(m_mutex);
    if (!m_private)
        ::madvise(m_data, m_size, MADV_POPULATE_READ);
#endif
}

bool MappedFile::isPrivate() const
{
    std::lock_guard lock(m_mutex);
    return m_private;
}

void MappedFile::makePrivate()
{
    std::lock_guard lock(m_mutex);
    if (m_private || !m_data)
        return;
    // A copy in memory of the process's own takes the mapping's place at
    // the same address, in one step: whoever reads the bytes meanwhile
    // reads the same.  (Copies made by writing to the mapping would not
    // do: a truncated file takes even those away.)
    void *const copy = ::mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (copy == MAP_FAILED)
        return; // no memory: the lease runs out and the writer goes on
    std::memcpy(copy, m_data, m_size);
    if (::mremap(copy, m_size, m_size, MREMAP_MAYMOVE | MREMAP_FIXED, m_data) == MAP_FAILED) {
        ::munmap(copy, m_size);
        return;
    }
    m_private = true;
    ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
}

#else

std::unique_ptr<MappedFile> MappedFile::open(const QString &) { return nullptr; }
MappedFile::~MappedFile() = default;
bool MappedFile::lost() const { return false; }
void MappedFile::letGoKeepingPages() {}
void MappedFile::release(size_t, size_t) {}
void MappedFile::prefetch() {}
bool MappedFile::isPrivate() const { return false; }
void MappedFile::makePrivate() {}

#endif

} // namespace host::dxf
