// The real program started as separate processes of one user, headless, in
// folders of the test's own: two starts at the same moment leave one copy
// (the other hands its drawing over and ends with 0), a running copy that
// does not answer gets the message and never a second copy beside it, and
// --help and --version answer without a display.
#include "harness/fixture.h"

#include "platform/instance_channel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <future>
#include <memory>

using namespace platform;

namespace {

QString buildProgram(const char *name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../src/") + QLatin1String(name);
}

// A drawing of a few layers, enough for the host to open.
QByteArray smallDrawing(const QString &layer)
{
    QStringList l = {"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1015", "0", "ENDSEC",
                     "0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER", "70", "2",
                     "0", "LAYER", "2", "0", "70", "0", "62", "7", "6", "CONTINUOUS",
                     "0", "LAYER", "2", layer, "70", "0", "62", "1", "6", "CONTINUOUS",
                     "0", "ENDTAB", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES",
                     "0", "LINE", "8", layer, "10", "0.0", "20", "0.0", "30", "0.0",
                     "11", "10.0", "21", "5.0", "31", "0.0", "0", "ENDSEC", "0", "EOF"};
    return (l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

// One user's session: its own home, configuration, data, state and runtime
// folders, shared by the copies it starts.
class UserSession {
public:
    UserSession()
    {
        for (const char *d : {"home", "config", "data", "state"})
            QDir().mkpath(m_dir.filePath(QLatin1String(d)));
        m_env = QProcessEnvironment::systemEnvironment();
        for (const char *v : {"DISPLAY", "WAYLAND_DISPLAY"})
            m_env.remove(QLatin1String(v));
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        m_env.insert(QStringLiteral("XDG_STATE_HOME"), m_dir.filePath(QStringLiteral("state")));
        // The temporary folder itself: only this user may enter it.
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    }
    ~UserSession()
    {
        for (auto &p : m_processes)
            stop(*p);
    }
    bool valid() const { return m_dir.isValid(); }

    QString drawing(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(smallDrawing(QFileInfo(name).baseName().toUpper() + QStringLiteral("-WALL")));
        return path;
    }

    QProcess &start(const QString &drawing)
    {
        m_processes.push_back(std::make_unique<QProcess>());
        QProcess &p = *m_processes.back();
        p.setProcessEnvironment(m_env);
        p.start(buildProgram("lamoria"), {drawing});
        return p;
    }

    // The lock and socket the copies of this user (on no display) share.
    QString channel() const
    {
        return m_dir.path() + QLatin1Char('/')
            + instanceChannelName(m_dir.filePath(QStringLiteral("config/Lamoria")), QStringLiteral("lamoria"),
                                  QString());
    }
    qint64 holder() const { return InstanceLock::holderOf(channel() + QStringLiteral(".lock")); }
    // Asks the running copy with an empty request, which it declines when
    // it answers at all.
    AskResult probe(int timeoutMs) const
    {
        return askInstance(channel() + QStringLiteral(".socket"), QJsonObject(), timeoutMs);
    }
    QStringList recentDrawings() const
    {
        return QSettings(m_dir.filePath(QStringLiteral("config/lamoria/recent-drawings.ini")), QSettings::IniFormat)
            .value(QStringLiteral("RecentDrawings/Files"))
            .toStringList();
    }

    static void stop(QProcess &p)
    {
        if (p.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(p.processId()), SIGCONT);
        p.kill();
        p.waitForFinished(5000);
    }

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// Waits, within `ms`, until `done` holds.
template <typename F>
bool waitUntil(F done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

bool waitUntilAnswering(const UserSession &s, int ms)
{
    return waitUntil([&] { return s.probe(500) == AskResult::Declined; }, ms);
}

class FirstCopyProcesses : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo(buildProgram("lamoria")).isExecutable())
            GTEST_SKIP() << "lamoria is not built";
    }
};

// Two starts at the same moment, a few times over: each time exactly one
// copy stays, holding the mark, and the other ends with 0 after handing its
// drawing over; only the copy that stays opened a drawing.
TEST_F(FirstCopyProcesses, TwoStartsAtOnceLeaveOneCopy)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        UserSession s;
        ASSERT_TRUE(s.valid());
        const QString a = s.drawing(QStringLiteral("a.dxf"));
        const QString b = s.drawing(QStringLiteral("b.dxf"));
        QProcess &pa = s.start(a);
        QProcess &pb = s.start(b);
        ASSERT_TRUE(pa.waitForStarted(10000));
        ASSERT_TRUE(pb.waitForStarted(10000));

        ASSERT_TRUE(waitUntil([&] { return pa.state() == QProcess::NotRunning || pb.state() == QProcess::NotRunning; },
                              30000))
            << "both copies run";
        QProcess &loser = pa.state() == QProcess::NotRunning ? pa : pb;
        QProcess &winner = &loser == &pa ? pb : pa;
        const QString winnerDrawing = &winner == &pa ? a : b;
        EXPECT_EQ(loser.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(loser.exitCode(), 0) << loser.readAllStandardError().toStdString();
        // The one that stays holds the mark and answers.
        EXPECT_EQ(winner.state(), QProcess::Running);
        EXPECT_EQ(s.holder(), winner.processId());
        EXPECT_EQ(s.probe(5000), AskResult::Declined);
        EXPECT_EQ(winner.state(), QProcess::Running);
        // Only the copy that stays opened its drawing from its command line
        // (the other's waits in it until its start-up is answered).
        EXPECT_EQ(s.recentDrawings(), QStringList{QFileInfo(winnerDrawing).absoluteFilePath()});
    }
}

// A running copy that does not answer (stopped): a later start says so in
// its box and on stderr, opens nothing and holds no mark; the copy goes on
// once it runs again.
TEST_F(FirstCopyProcesses, UnansweringCopyGivesTheMessageAndNoSecondCopy)
{
    UserSession s;
    ASSERT_TRUE(s.valid());
    const QString a = s.drawing(QStringLiteral("a.dxf"));
    const QString b = s.drawing(QStringLiteral("b.dxf"));
    QProcess &first = s.start(a);
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(waitUntilAnswering(s, 30000)) << "the first copy never answered";
    ASSERT_EQ(s.holder(), first.processId());
    ASSERT_EQ(::kill(pid_t(first.processId()), SIGSTOP), 0);

    QElapsedTimer t;
    t.start();
    QProcess &second = s.start(b);
    ASSERT_TRUE(second.waitForStarted(10000));
    QByteArray err;
    EXPECT_TRUE(waitUntil(
        [&] {
            err += second.readAllStandardError();
            return err.contains("does not answer") || second.state() == QProcess::NotRunning;
        },
        20000))
        << err.toStdString();
    EXPECT_TRUE(err.contains(QByteArray::number(first.processId()))) << err.toStdString();
    EXPECT_GE(t.elapsed(), 4000); // a few seconds' grace first
    // Its box is up (it waits for OK), beside no copy of its own.
    EXPECT_EQ(second.state(), QProcess::Running);
    EXPECT_EQ(s.holder(), first.processId());
    EXPECT_EQ(s.recentDrawings(), QStringList{QFileInfo(a).absoluteFilePath()});
    UserSession::stop(second);

    ::kill(pid_t(first.processId()), SIGCONT);
    EXPECT_TRUE(waitUntilAnswering(s, 10000));
    EXPECT_EQ(first.state(), QProcess::Running);
}

// --help and --version come before anything needs a display.
struct InfoCase {
    const char *name;
    const char *program;
    const char *option;
    const char *expected;
};

class InfoOptions : public ::testing::TestWithParam<InfoCase> {};

TEST_P(InfoOptions, AnswerWithoutADisplay)
{
    const QString exe = buildProgram(GetParam().program);
    if (!QFileInfo(exe).isExecutable())
        GTEST_SKIP() << GetParam().program << " is not built";
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(v));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(exe, {QLatin1String(GetParam().option)});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QByteArray out = p.readAllStandardOutput();
    EXPECT_TRUE(out.contains(GetParam().expected)) << out.toStdString();
    EXPECT_EQ(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList())
        << "it wrote files";
}

INSTANTIATE_TEST_SUITE_P(Cases, InfoOptions,
                         ::testing::Values(InfoCase{"LamoriaHelp", "lamoria", "--help", "Usage: lamoria"},
                                           InfoCase{"LamoriaVersion", "lamoria", "--version", "Ver2.01"},
                                           InfoCase{"DxfHelp", "lamoria-dxf", "--help", "usage: lamoria-dxf info"},
                                           InfoCase{"DxfVersion", "lamoria-dxf", "--version", "Ver2.01"}),
                         [](const ::testing::TestParamInfo<InfoCase> &i) { return std::string(i.param.name); });

} // namespace
