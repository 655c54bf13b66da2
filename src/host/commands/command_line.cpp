/*
 * Turns typed characters into answers and sends each one either to the running command or, at the
 * command prompt, to a command found by name in a map of factories. A command started on an open
 * drawing is wrapped in one undo step. The step begins in run and ends in endStep, whether the
 * command finishes, is cancelled with Esc or is dropped after a rejection. During a script, reject
 * only sets a flag. After each call into a command, submit and run check that flag, so the script
 * stops before its next line. The history is capped, and a separate running total lets views find
 * the lines added since they last looked.
 */
#include "host/commands/command_line.h"

#include "host/host.h"

#include <QCoreApplication>

namespace host {

namespace {

// Upper limit on history lines; print drops the oldest lines beyond it.
constexpr int kHistoryLines = 1000;

// Keeps the upper-case letters and digits in order. "LOck" gives "LO", "LWeight" gives "LW", and
// "?" gives an empty string.
QString capitalsOf(const QString &keyword)
{
    QString caps;
    for (QChar c : keyword)
        if (c.isUpper() || c.isDigit())
            caps += c;
    return caps;
}

} // namespace

void Command::print(const QString &line)
{
    m_host.commandLine().print(line);
}

void Command::reject(const QString &line)
{
    m_host.commandLine().reject(line);
}

OpenDrawing *Command::drawingOrFinish()
{
    auto d = m_host.activeDrawing();
    if (!d) {
        reject(QCoreApplication::translate("host::CommandLine", "No drawing is open."));
        finish();
        return nullptr;
    }
    return d.get();
}

// The first pass looks for an exact match on the capitals or on the whole keyword, so "L" picks
// "Ltype" and "?" picks "?". The second pass accepts a longer prefix that covers every capital:
// "LWE" matches "LWeight". "O" matches nothing, because it is shorter than the "ON" and "OFF"
// capitals. In each pass the first keyword in list order wins.
int matchKeyword(const QString &answer, const QStringList &keywords)
{
    const QString a = answer.trimmed().toUpper();
    // Without this check, an empty answer would equal the empty capitals of a keyword such as "?".
    if (a.isEmpty())
        return -1;
    for (int i = 0; i < keywords.size(); ++i) {
        const QString &k = keywords[i];
        if (a == capitalsOf(k).toUpper() || a == k.toUpper())
            return i;
    }
    for (int i = 0; i < keywords.size(); ++i) {
        const QString &k = keywords[i];
        int lastCap = -1;
        for (int j = 0; j < k.size(); ++j)
            if (k[j].isUpper() || k[j].isDigit())
                lastCap = j;
        // lastCap is -1 for a keyword with no capitals, so any non-empty prefix of it matches.
        if (a.size() > lastCap && k.toUpper().startsWith(a))
            return i;
    }
    return -1;
}

CommandLine::CommandLine(Host &host) : m_host(host) {}

CommandLine::~CommandLine() = default;

// Each name maps to the same factory, stored upper-cased for lookup regardless of case.
// Registering a name a second time replaces the earlier factory. The whole group is kept for the
// listing.
void CommandLine::registerCommand(const QStringList &names, CommandFactory factory)
{
    for (const QString &n : names)
        m_factories[n.toUpper()] = factory;
    if (!names.isEmpty())
        m_commandNames.push_back(names);
}

QStringList CommandLine::commandList() const
{
    QStringList out;
    for (const QStringList &names : m_commandNames) {
        // The first name is the main one and the rest are aliases: {"layer", "la"} becomes "LAYER
        // (LA)".
        QString line = names.front().toUpper();
        if (names.size() > 1)
            line += QStringLiteral(" (") + names.mid(1).join(QStringLiteral(", ")).toUpper() + QLatin1Char(')');
        out.append(line);
    }
    out.sort();
    return out;
}

void CommandLine::printCommandList()
{
    print(QCoreApplication::translate("host::CommandLine", "Commands (the alias in brackets):"));
    for (const QString &line : commandList())
        print(QStringLiteral("  ") + line);
}

void CommandLine::setWaitPrompt(const QString &prompt)
{
    // Setting the same prompt again emits no signal.
    if (m_waitPrompt == prompt)
        return;
    m_waitPrompt = prompt;
    emit changed();
}

// The running command's prompt comes first, then the wait prompt, then the plain command prompt.
QString CommandLine::prompt() const
{
    if (m_command)
        return m_command->prompt();
    if (!m_waitPrompt.isEmpty())
        return m_waitPrompt;
    return QCoreApplication::translate("host::CommandLine", "Command:");
}

bool CommandLine::takesSpaces() const
{
    return m_command && m_command->takesSpaces();
}

// m_printedTotal keeps counting after trimming. With a total of 1005 and 1000 lines kept, a view
// that last saw 1003 knows the final 2 lines are new.
void CommandLine::print(const QString &line)
{
    m_history << line;
    ++m_printedTotal;
    if (m_history.size() > kHistoryLines)
        m_history.erase(m_history.begin(), m_history.begin() + (m_history.size() - kHistoryLines));
    emit changed();
}

void CommandLine::typeText(const QString &text)
{
    // m_afterCR lives in the member, so a CR and an LF split across two calls still count as a
    // single Enter.
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\n' && m_afterCR) { // CR LF is one Enter
            m_afterCR = false;
            continue;
        }
        m_afterCR = u == '\r';
        if (u == '\r' || u == '\n') {
            enter();
        } else if (u == 0x1b) {
            escape();
        } else if (u == 0x08) {
            backspace();
        } else if (u == ' ' && !takesSpaces()) {
            enter();
        } else if (c.isPrint() || u == '\t') {
            m_input += c;
            emit changed();
        }
    }
}

void CommandLine::backspace()
{
    if (!m_input.isEmpty()) {
        m_input.chop(1);
        emit changed();
    }
}

void CommandLine::enter()
{
    // The line is cleared before submit runs, so it is already empty when submit prints and emits
    // changed.
    const QString answer = m_input;
    m_input.clear();
    submit(answer);
}

void CommandLine::submit(const QString &answer)
{
    // The prompt is read before the command handles the answer, so the echo shows the question
    // that was actually answered.
    print(prompt() + QLatin1Char(' ') + answer);
    if (m_command) {
        m_command->answer(answer);
        finishIfDone();
        stopScriptIfRejected();
        return;
    }
    // An empty answer at the command prompt repeats the last command. If no command has run yet,
    // only the echo line is printed.
    QString name = answer.trimmed();
    if (name.isEmpty()) {
        if (m_lastCommand.isEmpty())
            return;
        name = m_lastCommand;
    }
    run(name);
}

void CommandLine::run(const QString &name)
{
    // "_.LAYER" loses the underscore here. The leading dot is then stripped only when ".LAYER"
    // itself is not registered.
    QString key = name.toUpper();
    if (key.startsWith(QLatin1Char('_')))
        key = key.mid(1); // the language-independent form
    auto it = m_factories.find(key);
    if (it == m_factories.end() && key.startsWith(QLatin1Char('.')))
        it = m_factories.find(key.mid(1));
    if (it == m_factories.end()) {
        reject(QCoreApplication::translate("host::CommandLine", "Unknown command \"%1\".  Press F1 for help.")
                  .arg(name.toUpper()));
        stopScriptIfRejected();
        return;
    }
    m_lastCommand = key;
    m_command = it->second(m_host);
    // U, UNDO and REDO run without an undo step. Any other command on an open drawing begins one
    // named after its key.
    const bool undoCommand = key == QLatin1String("U") || key == QLatin1String("UNDO")
                             || key == QLatin1String("REDO");
    if (auto d = m_host.activeDrawing(); d && !undoCommand) {
        d->drawing().beginUndoStep(key);
        // A weak pointer is used so that a drawing closed while the command runs leaves no step to
        // end.
        m_stepDrawing = d;
    }
    // start may finish at once, for example when no drawing is open. That is why the done check
    // and the rejection check follow immediately.
    m_command->start();
    finishIfDone();
    stopScriptIfRejected();
    emit changed();
}

void CommandLine::reject(const QString &line)
{
    print(line);
    // Outside a script, a rejection only prints. During a script, only the first message is kept,
    // and it is handed to stopScript.
    if (m_host.scriptRunning()) {
        if (!m_rejected)
            m_rejectMessage = line;
        m_rejected = true;
    }
}

void CommandLine::stopScriptIfRejected()
{
    if (!m_rejected)
        return;
    m_rejected = false;
    // A command dropped here is not reported through commandEnded. Its undo step is still closed.
    if (m_command) {
        m_command.reset();
        endStep();
        print(QCoreApplication::translate("host::CommandLine", "*Cancel*"));
    }
    if (m_host.scriptRunning()) {
        print(QCoreApplication::translate("host::CommandLine", "Script stopped."));
        m_host.stopScript(acad::ScriptEnd::Stopped, m_rejectMessage);
    }
    m_rejectMessage.clear();
    emit changed();
}

void CommandLine::finishIfDone()
{
    // commandEnded(false) marks a normal end; escape passes true instead.
    if (m_command && m_command->done()) {
        m_command.reset();
        endStep();
        m_host.commandEnded(false);
        emit changed();
    }
}

void CommandLine::endStep()
{
    // If the drawing has been closed, the lock fails and the step is only forgotten.
    if (auto d = m_stepDrawing.lock())
        d->drawing().endUndoStep();
    m_stepDrawing.reset();
}

void CommandLine::escape()
{
    m_input.clear();
    // With a script running, Esc prints *Cancel* even when no command is active, and it stops the
    // script as Cancelled. commandEnded(true) is called only when there is no script and a command
    // was running.
    const bool scripting = m_host.scriptRunning();
    const bool hadCommand = static_cast<bool>(m_command);
    if (m_command || scripting) {
        m_command.reset();
        endStep();
        print(QCoreApplication::translate("host::CommandLine", "*Cancel*"));
    }
    if (scripting)
        m_host.stopScript(acad::ScriptEnd::Cancelled, QCoreApplication::translate("host::CommandLine", "*Cancel*"));
    else if (hadCommand)
        m_host.commandEnded(true);
    emit changed();
}

} // namespace host
