// The real (Qt) backend: what the user actually sees and presses.
#include "harness/fixture.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Runs `act` on the modal box once it is up.
void whenModal(std::function<void(QWidget *)> act)
{
    // The zero-delay timer only queues the callback, so it runs once the box call that follows
    // enters its event loop and the box is up. whenModal must therefore be called before the call
    // that opens the box, on the same thread.
    QTimer::singleShot(0, [act] {
        QWidget *w = QApplication::activeModalWidget();
        act(w);
    });
}

TEST(QtBackendBoxes, MessageBoxShowsTheStyleAndGivesThePressedAnswer)
{
    QtBackend backend;
    QStringList texts;
    QString shownText, shownTitle;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The callback records what the box shows, then clicks the button whose label starts with the
    // same text as the second entry of expected. That press is why the answer read afterwards must
    // be vbNo.
    whenModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        shownText = box->text();
        shownTitle = box->windowTitle();
        icon = box->icon();
        for (QAbstractButton *b : box->buttons())
            texts << b->text();
        for (QAbstractButton *b : box->buttons())
            if (b->text().startsWith(QStringLiteral("\u3044\u3044\u3048")))
                b->click();
    });
    // The text mixes a \r\n pair with a lone \r, and the check on shownText expects each to become
    // one \n. So "a\r\nb\rc" is shown as the three lines a, b and c.
    const int answer = backend.messageBox(nullptr, QStringLiteral("a\r\nb\rc"), vbYesNoCancel + vbQuestion, kAppTitle);
    EXPECT_EQ(answer, vbNo);
    EXPECT_EQ(shownText, QStringLiteral("a\nb\nc"));
    EXPECT_EQ(shownTitle, kAppTitle);
    EXPECT_EQ(icon, QMessageBox::Question);
    // Both lists are sorted before they are compared, so the order in which the box lays out its
    // buttons does not matter, only the set of three labels.
    texts.sort();
    QStringList expected{QStringLiteral("\u306f\u3044(&Y)"), QStringLiteral("\u3044\u3044\u3048(&N)"),
                         QStringLiteral("\u30ad\u30e3\u30f3\u30bb\u30eb")};
    expected.sort();
    EXPECT_EQ(texts, expected);
}

TEST(QtBackendBoxes, EscapeOnOkCancelIsCancel)
{
    QtBackend backend;
    // Escape on an OK/Cancel box must end it with vbCancel, with no button clicked.
    whenModal([](QWidget *w) { harness::pressKey(*w, Qt::Key_Escape); });
    EXPECT_EQ(backend.messageBox(nullptr, QStringLiteral("?"), vbOKCancel + vbExclamation, kAppTitle), vbCancel);
}

// A box raised while a top-most window (the status splash) is shown comes
// above it; its title bar offers no minimise or maximise button, and a close
// button only where Esc answers.
TEST(QtBackendBoxes, BoxesComeAboveATopMostWindowWithOnlyTheButtonsTheyUse)
{
    struct Case {
        const char *what;
        bool topMostShown;
        int style;
        bool closeButton;
    };
    // The close button follows whether Esc has an answer. OK-only and OK/Cancel have one, so their
    // title bars keep the close button. Yes/No has none, so its title bar must not show one.
    for (const Case &c : {Case{"splash shown, OK only", true, vbOKOnly + vbCritical, true},
                          Case{"splash shown, yes/no", true, vbYesNo + vbQuestion, false},
                          Case{"no splash", false, vbOKCancel, true}}) {
        // splash is built anew in each pass and destroyed at its end, so a case without a top-most
        // window sees none left over from the case before.
        QWidget splash(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
        if (c.topMostShown)
            splash.show();
        QtBackend backend;
        Qt::WindowFlags flags;
        whenModal([&](QWidget *w) {
            flags = w->windowFlags();
            // Return ends the box, so messageBox returns and the flags read inside the callback
            // can be checked.
            harness::pressKey(*w, Qt::Key_Return);
        });
        backend.messageBox(nullptr, QStringLiteral("?"), c.style, kAppTitle);
        EXPECT_EQ(bool(flags & Qt::WindowStaysOnTopHint), c.topMostShown) << c.what;
        EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint) << c.what;
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint) << c.what;
        EXPECT_EQ(bool(flags & Qt::WindowCloseButtonHint), c.closeButton) << c.what;
    }
}

// A box opens over the window that owns it, wherever that lies on the
// screen, and is a transient of it (kept above it by the window system).
TEST(QtBackendBoxes, BoxesOpenOverTheirOwner)
{
    QWidget owner;
    owner.setGeometry(250, 250, 500, 300);
    owner.show();
    QtBackend backend;
    // The same three checks run first for a message box and then for an input box. Each is
    // dismissed with Escape.
    for (bool input : {false, true}) {
        SCOPED_TRACE(input ? "input box" : "message box");
        QWidget *parent = nullptr;
        QRect geometry;
        QWindow *transient = nullptr;
        whenModal([&](QWidget *w) {
            parent = w->parentWidget();
            geometry = w->frameGeometry();
            // windowHandle can be null, so the read is guarded and transient stays null in that
            // case. The comparison below then fails instead of the test crashing.
            transient = w->windowHandle() ? w->windowHandle()->transientParent() : nullptr;
            harness::pressKey(*w, Qt::Key_Escape);
        });
        if (input)
            backend.inputBox(&owner, QStringLiteral("p"), QStringLiteral("t"), QString());
        else
            backend.messageBox(&owner, QStringLiteral("?"), vbOKCancel, kAppTitle);
        EXPECT_EQ(parent, &owner);
        EXPECT_EQ(transient, owner.windowHandle());
        // Only the box's centre must lie inside the owner's frame, so the box may still reach past
        // the owner's edges.
        EXPECT_TRUE(owner.frameGeometry().contains(geometry.center()))
            << geometry.center().x() << "," << geometry.center().y();
    }
}

TEST(QtBackendBoxes, InputBoxGivesTheTextOrNothingOnCancel)
{
    QtBackend backend;
    whenModal([](QWidget *w) {
        auto *dialog = qobject_cast<QInputDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->textValue(), QStringLiteral("A-WALL"));
        dialog->setTextValue(QStringLiteral("A-DOOR"));
        dialog->accept();
    });
    EXPECT_EQ(backend.inputBox(nullptr, QStringLiteral("p"), QStringLiteral("t"), QStringLiteral("A-WALL")),
              QStringLiteral("A-DOOR"));
    // reject acts as Cancel. inputBox then returns an empty optional, which is told apart from an
    // accepted empty string.
    whenModal([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    EXPECT_FALSE(backend.inputBox(nullptr, QStringLiteral("p"), QStringLiteral("t"), QStringLiteral("x")).has_value());
}

TEST(QtBackendForms, PlainWidgetFormReturnsWhenHidden)
{
    QtBackend backend;
    QWidget form;
    // Queued before showModal, this runs during its wait. The form must already be visible and
    // application-modal, and hiding it is what ends the wait with 0.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.windowModality(), Qt::ApplicationModal);
        form.hide();
    });
    EXPECT_EQ(backend.showModal(form), 0);
    EXPECT_FALSE(form.isVisible());
}

TEST(KeyStrings, ParsedAsTheScriptRunnerSendsThem)
{
    // Each {ESC} is one stroke, each plain character is a stroke carrying its text, and \r is
    // Return. That gives 2 + 7 letters + Return + "0" + Return = 12 strokes, with "a" at index 8.
    const QList<KeyStroke> keys = parseKeys(QStringLiteral("{ESC}{ESC}filedia\r0\r"));
    ASSERT_EQ(keys.size(), 12);
    EXPECT_EQ(keys[0].key, Qt::Key_Escape);
    EXPECT_EQ(keys[1].key, Qt::Key_Escape);
    EXPECT_EQ(keys[2].text, QStringLiteral("f"));
    EXPECT_EQ(keys[8].text, QStringLiteral("a"));
    EXPECT_EQ(keys[9].key, Qt::Key_Return);
    EXPECT_EQ(keys[10].text, QStringLiteral("0"));
    EXPECT_EQ(keys[11].key, Qt::Key_Return);

    // + and ^ give Shift or Control to the next stroke, or to each stroke of a parenthesised
    // group. {ENTER 2} is two Returns, {{} a literal brace and ~ a Return, giving 9 strokes. The
    // last, x, has no modifier, so ^ does not reach past its group.
    const QList<KeyStroke> more = parseKeys(QStringLiteral("+a^(bc){ENTER 2}{{}~{F4}x"));
    ASSERT_EQ(more.size(), 9);
    EXPECT_EQ(more[0].modifiers, Qt::ShiftModifier);
    EXPECT_EQ(more[1].modifiers, Qt::ControlModifier);
    EXPECT_EQ(more[2].modifiers, Qt::ControlModifier);
    EXPECT_EQ(more[3].key, Qt::Key_Return);
    EXPECT_EQ(more[4].key, Qt::Key_Return);
    EXPECT_EQ(more[5].text, QStringLiteral("{"));
    EXPECT_EQ(more[6].key, Qt::Key_Return);
    EXPECT_EQ(more[7].key, Qt::Key_F4);
    EXPECT_EQ(more[8].modifiers, Qt::NoModifier);
}

TEST(KeyStrings, SentToTheFocusedWidget)
{
    QtBackend backend;
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    // Focus can arrive only after events are processed, so up to ten rounds are run. The test is
    // skipped, not failed, where the window system never grants focus.
    for (int i = 0; i < 10 && QApplication::focusWidget() != &edit; ++i)
        QCoreApplication::processEvents();
    if (QApplication::focusWidget() != &edit)
        GTEST_SKIP() << "this window system gives no focus on request";
    int returns = 0;
    QObject::connect(&edit, &QLineEdit::returnPressed, [&] { ++returns; });
    // Each \r becomes a Return press that fires returnPressed without adding text. The edit
    // therefore holds both parts joined, space included, and returns reaches 2.
    backend.sendKeys(QStringLiteral("script\r/tmp/a b.scr\r"), true);
    EXPECT_EQ(edit.text(), QStringLiteral("script/tmp/a b.scr"));
    EXPECT_EQ(returns, 2);
}

} // namespace
