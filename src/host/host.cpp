/*
 * Keeps the open drawings with one of them active, and runs scripts. open, newDrawing and close
 * change the list and emit drawingsChanged and activeDrawingChanged. A script file is decoded and
 * split into numbered lines. The lines are then fed to the command line one per event-loop turn
 * through scheduleStep and step. The whole run is one undo step of the drawing active at its
 * start, and that drawing is held only weakly. The script record says how the last run ended,
 * picks are answered from a queue or the window's picker, and BusyScope counts nested busy
 * periods.
 */
#include "host/host.h"

#include "host/ui/host_window.h"

#include "platform/codepage.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTimer>

#include <optional>

namespace host {

namespace {

// Script files are written in the system code page of the CAD machine
// (Shift-JIS for the Japanese one), by newer editors in UTF-8, and by some
// in UTF-16 with its byte-order mark.  Anything else holding NUL bytes is
// no script: nullopt.
std::optional<QString> decodeScript(const QByteArray &bytes)
{
    // The two-byte mark chooses the byte order and is not decoded. Text that still holds NUL after
    // decoding is refused, just like raw input with NUL bytes.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool little = bytes.startsWith("\xFF\xFE");
        QStringDecoder utf16(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                             QStringDecoder::Flag::Stateless);
        QString text = utf16.decode(bytes.mid(2));
        if (utf16.hasError() || text.contains(QChar(0)))
            return std::nullopt;
        return text;
    }
    // Non-UTF-16 input has any UTF-8 byte-order mark dropped and is then tried as strict UTF-8;
    // only when that decoder reports an error is it read in the system code page.
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.mid(3);
    if (data.contains('\0'))
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    return platform::fromAnsi(data);
}

} // namespace

Host::Host(std::shared_ptr<HostDialogs> dialogs)
    : m_dialogs(std::move(dialogs)), m_commandLine(std::make_unique<CommandLine>(*this))
{
    registerStandardCommands(*m_commandLine);
    connect(m_commandLine.get(), &CommandLine::changed, this, &Host::busyChanged);
}

// The picker, set by the window, is dropped before the window is deleted, and the drawings are
// released only after the window is gone.
Host::~Host()
{
    m_picker = nullptr;
    delete m_window;
    m_window = nullptr;
    m_drawings.clear();
    m_active.reset();
}

std::shared_ptr<OpenDrawing> Host::activeDrawing() const
{
    return m_active;
}

// Linear search by address; gives the owning pointer, or null for a drawing that is not open.
std::shared_ptr<OpenDrawing> Host::find(const OpenDrawing *drawing) const
{
    for (const auto &d : m_drawings)
        if (d.get() == drawing)
            return d;
    return nullptr;
}

void Host::setActiveDrawing(const OpenDrawing *drawing)
{
    auto d = find(drawing);
    // An unknown pointer or the drawing already active emits nothing.
    if (!d || d == m_active)
        return;
    m_active = d;
    emit activeDrawingChanged();
}

std::shared_ptr<OpenDrawing> Host::open(const QString &path)
{
    // Relative and absolute spellings of one file compare equal here; the comparison itself is an
    // exact string match.
    const QString full = QFileInfo(path).absoluteFilePath();
    for (const auto &d : m_drawings) {
        if (d->fullName() == full) {
            setActiveDrawing(d.get());
            return d;
        }
    }
    auto drawing = Drawing::load(full); // throws, nothing changed yet
    // Taken before the drawing is moved into its OpenDrawing.
    const QStringList repairs = drawing->repairs();
    auto d = std::make_shared<OpenDrawing>(std::move(drawing), full, QString(), this);
    m_drawings.push_back(d);
    m_active = d;
    emit drawingsChanged();
    emit activeDrawingChanged();
    // A damaged file that could be mended: one message says what was done.
    // One whose faults are kept as they are (layers of one name) is not
    // changed by reading, and a save would keep them.
    if (!repairs.isEmpty()) {
        // Reading marks the drawing dirty only when it applied repairs, so this picks the message.
        const bool mended = d->drawing().isDirty();
        QString text = mended ? QCoreApplication::translate("host::HostDialogs", "%1 was damaged and has been repaired:").arg(d->name())
                              : QCoreApplication::translate("host::HostDialogs", "%1 is damaged and has been read as it is:").arg(d->name());
        for (const QString &r : repairs)
            text += QStringLiteral("\n- ") + r;
        if (mended)
            text += QLatin1Char('\n') + QCoreApplication::translate("host::HostDialogs", "Save the drawing to keep the repairs.");
        m_dialogs->showWarning(m_window, text);
    }
    return d;
}

std::shared_ptr<OpenDrawing> Host::newDrawing()
{
    // The next free "DrawingN.dxf" of this host (it saves DXF only).
    QString name;
    // The counter only grows, so a name is not reused after a close; taken names are skipped
    // case-insensitively. For example, with the counter at 1 and "drawing2.dxf" open, 2 is skipped
    // and "Drawing3.dxf" is chosen.
    for (;;) {
        name = QStringLiteral("Drawing%1.dxf").arg(++m_newCount);
        bool used = false;
        for (const auto &d : m_drawings)
            if (d->name().compare(name, Qt::CaseInsensitive) == 0)
                used = true;
        if (!used)
            break;
    }
    auto d = std::make_shared<OpenDrawing>(Drawing::createNew(), QString(), name, this);
    m_drawings.push_back(d);
    m_active = d;
    emit drawingsChanged();
    emit activeDrawingChanged();
    return d;
}

void Host::close(const OpenDrawing *drawing)
{
    for (auto it = m_drawings.begin(); it != m_drawings.end(); ++it) {
        if (it->get() != drawing)
            continue;
        // The index is kept so the drawing that moves into its place becomes active, or the new
        // last one. Closing index 2 of three activates index 1; closing index 0 activates the
        // former index 1.
        const bool wasActive = *it == m_active;
        const size_t index = static_cast<size_t>(it - m_drawings.begin());
        // Holds the drawing alive through the erase and the signals; its undo history is cleared
        // before it leaves the list.
        auto keep = *it; // dies at the end of this call
        keep->drawing().clearUndo();
        m_drawings.erase(it);
        if (wasActive) {
            if (m_drawings.empty())
                m_active.reset();
            else
                m_active = m_drawings[std::min(index, m_drawings.size() - 1)];
        }
        emit drawingsChanged();
        if (wasActive)
            emit activeDrawingChanged();
        return;
    }
}

QString Host::caption() const
{
    if (!m_active)
        return hostName();
    return hostName() + QStringLiteral(" - [") + m_active->name() + QLatin1Char(']');
}

bool Host::isQuiescent() const
{
    return m_busyCount == 0 && !scriptRunning() && !m_commandLine->commandActive();
}

void Host::runScript(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString message = QCoreApplication::translate("host::Commands", "Cannot read script file \"%1\": %2")
                                    .arg(path, file.errorString());
        scriptRefused(message);
        throw acad::AcadError(acad::err::FileError, message);
    }
    const std::optional<QString> decoded = decodeScript(file.readAll());
    if (!decoded) {
        const QString message = QCoreApplication::translate("host::Commands", "\"%1\" is not a script: it holds no text.").arg(path);
        scriptRefused(message);
        throw acad::AcadError(acad::err::FileError, message);
    }
    const QString &text = *decoded;
    // Lines end at CR LF, a lone CR or LF; each line end is one Enter.  A
    // line beginning with ";" is a comment and is left out.
    m_scriptLines.clear();
    QString line;
    long number = 1;
    // Every line end advances the number, comments included, so recorded numbers match the file.
    // For example, "A\r\n;x\nB" gives (1,"A") and (3,"B"). Empty lines are kept and count as a
    // bare Enter.
    auto take = [&] {
        if (!line.startsWith(QLatin1Char(';')))
            m_scriptLines.emplace_back(number, line);
        line.clear();
        ++number;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            take();
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            line += c;
        }
    }
    // A last line without a line end is still taken, and a trailing line end adds no empty line.
    if (!line.isEmpty())
        take();
    // The whole script is one undo step of the drawing it starts on.
    endScriptStep();
    // With no active drawing, no undo step is opened. The weak pointer does not keep a drawing
    // alive if it is closed mid-script.
    if (auto d = activeDrawing()) {
        d->drawing().beginUndoStep(QStringLiteral("SCRIPT"));
        m_scriptStep = d;
    }
    // The serial grows with every run or refusal, so a caller can tell a new record from the
    // previous one.
    m_scriptRecord = acad::ScriptRecord{m_scriptRecord.serial + 1, acad::ScriptEnd::Running, 0, QString()};
    m_scriptAwaitsCommand = false;
    m_scriptActive = true;
    emit busyChanged();
    scheduleStep();
}

void Host::scriptRefused(const QString &message)
{
    m_scriptRecord = acad::ScriptRecord{m_scriptRecord.serial + 1, acad::ScriptEnd::Refused, 0, message};
    emit busyChanged();
}

void Host::stopScript(acad::ScriptEnd end, const QString &message)
{
    if (!scriptRunning())
        return;
    const long line = m_scriptRecord.line;
    m_scriptLines.clear();
    m_scriptActive = false;
    m_scriptAwaitsCommand = false;
    m_scriptRecord.end = end;
    m_scriptRecord.line = line;
    m_scriptRecord.message = message;
    endScriptStep();
    emit busyChanged();
}

void Host::commandEnded(bool cancelled)
{
    // Acts only once all lines are typed and the last command was left waiting; a running script
    // still has lines or is active.
    if (!m_scriptAwaitsCommand || scriptRunning())
        return;
    m_scriptAwaitsCommand = false;
    m_scriptRecord.end = cancelled ? acad::ScriptEnd::Cancelled : acad::ScriptEnd::Completed;
    emit busyChanged();
}

// Only a record still Running is settled here, so an end already set by stopScript is kept.
void Host::scriptLinesDone()
{
    m_scriptActive = false;
    if (m_scriptRecord.end == acad::ScriptEnd::Running) {
        // A last command that still asks for input belongs to the script
        // until it ends.
        if (m_commandLine->commandActive())
            m_scriptAwaitsCommand = true;
        else
            m_scriptRecord.end = acad::ScriptEnd::Completed;
    }
}

void Host::endScriptStep()
{
    if (auto d = m_scriptStep.lock())
        d->drawing().endUndoStep();
    m_scriptStep.reset();
}

void Host::scheduleStep()
{
    // At most one timer is pending. Each one runs a single step and re-arms while the script runs,
    // so every line gets its own event-loop turn.
    if (m_stepScheduled)
        return;
    m_stepScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_stepScheduled = false;
        step();
        if (scriptRunning())
            scheduleStep();
    });
}

void Host::step()
{
    // Guards against re-entry, because a typed command, or a caller polling the busy state, may
    // call step again.
    if (m_inStep || !scriptRunning())
        return;
    m_inStep = true;
    if (m_scriptLines.empty()) {
        scriptLinesDone();
        endScriptStep();
        m_inStep = false;
        emit busyChanged();
        return;
    }
    // The line number is recorded before typing, so a stop during this line reports it.
    const auto [number, line] = m_scriptLines.front();
    m_scriptLines.pop_front();
    m_scriptRecord.line = number;
    m_commandLine->typeText(line);
    if (scriptRunning()) // a command may have stopped the script
        m_commandLine->enter();
    // After the last line is entered, the run is settled at once instead of on another turn; the
    // empty-queue branch above covers a script with no lines.
    if (m_scriptLines.empty() && m_scriptActive) {
        scriptLinesDone();
        emit busyChanged();
    }
    m_inStep = false;
}

void Host::queuePick(const QStringList &handles)
{
    PickAnswer a;
    a.handles = handles;
    m_queuedPicks.push_back(a);
}

void Host::queuePickCancel()
{
    PickAnswer a;
    a.cancelled = true;
    m_queuedPicks.push_back(a);
}

PickAnswer Host::pick(OpenDrawing &drawing)
{
    // Queued answers come first, so tests never reach the interactive picker.
    if (!m_queuedPicks.empty()) {
        PickAnswer a = m_queuedPicks.front();
        m_queuedPicks.pop_front();
        return a;
    }
    if (m_picker) {
        // The busy scope and m_picking keep the host non-quiescent while the picker waits, and the
        // prompt is cleared once it returns.
        BusyScope busy(*this);
        m_picking = true;
        m_commandLine->setWaitPrompt(QCoreApplication::translate("host::CommandLine", "Select objects:"));
        const PickAnswer answer = m_picker(drawing);
        m_picking = false;
        m_commandLine->setWaitPrompt(QString());
        return answer;
    }
    PickAnswer none;
    none.cancelled = true;
    return none;
}

void Host::setInteractivePicker(std::function<PickAnswer(OpenDrawing &)> picker)
{
    m_picker = std::move(picker);
}

void Host::setWindow(HostWindow *window)
{
    m_window = window;
}

void Host::quit()
{
    // Runs once. The script is stopped first, so its undo step ends while its drawing is still
    // held.
    if (!m_running)
        return;
    m_running = false;
    stopScript(acad::ScriptEnd::Cancelled, QCoreApplication::translate("host::Commands", "The drawing host has ended."));
    m_drawings.clear();
    m_active.reset();
    emit drawingsChanged();
    emit activeDrawingChanged();
    emit quitting();
}

BusyScope::BusyScope(Host &host) : m_host(host)
{
    // Only the 0→1 and 1→0 transitions emit, so nested scopes signal once each way.
    if (m_host.m_busyCount++ == 0)
        emit m_host.busyChanged();
}

BusyScope::~BusyScope()
{
    if (--m_host.m_busyCount == 0)
        emit m_host.busyChanged();
}

} // namespace host
