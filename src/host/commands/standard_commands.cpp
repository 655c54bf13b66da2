// FILEDIA, SCRIPT, REGEN and HELP, and the registration of every built-in command.
#include "host/commands/command_line.h"

#include "host/host.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace host {

std::unique_ptr<Command> makeLayerCommand(Host &host);
std::unique_ptr<Command> makeVplayerCommand(Host &host);
void registerUndoCommands(CommandLine &commandLine);
std::unique_ptr<Command> makeZoomCommand(Host &host);

namespace {

class FilediaCommand : public Command {
public:
    using Command::Command;
    // The current FILEDIA value is shown in angle brackets as the default that an empty answer
    // keeps.
    QString prompt() const override
    {
        return QCoreApplication::translate("host::Commands", "Enter new value for FILEDIA <%1>:").arg(const_cast<FilediaCommand *>(this)->host().commandLine().filedia());
    }
    void answer(const QString &text) override
    {
        const QString t = text.trimmed();
        // An empty answer keeps the setting and ends the command.
        if (t.isEmpty()) {
            finish();
            return;
        }
        bool ok = false;
        const int v = t.toInt(&ok);
        // Only 0 or 1 is accepted, so "2", "-1" and "yes" are all rejected with the same message.
        if (!ok || v < 0 || v > 1) {
            reject(QCoreApplication::translate("host::Commands", "Requires an integer between 0 and 1."));
            return; // asks again
        }
        host().commandLine().setFiledia(v);
        finish();
    }
};

class ScriptCommand : public Command {
public:
    using Command::Command;
    void start() override
    {
        // With FILEDIA on and no script already running, a file dialog picks the script. Otherwise
        // start does nothing more, and the command stays unfinished so the name is asked for
        // through prompt and answer.
        if (host().commandLine().filedia() != 0 && !host().scriptRunning()) {
            const QString path = host().dialogs().openFileName(
                nullptr, QCoreApplication::translate("host::Commands", "Scripts (*.scr)"));
            // The command ends before the script runs, here as in answer. A cancelled dialog gives
            // an empty path and just ends the command.
            finish();
            if (!path.isEmpty())
                run(path);
        }
    }
    QString prompt() const override { return QCoreApplication::translate("host::Commands", "Enter script file name:"); }
    // The whole line is the answer, so a path containing spaces arrives in one piece.
    bool takesSpaces() const override { return true; }
    void answer(const QString &text) override
    {
        QString path = text.trimmed();
        // One pair of surrounding quotes is stripped, so "\"my file.scr\"" becomes my file.scr. A
        // lone quote character (size 1) is left as it is.
        if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
            path = path.mid(1, path.size() - 2);
        finish();
        if (path.isEmpty())
            return;
        // ".scr" is added only when the name as typed does not exist, has no suffix, and the name
        // plus ".scr" exists. For example "setup" becomes "setup.scr", while "setup.txt" is left
        // alone.
        if (!QFileInfo::exists(path) && QFileInfo(path).suffix().isEmpty()
            && QFileInfo::exists(path + QStringLiteral(".scr")))
            path += QStringLiteral(".scr");
        run(path);
    }

private:
    void run(const QString &path)
    {
        // A missing path or one that is not a regular file, such as a folder, is reported. It also
        // stops any script that is running, with Stopped, and tells the host the request was
        // refused.
        if (!QFileInfo(path).isFile()) {
            const QString message = QCoreApplication::translate("host::Commands", "Cannot find script file \"%1\".").arg(path);
            print(message);
            host().stopScript(acad::ScriptEnd::Stopped, message); // a script that ran this one
            host().scriptRefused(message);
            return;
        }
        // Errors raised by runScript are printed on the command line instead of propagating out of
        // the command.
        try {
            host().runScript(path);
        } catch (const acad::AcadError &e) {
            print(e.description());
        }
    }
};

class RegenCommand : public Command {
public:
    using Command::Command;
    void start() override
    {
        // When drawingOrFinish yields no drawing, start does nothing further. Each of the four
        // REGEN names only requests a redraw of the active drawing.
        if (OpenDrawing *d = drawingOrFinish()) {
            d->requestRedraw();
            print(QCoreApplication::translate("host::Commands", "Regenerating model."));
            finish();
        }
    }
    QString prompt() const override { return QString(); }
    // This command never waits for input, so any answer just ends it.
    void answer(const QString &) override { finish(); }
};

// HELP and ?: the list of commands.
class HelpCommand : public Command {
public:
    using Command::Command;
    void start() override
    {
        host().commandLine().printCommandList();
        finish();
    }
    QString prompt() const override { return QString(); }
    void answer(const QString &) override { finish(); }
};

// Turns a Command subclass into a CommandFactory that builds it for a given Host.
template <typename C>
CommandFactory factoryOf()
{
    return [](Host &host) { return std::make_unique<C>(host); };
}

} // namespace

// Each call registers a list of names (a command and its aliases) against one factory. U, UNDO and
// REDO are registered inside registerUndoCommands.
void registerStandardCommands(CommandLine &commandLine)
{
    commandLine.registerCommand({QStringLiteral("FILEDIA")}, factoryOf<FilediaCommand>());
    commandLine.registerCommand({QStringLiteral("SCRIPT"), QStringLiteral("SCR")},
                                factoryOf<ScriptCommand>());
    commandLine.registerCommand({QStringLiteral("REGEN"), QStringLiteral("RE"),
                                 QStringLiteral("REGENALL"), QStringLiteral("REA")},
                                factoryOf<RegenCommand>());
    commandLine.registerCommand({QStringLiteral("-LAYER"), QStringLiteral("-LA")}, makeLayerCommand);
    commandLine.registerCommand({QStringLiteral("VPLAYER")}, makeVplayerCommand);
    registerUndoCommands(commandLine);
    commandLine.registerCommand({QStringLiteral("ZOOM"), QStringLiteral("Z")}, makeZoomCommand);
    commandLine.registerCommand({QStringLiteral("HELP"), QStringLiteral("?")}, factoryOf<HelpCommand>());
}

} // namespace host
