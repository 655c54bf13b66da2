// The host's command line: keystrokes, the layer commands of layer scripts,
// SCRIPT and the busy state while a script runs.
#include "host_test_support.h"

#include "host/automation.h"
#include "host/commands/command_line.h"
#include "host/ui/host_window.h"
#include "host/wildcard.h"
#include "platform/backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

using namespace hosttest;

namespace {

TEST(HostKeywords, CapitalsAreTheShortestFormAndLongerPrefixesMatch)
{
    // Case is ignored and surrounding spaces are trimmed. An answer matches a keyword when it
    // contains the capitals and is a prefix of the keyword. "o" fits both ON and OFF and gives -1.
    // "l" picks Ltype (10), while "lo" picks LOck (8). "st" gives -1 because it leaves out stAte's
    // capital A. An empty answer or a non-prefix gives -1.
    const QStringList kw = {QStringLiteral("?"),      QStringLiteral("Make"), QStringLiteral("Set"),
                            QStringLiteral("New"),    QStringLiteral("ON"),   QStringLiteral("OFF"),
                            QStringLiteral("Freeze"), QStringLiteral("Thaw"), QStringLiteral("LOck"),
                            QStringLiteral("Unlock"), QStringLiteral("Ltype"), QStringLiteral("stAte")};
    const std::vector<std::pair<QString, int>> cases = {
        {"f", 6},  {"FREEZE", 6}, {"fre", 6}, {"on", 4},    {"off", 5},   {"o", -1},
        {"lo", 8}, {"lock", 8},   {"l", 10},  {"lt", 10},   {"a", 11},    {"state", 11},
        {"st", -1}, {"?", 0},     {"", -1},   {"frozen", -1}, {" t ", 7},
    };
    for (const auto &[answer, index] : cases)
        EXPECT_EQ(host::matchKeyword(answer, kw), index) << answer.toStdString();
}

TEST(HostWildcards, PatternsOfTheCadApplication)
{
    // The matching is case-insensitive. # is a digit, @ a letter, and . a character that is
    // neither. [..] is a class and [~..] a negated class. A leading ~ negates the whole pattern
    // and commas separate alternatives. A backquote makes the next character literal, and * also
    // matches an empty name.
    const std::vector<std::tuple<QString, QString, bool>> cases = {
        {"A-*", "a-wall-new", true},     {"A-*", "B-WALL", false},
        {"*WALL*", "A-WALL-NEW", true},  {"A-???", "A-DOR", true},
        {"A-???", "A-DOOR", false},      {"#*", "1F", true},
        {"#*", "F1", false},             {"@-*", "A-1", true},
        {"A.B", "A-B", true},            {"A.B", "AXB", false},
        {"[AB]-*", "B-X", true},         {"[~AB]-*", "B-X", false},
        {"[A-C]*", "c1", true},          {"~A*", "B", true},
        {"~A*", "AB", false},            {"X,Y*,Z", "yes", true},
        {"X,Y*,Z", "W", false},          {"A`*B", "A*B", true},
        {"A`*B", "AXB", false},          {"*", "", true},
        {"日本*", "日本語", true},
    };
    for (const auto &[pattern, name, expected] : cases)
        EXPECT_EQ(host::WildcardPattern(pattern).matches(name), expected)
            << pattern.toStdString() << " ~ " << name.toStdString();
    EXPECT_TRUE(host::WildcardPattern(QStringLiteral("A-WALL")).isPlainName());
    EXPECT_FALSE(host::WildcardPattern(QStringLiteral("A,B")).isPlainName());
    // plainName() drops the escaping backquote, so the escaped comma names a single layer.
    EXPECT_EQ(host::WildcardPattern(QStringLiteral("A`,B")).plainName(), "A,B");
}

class HostCommands : public HostFixture {
protected:
    // Windows are created so that keystrokes can be sent to the host's real widgets.
    bool withWindows() const override { return true; }
    void SetUp() override
    {
        // The base SetUp runs first, since startOnTestDrawing() and the registry depend on it.
        HostFixture::SetUp();
        hostPtr = startOnTestDrawing();
        app = host::HostConnector(*registry).GetObject();
        doc = app->ActiveDocument();
    }
    host::CommandLine &cl() { return hostPtr->commandLine(); }
    // Matches a substring of any line in the command line's history, so a message counts even with
    // extra text around it.
    bool historyHas(const QString &text)
    {
        for (const QString &line : cl().history())
            if (line.contains(text))
                return true;
        return false;
    }
    // Waits as the program does: polls the state until the host is idle.
    bool waitQuiescent(int maxPolls = 10000)
    {
        for (int i = 0; i < maxPolls; ++i)
            if (app->GetAcadState()->IsQuiescent())
                return true;
        return false;
    }
    QString script(const QString &name, const QStringList &lines)
    {
        // Lines are joined with CRLF and the file ends with CRLF. An empty QString entry becomes
        // an empty line, the Enter that ends a command.
        return writeFile(name, lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    }
    std::shared_ptr<host::Host> hostPtr;
    acad::ApplicationPtr app;
    acad::DocumentPtr doc;
};

TEST_F(HostCommands, LayerScriptSentAsKeystrokesToTheHostWindow)
{
    const QString path = script(QStringLiteral("lamo_script.scr"),
                                {QStringLiteral("-LAYER"), QStringLiteral("OFF"), QStringLiteral("A-DOOR"),
                                 QStringLiteral("F"), QStringLiteral("a-wall-*"), QStringLiteral("T"),
                                 QStringLiteral("FROZEN"), QStringLiteral("LO"), QStringLiteral("EMPTY"),
                                 QStringLiteral("U"), QStringLiteral("LOCKED"), QStringLiteral("N"),
                                 QStringLiteral("NEW ONE,SECOND"), QStringLiteral("S"), QStringLiteral("FROZEN"),
                                 QStringLiteral("F"), QStringLiteral("FROZEN"), QString()});
    host::HostWindow *window = hostPtr->window();
    ASSERT_NE(window, nullptr);
    // What the program sends to the foreground window.
    const QString keys = QStringLiteral("{ESC}{ESC}filedia\r0\rscript\r") + path + QStringLiteral("\r");
    for (const platform::KeyStroke &k : platform::parseKeys(keys)) {
        // Keys go to the focused widget if there is one, otherwise to the window itself.
        QWidget *target = window->focusWidget() ? window->focusWidget() : static_cast<QWidget *>(window);
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.text);
        QCoreApplication::sendEvent(target, &press);
    }
    EXPECT_EQ(cl().filedia(), 0);
    // Right after the keystrokes the script is still running, so the run is asynchronous.
    EXPECT_FALSE(app->GetAcadState()->IsQuiescent()) << "a script is running";
    ASSERT_TRUE(waitQuiescent());

    auto layers = doc->Layers();
    EXPECT_FALSE(layers->Item(QStringLiteral("A-DOOR"))->LayerOn());
    EXPECT_TRUE(layers->Item(QStringLiteral("A-WALL-NEW"))->Freeze());
    EXPECT_FALSE(layers->Item(QStringLiteral("FROZEN"))->Freeze());
    EXPECT_TRUE(layers->Item(QStringLiteral("EMPTY"))->Lock());
    EXPECT_FALSE(layers->Item(QStringLiteral("LOCKED"))->Lock());
    EXPECT_NO_THROW(layers->Item(QStringLiteral("NEW ONE")));
    EXPECT_NO_THROW(layers->Item(QStringLiteral("SECOND")));
    // The "S FROZEN" pair made FROZEN current, so the "F FROZEN" that follows is refused.
    EXPECT_EQ(doc->ActiveLayer()->Name(), "FROZEN");
    // Freezing the current layer is refused with a message, and the script goes on.
    EXPECT_FALSE(layers->Item(QStringLiteral("FROZEN"))->Freeze());
    EXPECT_TRUE(historyHas(QStringLiteral("Cannot freeze layer \"FROZEN\"")));
    EXPECT_FALSE(cl().commandActive());
}

TEST_F(HostCommands, ScriptRunsFromTheEventLoopAndEscStopsIt)
{
    const QString path = script(QStringLiteral("s.scr"), {QStringLiteral("-LAYER"), QStringLiteral("F"),
                                                          QStringLiteral("A-DOOR"), QString()});
    cl().setFiledia(0);
    cl().typeText(QStringLiteral("SCRIPT\r") + path + QStringLiteral("\r"));
    EXPECT_TRUE(hostPtr->scriptRunning());
    EXPECT_FALSE(app->GetAcadState()->IsQuiescent());
    QElapsedTimer t;
    t.start();
    // Runs the event loop for up to 5 s, which is what lets the script run.
    while (hostPtr->scriptRunning() && t.elapsed() < 5000)
        QCoreApplication::processEvents();
    EXPECT_TRUE(app->GetAcadState()->IsQuiescent());
    EXPECT_TRUE(doc->Layers()->Item(QStringLiteral("A-DOOR"))->Freeze());

    // A script that leaves a command waiting keeps the host busy until Esc.
    const QString open = script(QStringLiteral("open.scr"), {QStringLiteral("-LAYER"), QStringLiteral("T")});
    cl().typeText(QStringLiteral("SCRIPT\r") + open + QStringLiteral("\r"));
    EXPECT_FALSE(waitQuiescent(50));
    EXPECT_TRUE(cl().commandActive());
    cl().escape();
    // Escape cancels the waiting command at once, with no wait for quiescence.
    EXPECT_TRUE(app->GetAcadState()->IsQuiescent());
    EXPECT_TRUE(historyHas(QStringLiteral("*Cancel*")));
}

TEST_F(HostCommands, UnknownCommandsAndMissingFilesAreReported)
{
    cl().typeText(QStringLiteral("FOO\r"));
    EXPECT_TRUE(historyHas(QStringLiteral("Unknown command \"FOO\"")));
    cl().setFiledia(0);
    // The file is never written, so the command reports that it is missing.
    cl().typeText(QStringLiteral("script\r") + path(QStringLiteral("missing.scr")) + QStringLiteral("\r"));
    EXPECT_TRUE(historyHas(QStringLiteral("Cannot find script file")));
    EXPECT_TRUE(app->GetAcadState()->IsQuiescent());
    // A wrong answer asks again; Enter on the empty prompt repeats the command.
    cl().typeText(QStringLiteral("filedia\r7\r"));
    EXPECT_TRUE(historyHas(QStringLiteral("Requires an integer between 0 and 1.")));
    cl().typeText(QStringLiteral("1\r"));
    EXPECT_EQ(cl().filedia(), 1);
    // Enter at an empty prompt repeats FILEDIA, which then takes the 0.
    cl().typeText(QStringLiteral("\r0\r"));
    EXPECT_EQ(cl().filedia(), 0);
    // Space ends a command name and keywords, but not a layer name.
    cl().typeText(QStringLiteral("-layer new A SPACE NAME\r\r"));
    EXPECT_NO_THROW(doc->Layers()->Item(QStringLiteral("A SPACE NAME")));
}

TEST_F(HostCommands, VplayerWorksOnTheCurrentViewportOfALayout)
{
    cl().typeText(QStringLiteral("VPLAYER\r"));
    EXPECT_TRUE(historyHas(QStringLiteral("not allowed in Model Tab")));
    EXPECT_FALSE(cl().commandActive());

    auto drawing = hostPtr->activeDrawing();
    // Layout 1 with viewport 110 made active gives model space through a viewport, which VPLAYER
    // needs.
    drawing->setActiveLayout(1);
    const host::EntityId vp = drawing->drawing().findEntity(QStringLiteral("110"));
    drawing->setActiveViewport(vp);
    ASSERT_TRUE(doc->MSpace());
    // The F option takes both comma-separated layers and C applies them to the current viewport.
    cl().typeText(QStringLiteral("VPLAYER\rF\rA-DOOR,FROZEN\rC\r\r"));
    EXPECT_FALSE(cl().commandActive());
    std::vector<host::LayerId> frozen;
    for (const auto &info : drawing->drawing().viewports(1))
        if (info.entity == vp)
            frozen = info.frozenLayers;
    const host::LayerId door = drawing->drawing().findLayer(QStringLiteral("A-DOOR"));
    EXPECT_NE(std::find(frozen.begin(), frozen.end(), door), frozen.end());
    // Frozen in the viewport only: the layer itself stays thawed.
    EXPECT_FALSE(doc->Layers()->Item(QStringLiteral("A-DOOR"))->Freeze());

    // Thawing takes A-DOOR out of the same viewport's frozen list again.
    cl().typeText(QStringLiteral("VPLAYER\rT\rA-DOOR\r\r\r"));
    for (const auto &info : drawing->drawing().viewports(1))
        if (info.entity == vp)
            frozen = info.frozenLayers;
    EXPECT_EQ(std::find(frozen.begin(), frozen.end(), door), frozen.end());
}

} // namespace

namespace {

// A script stops at a line the host does not take, with the host's own
// message, and leaves the host idle: the lines after it do not run out of
// step.  Comment lines are left out.  Typed by hand, the same input only
// gives the message and the prompt asks again.
TEST_F(HostCommands, ScriptStopsAtALineItDoesNotTake)
{
    cl().setFiledia(0);
    // Each case pairs a script with the message expected where it stops. The lines after the stop
    // would freeze A-DOOR if they ran.
    const std::vector<std::pair<QStringList, QString>> cases = {
        {{QStringLiteral("; a comment"), QStringLiteral("NOSUCH"), QStringLiteral("-LAYER"),
          QStringLiteral("F"), QStringLiteral("A-DOOR"), QString()},
         QStringLiteral("Unknown command \"NOSUCH\".  Press F1 for help.")},
        {{QStringLiteral("-LAYER"), QStringLiteral("FRZ"), QStringLiteral("A-DOOR"), QString()},
         QStringLiteral("Invalid option keyword.")},
        {{QStringLiteral("FILEDIA"), QStringLiteral("7"), QStringLiteral("-LAYER"), QStringLiteral("F"),
          QStringLiteral("A-DOOR"), QString()},
         QStringLiteral("Requires an integer between 0 and 1.")},
        {{QStringLiteral("VPLAYER"), QStringLiteral("F"), QStringLiteral("A-DOOR"), QStringLiteral("C"), QString(),
          QStringLiteral("-LAYER"), QStringLiteral("F"), QStringLiteral("A-DOOR"), QString()},
         QStringLiteral("** Command not allowed in Model Tab **")},
    };
    int n = 0;
    for (const auto &[lines, message] : cases) {
        // Each case gets a file name of its own by its number.
        const QString path = script(QStringLiteral("bad%1.scr").arg(++n), lines);
        cl().typeText(QStringLiteral("SCRIPT\r") + path + QStringLiteral("\r"));
        ASSERT_TRUE(waitQuiescent()) << message.toStdString();
        EXPECT_TRUE(historyHas(message)) << message.toStdString();
        EXPECT_TRUE(historyHas(QStringLiteral("Script stopped.")));
        // A-DOOR stays thawed, which proves that no line after the stop ran.
        EXPECT_FALSE(doc->Layers()->Item(QStringLiteral("A-DOOR"))->Freeze()) << message.toStdString();
        EXPECT_FALSE(cl().commandActive());
        EXPECT_FALSE(historyHas(QStringLiteral("a comment")));
        const std::optional<acad::ScriptRecord> record = app->LastScript();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->end, acad::ScriptEnd::Stopped);
        EXPECT_EQ(record->message, message);
        // In the first case NOSUCH is the second line, counting the comment.
        if (n == 1) {
            EXPECT_EQ(record->line, 2) << "the comment line counts";
        }
    }
    // Typed by hand, "FRZ" only brings the message; the command stays active and the following F
    // is accepted.
    cl().typeText(QStringLiteral("-LAYER\rFRZ\r"));
    EXPECT_TRUE(cl().commandActive());
    cl().typeText(QStringLiteral("F\rA-DOOR\r\r"));
    EXPECT_TRUE(doc->Layers()->Item(QStringLiteral("A-DOOR"))->Freeze());
}

// The host's record of each script its SCRIPT command was given: every one
// counts (refused ones too), and it says how the run ended.  A script in
// UTF-16 with its byte-order mark runs; a file of NUL bytes is no script.
TEST_F(HostCommands, ScriptRecordSaysHowEachRunEnded)
{
    cl().setFiledia(0);
    const QByteArray freeze = "-LAYER\r\nF\r\nA-DOOR\r\n\r\n";
    // The bytes FF FE followed by each ASCII byte with a zero byte after it make the same script
    // in UTF-16LE.
    QByteArray utf16("\xFF\xFE", 2);
    for (char c : freeze)
        utf16.append(c).append('\0');
    struct Case {
        const char *label;
        QByteArray bytes; // empty: no such file
        const char *typedAfter;
        acad::ScriptEnd end;
    };
    const std::vector<Case> cases = {
        {"utf-8", freeze, nullptr, acad::ScriptEnd::Completed},
        {"utf-16", utf16, nullptr, acad::ScriptEnd::Completed},
        {"nul bytes", QByteArray(64, '\0'), nullptr, acad::ScriptEnd::Refused},
        {"missing", QByteArray(), nullptr, acad::ScriptEnd::Refused},
        {"left waiting, finished", "-LAYER\r\nT\r\nA-DOOR\r\n", "\r", acad::ScriptEnd::Completed},
        {"left waiting, cancelled", "-LAYER\r\nT\r\nA-DOOR\r\n", "\x1b", acad::ScriptEnd::Cancelled},
    };
    // This reads the record before any SCRIPT in this test, so the host must already hold one.
    // Each run, refused ones included, must raise the serial by one.
    long serial = app->LastScript()->serial;
    int n = 0;
    for (const Case &c : cases) {
        // A-DOOR is thawed before each case so that each completed run must freeze it anew.
        doc->Layers()->Item(QStringLiteral("A-DOOR"))->setFreeze(false);
        const QString file = path(QStringLiteral("rec%1.scr").arg(++n));
        // For the missing case no file is written, so only the path exists.
        if (!c.bytes.isEmpty())
            writeFile(QStringLiteral("rec%1.scr").arg(n), c.bytes);
        cl().typeText(QStringLiteral("SCRIPT\r") + file + QStringLiteral("\r"));
        // The short wait's result is ignored: scripts left waiting stay busy here.
        waitQuiescent(200);
        if (c.typedAfter) {
            EXPECT_EQ(app->LastScript()->end, acad::ScriptEnd::Running) << c.label;
            // Enter finishes the waiting -LAYER, so the record says Completed; Escape cancels it,
            // so the record says Cancelled.
            cl().typeText(QString::fromLatin1(c.typedAfter));
        }
        ASSERT_TRUE(waitQuiescent()) << c.label;
        const acad::ScriptRecord record = *app->LastScript();
        EXPECT_EQ(record.serial, ++serial) << c.label;
        EXPECT_EQ(record.end, c.end) << c.label;
        // A refused script's reason must also be printed in the history.
        if (c.end == acad::ScriptEnd::Refused) {
            EXPECT_TRUE(historyHas(record.message)) << c.label;
        }
        // Only the scripts that run to the end unaided freeze A-DOOR; the waiting ones thaw it.
        if (c.typedAfter == nullptr && c.end == acad::ScriptEnd::Completed) {
            EXPECT_TRUE(doc->Layers()->Item(QStringLiteral("A-DOOR"))->Freeze()) << c.label;
        }
    }
}

} // namespace
