// The drawings the user worked on last, newest first, kept between runs in
// a small settings file of the user's configuration folder.
#pragma once

#include <QStringList>

namespace host {

class RecentFiles {
public:
    static constexpr int kMax = 8;

    // The default file is "recent-drawings.ini" in the user's configuration
    // folder (the test folder when QStandardPaths' test mode is on).
    explicit RecentFiles(QString settingsFile = QString());

    QStringList files() const;          // existing files only, newest first
    void add(const QString &fullName);  // moves it to the front
    void remove(const QString &fullName);
    void clear();

private:
    QStringList read() const;
    void write(const QStringList &files) const;
    QString m_file;
};

} // namespace host
