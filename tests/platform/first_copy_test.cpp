// The first-copy mark: the lock that decides which start is the running copy
// for a user's settings store and display, what a killed copy leaves behind,
// and the channel a later start asks.
#include "harness/fixture.h"

#include "platform/instance_channel.h"
#include "platform/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform;

namespace {

class FirstCopyMark : public harness::PlatformFixture {
protected:
    // Another copy's platform on the same user's store, on `display`.
    std::unique_ptr<Platform> other(const QString &display)
    {
        PlatformOptions o;
        o.programFolder = programFolder();
        o.settingsFolder = platform().settingsFolder();
        o.appName = platform().appName();
        o.display = display;
        o.backend = std::make_shared<harness::ScriptedBackend>();
        return std::make_unique<Platform>(o);
    }

    // Lets the event loop run until the future is ready (at most 10 s).
    template <typename T>
    static T await(std::future<T> &f)
    {
        QElapsedTimer t;
        t.start();
        while (f.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return f.get();
    }
};

TEST_F(FirstCopyMark, OneHolderPerStoreAndDisplay)
{
    // The test programs show on no display: one mark per user then.
    EXPECT_EQ(platform().displayName(), QString());
    auto sameDisplay = other(QString());
    auto otherDisplay = other(QStringLiteral(":7"));
    EXPECT_NE(sameDisplay->firstCopyLockPath(), otherDisplay->firstCopyLockPath());
    EXPECT_NE(sameDisplay->firstCopySocketPath(), otherDisplay->firstCopySocketPath());
    EXPECT_EQ(sameDisplay->firstCopyLockPath(), platform().firstCopyLockPath());

    ASSERT_TRUE(platform().claimFirstCopy());
    // Starting until its event loop turns, running from then on.
    EXPECT_FALSE(InstanceLock::holderRunning(platform().firstCopyLockPath()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(InstanceLock::holderRunning(platform().firstCopyLockPath()));
    EXPECT_TRUE(platform().claimFirstCopy()); // held already
    EXPECT_FALSE(sameDisplay->claimFirstCopy());
    EXPECT_FALSE(sameDisplay->holdsFirstCopy());
    EXPECT_TRUE(otherDisplay->claimFirstCopy());
    EXPECT_EQ(InstanceLock::holderOf(platform().firstCopyLockPath()), qint64(::getpid()));
    EXPECT_TRUE(QFileInfo::exists(platform().firstCopySocketPath()));

    platform().releaseFirstCopy();
    EXPECT_FALSE(QFileInfo::exists(platform().firstCopyLockPath()));
    EXPECT_FALSE(QFileInfo::exists(platform().firstCopySocketPath()));
    EXPECT_TRUE(sameDisplay->claimFirstCopy());
    EXPECT_FALSE(platform().claimFirstCopy());
}

// A copy that was killed leaves its lock file and its socket; the system let
// go of its lock, so the next start is the first copy and listens.
TEST_F(FirstCopyMark, LeftoversOfAKilledCopyBlockNothing)
{
    QDir().mkpath(QFileInfo(platform().firstCopyLockPath()).path());
    QFile lock(platform().firstCopyLockPath());
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("999999\n");
    lock.close();
    const QByteArray socketPath = QFile::encodeName(platform().firstCopySocketPath());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(size_t(socketPath.size()), sizeof(addr.sun_path));
    std::memcpy(addr.sun_path, socketPath.constData(), size_t(socketPath.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
    ::close(fd); // bound, never listening: what a killed listener leaves
    EXPECT_EQ(askInstance(platform().firstCopySocketPath(), {{"drawings", QJsonArray()}}, 500),
              AskResult::NoListener);

    auto later = other(QString());
    ASSERT_TRUE(later->claimFirstCopy());
    EXPECT_EQ(InstanceLock::holderOf(later->firstCopyLockPath()), qint64(::getpid()));
    later->setLaterStartHandler([](const QJsonObject &) { return true; });
    const QString path = later->firstCopySocketPath();
    auto asked = std::async(std::launch::async, [path] {
        return askInstance(path, {{"drawings", QJsonArray()}}, 5000);
    });
    EXPECT_EQ(await(asked), AskResult::Taken);
}

// A request that comes before anybody answers for the copy waits for its
// handler; without one, the asker gives up at its time.
TEST_F(FirstCopyMark, RequestsWaitForTheirHandler)
{
    ASSERT_TRUE(platform().claimFirstCopy());
    const QString path = platform().firstCopySocketPath();
    const QJsonObject request{{"drawings", QJsonArray{QStringLiteral("/d/a.dxf")}}};

    const QJsonObject gaveUp{{"drawings", QJsonArray{QStringLiteral("/d/gave-up.dxf")}}};
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(askInstance(path, gaveUp, 300), AskResult::NoAnswer); // nothing answers here
    EXPECT_GE(t.elapsed(), 250);

    auto asked = std::async(std::launch::async, [path, request] { return askInstance(path, request, 5000); });
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_NE(asked.wait_for(std::chrono::milliseconds(0)), std::future_status::ready);
    QStringList seen;
    platform().setLaterStartHandler([&seen](const QJsonObject &r) {
        seen << r.value("drawings").toArray().first().toString();
        return true;
    });
    EXPECT_EQ(await(asked), AskResult::Taken);
    // The start that gave up has ended: its drawing is not taken later.
    EXPECT_EQ(seen, QStringList{"/d/a.dxf"});
    EXPECT_EQ(askInstance(path, gaveUp, 200), AskResult::NoAnswer); // answered only from the loop
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(seen, QStringList{"/d/a.dxf"});

    // A copy that is going declines.
    platform().setLaterStartHandler([](const QJsonObject &) { return false; });
    auto declined = std::async(std::launch::async, [path, request] { return askInstance(path, request, 5000); });
    EXPECT_EQ(await(declined), AskResult::Declined);
}

} // namespace
