// Script generation from templates, and joining script files.
#include "scripts/scripts.h"

#include "platform/codepage.h"
#include "platform/filesystem.h"
#include "platform/platform_error.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>

namespace scripts {

namespace {

// Runtime error numbers of file operations.
constexpr long kFileNotFound = 53;
constexpr long kFileAccess = 75;
constexpr long kInvalidCall = 5;

[[noreturn]] void fileError(const QString &path, bool missing)
{
    if (missing)
        throw platform::PlatformError(kFileNotFound,
                                      QStringLiteral("ファイルが見つかりません。(%1)").arg(path));
    throw platform::PlatformError(kFileAccess,
                                  QStringLiteral("ファイルにアクセスできません。(%1)").arg(path));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fileError(path, !QFile::exists(path));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fileError(path, false);
    return bytes;
}

// The lines of a file's bytes: a line ends at CR LF, a lone CR or a lone
// LF; a last line without its end still counts.  The bytes of a line are
// left as they are (no code-page trail byte is a CR or LF).
QList<QByteArray> splitLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines.append(bytes.mid(start, i - start));
        if (c == '\r' && i + 1 < n && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(bytes.mid(start));
    return lines;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        fileError(path, false);
}

QString leftTrimSpaces(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == QLatin1Char(' '))
        ++i;
    return s.mid(i);
}

void checkWritable(const QString &text, const QString &what)
{
    if (!platform::isAnsiRepresentable(text))
        throw platform::PlatformError(
            kInvalidCall,
            QStringLiteral("%1にシステムのコード ページ (Shift_JIS) で書けない文字があるため、"
                           "スクリプトを作成できません。")
                .arg(what));
}

} // namespace

QString literalLayerName(const QString &name)
{
    QString out;
    out.reserve(name.size() + 4);
    for (QChar c : name) {
        switch (c.unicode()) {
        case '*': case '?': case '#': case '@': case '.': case '[': case ']': case '~': case '`':
            out += QLatin1Char('`');
            break;
        default:
            break;
        }
        out += c;
    }
    return out;
}

void pu_subMakeScript(const QString &sBaseFilePath, const QString &sScriptFilePath,
                      const QStringList &vLayerNames, const QString &sLayerKeyword,
                      const QString &sDWGNameKeyword, const QString &sDWGPathKeyword,
                      const QString &sDWGName, const QString &sDWGPath)
{
    // The template is read once; its lines are decoded from the code page.
    QStringList lines;
    for (const QByteArray &raw : splitLines(readFile(sBaseFilePath)))
        lines.append(platform::fromAnsi(raw));

    bool perLayer = false;
    if (!sLayerKeyword.isEmpty())
        for (const QString &line : lines)
            if (line.contains(sLayerKeyword)) {
                perLayer = true;
                break;
            }

    // Everything is made and checked before the file is written, so a name
    // the code page cannot hold leaves no half-written script behind.
    QByteArray out;
    auto writeBlock = [&](const QString *layer) {
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1Char(';')))
                continue;
            QString s = line;
            if (layer)
                s.replace(sLayerKeyword, *layer);
            if (!sDWGNameKeyword.isEmpty())
                s.replace(sDWGNameKeyword, sDWGName);
            if (!sDWGPathKeyword.isEmpty())
                s.replace(sDWGPathKeyword, sDWGPath);
            s = leftTrimSpaces(s);
            checkWritable(s, QStringLiteral("行「%1」").arg(s));
            out += platform::toAnsi(s);
            out += "\r\n";
        }
    };
    if (perLayer) {
        for (const QString &name : vLayerNames) {
            if (name.isEmpty())
                continue;
            checkWritable(name, QStringLiteral("画層名「%1」").arg(name));
            writeBlock(&name);
        }
    } else {
        writeBlock(nullptr);
    }
    writeFile(sScriptFilePath, out);
}

void pr_subJoinFiles(const QString &sOutFilePath, const QStringList &vFilePaths)
{
    QByteArray out;
    for (const QString &path : vFilePaths) {
        if (!platform::fs::FileExists(path))
            continue;
        for (const QByteArray &line : splitLines(readFile(path))) {
            out += line;
            out += "\r\n";
        }
    }
    writeFile(sOutFilePath, out);
}

} // namespace scripts
