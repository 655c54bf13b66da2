// U, UNDO and REDO: the active drawing's undo history from the command line.
#include "host/commands/command_line.h"

#include "host/host.h"

#include <QCoreApplication>

namespace host {

namespace {

// Undoes up to count steps; prints each step's name, or why it stopped.
void undoSteps(OpenDrawing &d, int count, const std::function<void(const QString &)> &print)
{
    // The step's name is read before undo() runs, because afterwards undoName() would name the
    // step below it. The loop stops at the first failed undo: a count of 3 with two steps left
    // prints two names, then "Everything has been undone".
    for (int i = 0; i < count; ++i) {
        const QString name = d.drawing().undoName();
        if (!d.undo()) {
            print(QCoreApplication::translate("host::Commands", "Everything has been undone"));
            return;
        }
        // A step without a name is reported as "Undone".
        print(name.isEmpty() ? QCoreApplication::translate("host::Commands", "Undone") : name);
    }
}

class UCommand : public Command {
public:
    using Command::Command;
    void start() override
    {
        if (OpenDrawing *d = drawingOrFinish()) {
            // U undoes exactly one step and never prompts.
            undoSteps(*d, 1, [this](const QString &l) { print(l); });
            finish();
        }
    }
    QString prompt() const override { return QString(); }
    void answer(const QString &) override { finish(); }
};

class UndoCommand : public Command {
public:
    using Command::Command;
    // UNDO only checks for a drawing here; the count comes from the prompt.
    void start() override { drawingOrFinish(); }
    QString prompt() const override
    {
        return QCoreApplication::translate("host::Commands", "Enter the number of operations to undo <1>:");
    }
    void answer(const QString &text) override
    {
        // The drawing is looked up again when the answer arrives, not kept from start.
        OpenDrawing *d = drawingOrFinish();
        if (!d)
            return;
        const QString t = text.trimmed();
        // An empty answer means 1. Answers such as "0", "-2" or "x" print the message and leave
        // the command open for another answer.
        int count = 1;
        if (!t.isEmpty()) {
            bool ok = false;
            count = t.toInt(&ok);
            if (!ok || count < 1) {
                print(QCoreApplication::translate("host::Commands", "Requires a positive integer."));
                return; // asks again
            }
        }
        undoSteps(*d, count, [this](const QString &l) { print(l); });
        finish();
    }
};

class RedoCommand : public Command {
public:
    using Command::Command;
    void start() override
    {
        if (OpenDrawing *d = drawingOrFinish()) {
            // The name is read before redo() for the same reason undoSteps reads it before undo().
            const QString name = d->drawing().redoName();
            if (d->redo())
                print(name.isEmpty() ? QCoreApplication::translate("host::Commands", "Redone") : name);
            else
                print(QCoreApplication::translate("host::Commands", "Nothing to redo"));
            finish();
        }
    }
    QString prompt() const override { return QString(); }
    void answer(const QString &) override { finish(); }
};

template <typename C>
std::unique_ptr<Command> make(Host &host)
{
    return std::make_unique<C>(host);
}

} // namespace

void registerUndoCommands(CommandLine &commandLine)
{
    commandLine.registerCommand({QStringLiteral("U")}, make<UCommand>);
    commandLine.registerCommand({QStringLiteral("UNDO")}, make<UndoCommand>);
    commandLine.registerCommand({QStringLiteral("REDO")}, make<RedoCommand>);
}

} // namespace host
