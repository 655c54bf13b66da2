/*
 * Keeps recently used drawing paths in an INI file under one key, reading and rewriting the whole
 * list on every call so nothing is held between calls. Paths are stored absolute and cleaned, so
 * add and remove compare them in one form.
 */
#include "host/ui/recent_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace host {

namespace {

const QString kKey = QStringLiteral("RecentDrawings/Files");

// The same file compares equal however it was named: a relative "a/../b.dxf" becomes the absolute
// path of "b.dxf".
QString canonical(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

RecentFiles::RecentFiles(QString settingsFile) : m_file(std::move(settingsFile))
{
    // An empty name falls back to the user's configuration folder.
    if (m_file.isEmpty())
        m_file = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                 + QStringLiteral("/lamoria/recent-drawings.ini");
}

QStringList RecentFiles::read() const
{
    return QSettings(m_file, QSettings::IniFormat).value(kKey).toStringList();
}

void RecentFiles::write(const QStringList &files) const
{
    QSettings s(m_file, QSettings::IniFormat);
    s.setValue(kKey, files);
}

QStringList RecentFiles::files() const
{
    QStringList out;
    // Stored paths that are no longer files are hidden here but stay in the settings.
    for (const QString &f : read())
        if (QFileInfo(f).isFile())
            out.append(f);
    return out;
}

void RecentFiles::add(const QString &fullName)
{
    if (fullName.isEmpty())
        return;
    const QString path = canonical(fullName);
    QStringList files = read();
    // Already the newest: nothing is written.
    if (!files.isEmpty() && files.front() == path)
        return;
    files.removeAll(path);
    files.prepend(path);
    // Keeps at most kMax entries, dropping the oldest.
    while (files.size() > kMax)
        files.removeLast();
    write(files);
}

void RecentFiles::remove(const QString &fullName)
{
    QStringList files = read();
    // Writes only when something was removed.
    if (files.removeAll(canonical(fullName)) > 0)
        write(files);
}

void RecentFiles::clear()
{
    write(QStringList());
}

} // namespace host
