// What the host's tests share: dialogs answered from a script, and a fixture
// with a registry, a temporary folder and the test drawing written into it.
#pragma once

#include "host_test_drawing.h"

#include "acad/acad.h"
#include "host/host.h"
#include "host/host_dialogs.h"
#include "host/host_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

namespace hosttest {

// Answers each dialog from the front of its own queue and records every error, warning and drawing
// asked about. When a queue is empty the call adds a test failure and returns an empty name or
// Cancel, so the test goes on running.
class ScriptedHostDialogs : public host::HostDialogs {
public:
    // Whatever a test queues it must use up, because TearDown expects all three queues to be
    // empty.
    std::deque<QString> openAnswers;
    std::deque<QString> saveAnswers;
    std::deque<SaveAnswer> saveChangesAnswers;
    QStringList errors;        // every error shown
    QStringList warnings;      // every warning shown
    QStringList questionsFor;  // drawing names asked about

    QString openFileName(QWidget *, const QString &) override
    {
        if (openAnswers.empty()) {
            ADD_FAILURE() << "unexpected open-file dialog";
            return QString();
        }
        QString a = openAnswers.front();
        openAnswers.pop_front();
        return a;
    }
    QString saveFileName(QWidget *, const QString &) override
    {
        if (saveAnswers.empty()) {
            ADD_FAILURE() << "unexpected save-as dialog";
            return QString();
        }
        QString a = saveAnswers.front();
        saveAnswers.pop_front();
        return a;
    }
    SaveAnswer askSaveChanges(QWidget *, const QString &name) override
    {
        // The name is recorded before the queue is checked, so even an unexpected question shows
        // up in questionsFor.
        questionsFor << name;
        if (saveChangesAnswers.empty()) {
            ADD_FAILURE() << "unexpected question about saving " << name.toStdString();
            return SaveAnswer::Cancel;
        }
        SaveAnswer a = saveChangesAnswers.front();
        saveChangesAnswers.pop_front();
        return a;
    }
    void showError(QWidget *, const QString &text) override { errors << text; }
    void showWarning(QWidget *, const QString &text) override { warnings << text; }
};

// Runs f and returns the AcadError number it threw (0 when none).
template <typename F>
long errorOf(F &&f)
{
    // Only AcadError is caught; any other exception passes through to the test.
    try {
        f();
    } catch (const acad::AcadError &e) {
        return e.number();
    }
    return 0;
}

// SetUp checks the temporary folder, creates the scripted dialogs, builds the registry over them
// and writes the test drawing to test.dxf in the folder. Subclasses that want windows override
// withWindows.
class HostFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        dialogs = std::make_shared<ScriptedHostDialogs>();
        registry = std::make_unique<host::HostRegistry>(dialogs, withWindows());
        drawingPath = writeFile(QStringLiteral("test.dxf"), testDrawing());
    }
    void TearDown() override
    {
        // The registry is destroyed first, so any dialog it raises on the way out still draws from
        // the queues before they are checked.
        registry.reset();
        EXPECT_TRUE(dialogs->openAnswers.empty());
        EXPECT_TRUE(dialogs->saveAnswers.empty());
        EXPECT_TRUE(dialogs->saveChangesAnswers.empty());
    }
    virtual bool withWindows() const { return false; }

    QString path(const QString &name) const { return m_temp.filePath(name); }
    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        // A failed open only records a failure; the path is returned either way.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    // A running host on the test drawing, and its application object.
    std::shared_ptr<host::Host> startOnTestDrawing()
    {
        auto h = registry->start({drawingPath});
        // Errors shown while starting fail the test, but the host is still returned to the caller.
        EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join(QLatin1Char('\n')).toStdString();
        return h;
    }

    std::shared_ptr<ScriptedHostDialogs> dialogs;
    std::unique_ptr<host::HostRegistry> registry;
    QString drawingPath;

private:
    QTemporaryDir m_temp;
};

} // namespace hosttest
