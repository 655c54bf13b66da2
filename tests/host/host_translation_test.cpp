// The host in Japanese and English: every host text has its Japanese
// translation, the window and its messages follow the locale, and the
// errors raised through the automation interface carry Japanese
// descriptions under a Japanese locale.
#include "host_test_support.h"

#include "host/automation.h"
#include "host/translations.h"
#include "host/ui/host_window.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace hosttest;

namespace {

// The texts of the translation file still without a finished translation.
QStringList unfinishedIn(const QString &tsFile)
{
    QFile f(tsFile);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot read ") + tsFile};
    QStringList out;
    QXmlStreamReader xml(&f);
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            const QString text = xml.readElementText();
            if (type == QLatin1String("unfinished") || (text.isEmpty() && type != QLatin1String("vanished")))
                out << source;
        }
    }
    return out;
}

// lupdate run over the host's sources into a copy of the Japanese file:
// every text marked for translation in the host must come out translated.
TEST(HostTranslations, EveryHostTextHasAJapaneseTranslation)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("lamoria_host_ja.ts"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LAMORIA_HOST_TS_JA), copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(LAMORIA_LUPDATE),
                  {QStringLiteral("-I"), QStringLiteral(LAMORIA_SOURCE_DIR "/src"), QStringLiteral("-no-obsolete"),
                   QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral("-extensions"),
                   QStringLiteral("cpp,h"), QStringLiteral(LAMORIA_SOURCE_DIR "/src/host"), QStringLiteral("-ts"),
                   copy});
    ASSERT_TRUE(lupdate.waitForFinished(120000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAll().toStdString();
    const QStringList missing = unfinishedIn(copy);
    EXPECT_TRUE(missing.isEmpty()) << "not translated:\n" << missing.join('\n').toStdString();
}

// lupdate sees only the texts marked for translation: an English sentence
// the host shows in a plain string literal would stay English under every
// locale.  The window, its dialogs and the command line must mark them all
// (the product name and the DXF reader's technical details excepted).
TEST(HostTranslations, NoUnmarkedEnglishSentenceInTheHost)
{
    const QRegularExpression literal(
        QStringLiteral(R"re((?:QStringLiteral|QLatin1String|QString::fromLatin1|QString)\("([^"]*[A-Za-z]{2,} [A-Za-z]{2,}[^"]*)")re"));
    const QStringList allowed{QStringLiteral("Lamoria Drawing Host")};
    QStringList found;
    QDirIterator it(QStringLiteral(LAMORIA_SOURCE_DIR "/src/host"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QLatin1String("/host/dxf/")) || path.endsWith(QLatin1String("lamoria_dxf_main.cpp")))
            continue;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        int n = 0;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            ++n;
            if (line.trimmed().startsWith(QLatin1String("//")))
                continue;
            for (auto m = literal.globalMatch(line); m.hasNext();) {
                const QString text = m.next().captured(1);
                if (!allowed.contains(text))
                    found << QStringLiteral("%1:%2: %3").arg(QFileInfo(path).fileName()).arg(n).arg(text);
            }
        }
    }
    EXPECT_TRUE(found.isEmpty()) << "not marked for translation:\n" << found.join('\n').toStdString();
}

class HostLocaleTest : public HostFixture {
protected:
    bool withWindows() const override { return true; }
};

TEST_F(HostLocaleTest, JapaneseLocaleGivesJapaneseMenusMessagesAndErrors)
{
    host::Translations ja{QLocale(QLocale::Japanese, QLocale::Japan)};
    ASSERT_TRUE(ja.loaded());
    auto h = startOnTestDrawing();
    host::HostWindow *w = h->window();
    ASSERT_NE(w, nullptr);
    QStringList menus;
    for (QAction *a : w->menuBar()->actions())
        if (a->isVisible())
            menus << a->text();
    EXPECT_EQ(menus, QStringList({"ファイル(&F)", "編集(&E)", "表示(&V)", "ウィンドウ(&W)", "ヘルプ(&H)"}));
    // The entry of the program beside the host, in a window running before
    // and in one started after it was registered.
    registry->setCompanionCommand(QStringLiteral("Lamoria"), [] {});
    EXPECT_EQ(w->companionAction()->text(), "Lamoriaを表示(&S)");
    menus.clear();
    for (QAction *a : w->menuBar()->actions())
        if (a->isVisible())
            menus << a->text();
    EXPECT_EQ(menus, QStringList({"ファイル(&F)", "編集(&E)", "表示(&V)", "ツール(&T)", "ウィンドウ(&W)", "ヘルプ(&H)"}));
    EXPECT_EQ(registry->start({})->window()->companionAction()->text(), "Lamoriaを表示(&S)");
    EXPECT_EQ(h->commandLine().prompt(), "コマンド:");
    auto *layouts = w->findChild<QTabBar *>(QStringLiteral("LayoutTabs"));
    ASSERT_NE(layouts, nullptr);
    EXPECT_EQ(layouts->tabText(0), "モデル");
    // A command-line message and a script's stop in Japanese as well.
    h->commandLine().typeText(QStringLiteral("NOSUCHCOMMAND\r"));
    EXPECT_TRUE(h->commandLine().history().join('\n').contains("コマンド \"NOSUCHCOMMAND\" は不明です。"))
        << h->commandLine().history().join('\n').toStdString();
    h->commandLine().typeText(QStringLiteral("-LAYER\r"));
    EXPECT_TRUE(h->commandLine().prompt().startsWith("オプションを入力 [?/作成(M)/")) << h->commandLine().prompt().toStdString();
    h->commandLine().typeText(QStringLiteral("NOPE\r"));
    EXPECT_TRUE(h->commandLine().history().join('\n').contains("オプション キーワードが無効です。"));

    // The automation's errors, also those the drawing itself raises.
    auto app = host::HostConnector(*registry).GetObject();
    auto layers = app->ActiveDocument()->Layers();
    try {
        layers->Add(QStringLiteral("DUP"));
        layers->Item(QStringLiteral("DUP"))->setName(QStringLiteral("0"));
        FAIL() << "no error";
    } catch (const acad::AcadError &e) {
        EXPECT_EQ(e.number(), acad::err::DuplicateKey);
        EXPECT_EQ(e.description(), "レコード名が重複しています");
    }
    try {
        layers->Item(QStringLiteral("NO SUCH LAYER"));
        FAIL() << "no error";
    } catch (const acad::AcadError &e) {
        EXPECT_EQ(e.description(), "キーが見つかりません");
    }
    // A save's error as the window shows it.
    ASSERT_TRUE(QDir().mkdir(path(QStringLiteral("folder.dxf"))));
    dialogs->saveAnswers.push_back(path(QStringLiteral("folder.dxf")));
    EXPECT_FALSE(w->saveDrawingAs(h->activeDrawing().get()));
    ASSERT_EQ(dialogs->errors.size(), 1);
    EXPECT_TRUE(dialogs->errors[0].contains(QStringLiteral("を保存できません: フォルダです")))
        << dialogs->errors[0].toStdString();
}

TEST_F(HostLocaleTest, EnglishLocaleKeepsTheEnglishTexts)
{
    host::Translations en{QLocale(QLocale::English, QLocale::UnitedStates)};
    auto h = startOnTestDrawing();
    QStringList menus;
    for (QAction *a : h->window()->menuBar()->actions())
        if (a->isVisible())
            menus << a->text();
    EXPECT_EQ(menus, QStringList({"&File", "&Edit", "&View", "&Window", "&Help"}));
    registry->setCompanionCommand(QStringLiteral("Lamoria"), [] {});
    EXPECT_EQ(h->window()->companionAction()->text(), "&Show Lamoria");
    auto layers = host::HostConnector(*registry).GetObject()->ActiveDocument()->Layers();
    try {
        layers->Item(QStringLiteral("NO SUCH LAYER"));
        FAIL() << "no error";
    } catch (const acad::AcadError &e) {
        EXPECT_EQ(e.description(), "Key not found");
    }
}

} // namespace
