// A drawing file's bytes mapped from the system's file cache instead of
// copied into the process, for as long as the file stays as it was read.
//
// The file is only mapped when the system grants a read lease on it: no
// other program has it open for writing, and any that opens it for
// writing or truncates it later is held back until this process lets go.
// Before letting go, the mapping is replaced by a copy of this process's
// own, so the bytes it serves never change under it.  Where there is no
// lease to be had (another writer, a file of someone else, a file system
// without leases) or a lease may miss writers (a network, user-space or
// overlay file system), open() gives nothing and the caller reads the
// file.  Should pages vanish all the same (the file shortened while the
// process could not answer, e.g. stopped longer than the system waits for
// a lease holder), they read as zeros and lost() says so: the process is
// not killed.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <memory>
#include <mutex>

namespace host::dxf {

class MappedFile {
public:
    // Files smaller than this are read: mapping them saves nothing.
    static constexpr size_t kMinSize = size_t(64) << 10;

    // The file mapped, or nullptr when it is to be read instead.
    static std::unique_ptr<MappedFile> open(const QString &path);
    ~MappedFile();
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    const char *data() const { return m_data; }
    size_t size() const { return m_size; }

    // Pages of [from, to) already read leave this process's memory; they
    // stay in the system's file cache and come back when read again.
    // Nothing happens once the pages are the process's own copies.
    void release(size_t from, size_t to);

    // Maps every page again in one call, ahead of reading the whole file
    // (a save), instead of a fault for each.
    void prefetch();

    // True once another program's write made the pages this process's own.
    bool isPrivate() const;

    // Makes every page this process's own copy and gives the lease up, as
    // another program's write makes it do (kept apart for tests).
    void makePrivate();

    // True once pages vanished under the mapping (the file was shortened
    // without the lease holding the writer back); they read as zeros.
    bool lost() const;

    // The file's name as it was opened.
    const QByteArray &path() const { return m_path; }

    // Gives the lease up and leaves the pages the file's, as a process
    // finds them that was held longer than the system waits for a lease
    // holder (for tests).
    void letGoKeepingPages();

private:
    MappedFile() = default;
    friend class LeaseWatcher;

    int m_fd = -1;
    int m_range = -1; // in the watcher's table of mapped ranges
    QByteArray m_path;
    char *m_data = nullptr;
    size_t m_size = 0;
    mutable std::mutex m_mutex; // between release() and makePrivate()
    bool m_private = false;
};

} // namespace host::dxf
