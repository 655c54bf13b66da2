/*
 * Plays the part of the UI backend for tests. Each message box, input box and open-file dialog is
 * recorded as a ShownBox. take() matches it against the front of one expectation queue, check()
 * compares it field by field, and it is answered from the expectation or with a default. Modal
 * forms go to registered hooks instead of an event loop. Keystrokes, DoEvents calls and started
 * processes are only recorded or passed to test callbacks. When showBoxesAsWindows gave a desktop,
 * message and input boxes also appear as a temporary active window while answered, and verify()
 * reports whatever a test left unused.
 */
#include "scripted_backend.h"

#include "platform/desktop.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

#include <memory>

#include <gtest/gtest.h>

namespace harness {
namespace {

// Names a box kind for failure messages; the trailing return covers a value outside the three
// enumerators, which the switch does not handle.
const char *kindName(ShownBox::Kind k)
{
    switch (k) {
    case ShownBox::Kind::MessageBox: return "message box";
    case ShownBox::Kind::InputBox: return "input box";
    case ShownBox::Kind::OpenFile: return "open-file dialog";
    }
    return "box";
}

// Builds the one-line description used in failures: kind, title and text, plus the one field only
// that kind carries. For example an input box titled "Find" with prompt "Name" and default "A"
// reads: input box titled "Find": "Name" default "A".
std::string describe(const ShownBox &b)
{
    QString s = QStringLiteral("%1 titled \"%2\": \"%3\"").arg(QLatin1String(kindName(b.kind)), b.title, b.text);
    if (b.kind == ShownBox::Kind::MessageBox)
        s += QStringLiteral(" [%1]").arg(platform::styleName(b.style));
    if (b.kind == ShownBox::Kind::InputBox)
        s += QStringLiteral(" default \"%1\"").arg(b.defaultText);
    if (b.kind == ShownBox::Kind::OpenFile)
        s += QStringLiteral(" in \"%1\"").arg(b.initialFolder);
    return s.toStdString();
}

// Makes CR, LF and CR LF visible in failure messages.
std::string visible(const QString &s)
{
    // The two replacements do not overlap, so "a\r\nb" becomes "a<CR><LF>b" and a lone CR or LF is
    // shown the same way.
    QString v = s;
    v.replace(QLatin1String("\r"), QLatin1String("<CR>")).replace(QLatin1String("\n"), QLatin1String("<LF>"));
    return v.toStdString();
}

// A box's window on the scripted desktop while the box is answered.
class BoxWindow {
public:
    // Without a desktop the object does nothing, so boxes stay invisible by default; otherwise it
    // remembers the active window, shows a dialog parented to the owner with the box title and
    // makes it the active one.
    BoxWindow(platform::Desktop *desktop, QWidget *owner, const QString &title) : m_desktop(desktop), m_owner(owner)
    {
        if (!m_desktop)
            return;
        m_before = m_desktop->activeWindow();
        m_window = std::make_unique<QDialog>(owner);
        m_window->setObjectName(QStringLiteral("ScriptedBox"));
        m_window->setWindowTitle(title);
        m_window->show();
        m_desktop->activate(m_window.get());
    }
    // Runs when the calling box function returns, after any then() callback, so the box window is
    // still active while that callback runs.
    ~BoxWindow()
    {
        // No window was made because no desktop was given, so there is no activation to restore.
        if (!m_window)
            return;
        m_window->hide();
        m_window.reset();
        // The owner is a QPointer, so if the owner was destroyed during the box this falls back to
        // the window active before, which may itself be null by then.
        if (m_owner)
            m_desktop->activate(m_owner->window());
        else
            m_desktop->activate(m_before.data());
    }

private:
    platform::Desktop *m_desktop;
    // Guarded pointers, since either widget may be destroyed while the box is up.
    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_before;
    std::unique_ptr<QDialog> m_window;
};

} // namespace

// Appends to the back while boxes consume from the front, so expectations must be written in the
// order the program shows boxes. The returned reference stays usable for chaining because
// deque::emplace_back keeps references to existing elements valid.
Expectation &ScriptedBackend::expectMsgBox()
{
    return m_expectations.emplace_back(ShownBox::Kind::MessageBox);
}

Expectation &ScriptedBackend::expectMsgBox(const QString &text, int style, int answer, const QString &title)
{
    // Each setter only fills an optional, so this form makes check() compare text, style and title
    // exactly; an unset answer would stay vbOK.
    return expectMsgBox().text(text).style(style).answer(answer).title(title);
}

Expectation &ScriptedBackend::expectInputBox()
{
    return m_expectations.emplace_back(ShownBox::Kind::InputBox);
}

Expectation &ScriptedBackend::expectOpenFile()
{
    return m_expectations.emplace_back(ShownBox::Kind::OpenFile);
}

std::vector<ShownBox> ScriptedBackend::shownMessageBoxes() const
{
    // Returns copies filtered from m_shown, keeping their original relative order.
    std::vector<ShownBox> out;
    for (const ShownBox &b : m_shown)
        if (b.kind == ShownBox::Kind::MessageBox)
            out.push_back(b);
    return out;
}

// Consumes the front expectation only when its kind matches the box. With an empty queue or a kind
// mismatch it fails the test and returns nothing, and the queue is left as it was, so the waiting
// expectation can still be met by a later box or be reported by verify().
std::optional<Expectation> ScriptedBackend::take(const ShownBox &box)
{
    if (m_expectations.empty()) {
        ADD_FAILURE() << "Unexpected " << describe(box) << "\n  text: " << visible(box.text);
        return std::nullopt;
    }
    if (m_expectations.front().m_kind != box.kind) {
        ADD_FAILURE() << "Expected " << kindName(m_expectations.front().m_kind) << " but got "
                      << describe(box);
        return std::nullopt;
    }
    Expectation e = std::move(m_expectations.front());
    m_expectations.pop_front();
    return e;
}

void ScriptedBackend::check(const Expectation &e, const ShownBox &box)
{
    // Only fields the expectation set are compared. The owner is compared only after ownedBy(), so
    // ownedBy(nullptr) demands a box without owner while an expectation without ownedBy accepts
    // any owner.
    if (e.m_ownerSet && e.m_owner.data() != box.owner.data())
        ADD_FAILURE() << "Owner of " << describe(box) << "\n  expected: "
                      << (e.m_owner ? e.m_owner->objectName().toStdString() : std::string("none"))
                      << "\n  actual:   "
                      << (box.owner ? box.owner->objectName().toStdString() : std::string("none"));
    if (e.m_title && *e.m_title != box.title)
        ADD_FAILURE() << "Title of " << describe(box) << "\n  expected: " << visible(*e.m_title)
                      << "\n  actual:   " << visible(box.title);
    if (e.m_text && *e.m_text != box.text)
        ADD_FAILURE() << "Text of " << kindName(box.kind) << "\n  expected: " << visible(*e.m_text)
                      << "\n  actual:   " << visible(box.text);
    // Checked independently of the exact text, so an expectation may carry both.
    if (e.m_textContains && !box.text.contains(*e.m_textContains))
        ADD_FAILURE() << "Text of " << kindName(box.kind) << " lacks \"" << visible(*e.m_textContains)
                      << "\"\n  actual: " << visible(box.text);
    if (e.m_style && *e.m_style != box.style)
        ADD_FAILURE() << "Style of " << describe(box) << "\n  expected: "
                      << platform::styleName(*e.m_style).toStdString()
                      << "\n  actual:   " << platform::styleName(box.style).toStdString();
    if (e.m_default && *e.m_default != box.defaultText)
        ADD_FAILURE() << "Default text of " << describe(box) << "\n  expected: " << visible(*e.m_default);
    if (e.m_folder && *e.m_folder != box.initialFolder)
        ADD_FAILURE() << "Initial folder of " << describe(box) << "\n  expected: " << visible(*e.m_folder);
    if (e.m_filters && *e.m_filters != box.filters)
        ADD_FAILURE() << "Filters of " << describe(box) << " differ";
}

// When no expectation matches, the box is marked unexpected and answered with the style's default
// button, so the program goes on and the test fails only once. An expected answer that is no
// button of the style, e.g. vbYes for a vbOKOnly box, fails the test and is still returned.
int ScriptedBackend::messageBox(QWidget *owner, const QString &prompt, int style, const QString &title)
{
    // The box window lives for the whole call, including the then() callback, and closes on
    // return.
    const BoxWindow window(m_boxDesktop, owner, title);
    ShownBox box;
    box.owner = owner;
    box.hadOwner = owner != nullptr;
    box.kind = ShownBox::Kind::MessageBox;
    box.title = title;
    box.text = prompt;
    box.style = style;
    std::optional<Expectation> e = take(box);
    if (e) {
        check(*e, box);
        box.answer = e->m_answer;
        if (!platform::buttonsOf(style).contains(box.answer))
            ADD_FAILURE() << "Answer " << platform::answerName(box.answer).toStdString()
                          << " is no button of " << describe(box);
    } else {
        box.expected = false;
        box.answer = platform::defaultAnswerOf(style);
    }
    // Recorded before then() runs, so a callback that inspects shown() already sees this box.
    m_shown.push_back(box);
    if (e && e->m_then)
        e->m_then();
    return box.answer;
}

// An unmatched input box answers as cancelled. An expectation without answer(text), or with
// cancel(), also leaves answerText empty and so cancels.
std::optional<QString> ScriptedBackend::inputBox(QWidget *owner, const QString &prompt, const QString &title,
                                                 const QString &defaultText)
{
    const BoxWindow window(m_boxDesktop, owner, title);
    ShownBox box;
    box.owner = owner;
    box.hadOwner = owner != nullptr;
    box.kind = ShownBox::Kind::InputBox;
    box.title = title;
    box.text = prompt;
    box.defaultText = defaultText;
    std::optional<Expectation> e = take(box);
    if (e) {
        check(*e, box);
        box.answerText = e->m_answerText;
    } else {
        box.expected = false; // cancelled
    }
    m_shown.push_back(box);
    if (e && e->m_then)
        e->m_then();
    return box.answerText;
}

// Unlike the other two boxes this one makes no box window. A cancel or an unmatched dialog returns
// an empty string, which is how the caller sees that no file was chosen.
QString ScriptedBackend::openFileDialog(QWidget *owner, const platform::FileFilters &filters,
                                        const QString &initialFolder, const QString &title)
{
    ShownBox box;
    box.owner = owner;
    box.hadOwner = owner != nullptr;
    box.kind = ShownBox::Kind::OpenFile;
    box.title = title;
    box.filters = filters;
    box.initialFolder = initialFolder;
    std::optional<Expectation> e = take(box);
    if (e) {
        check(*e, box);
        box.answerText = e->m_answerText;
    } else {
        box.expected = false;
    }
    m_shown.push_back(box);
    if (e && e->m_then)
        e->m_then();
    return box.answerText.value_or(QString());
}

void ScriptedBackend::onForm(const QString &objectName, FormHook hook)
{
    m_hooks.push_back({objectName, std::move(hook), false});
}

void ScriptedBackend::onEveryForm(const QString &objectName, FormHook hook)
{
    m_hooks.push_back({objectName, std::move(hook), true});
}

// An empty name marks a one-shot hook that takes whatever modal form comes next, competing in
// order with named one-shot hooks.
void ScriptedBackend::onNextForm(FormHook hook)
{
    m_hooks.push_back({QString(), std::move(hook), false});
}

// Shows the form without an event loop and lets a hook drive it. The earliest matching one-shot
// hook wins and is removed. Otherwise the last persistent hook registered for that name is used,
// because the loop keeps overwriting. Without any hook the test fails and the form is closed with
// result 0 or the dialog's reset result.
int ScriptedBackend::showModal(QWidget &form)
{
    const QString name = form.objectName();
    m_formsShown << name;
    auto *dialog = qobject_cast<QDialog *>(&form);
    // Resets the result so that a hook which hides the dialog without accept, reject or done
    // yields 0.
    if (dialog)
        dialog->setResult(0);
    form.setWindowModality(Qt::ApplicationModal);
    form.show();

    // One-shot hooks in the order they were given (named or "next form"),
    // then persistent ones.
    FormHook hook;
    // The first matching one-shot hook is moved out and erased, and the loop breaks at once so the
    // erased iterator is never advanced.
    for (auto it = m_hooks.begin(); it != m_hooks.end(); ++it) {
        if (!it->persistent && (it->name.isEmpty() || it->name == name)) {
            hook = std::move(it->hook);
            m_hooks.erase(it);
            break;
        }
    }
    if (!hook) {
        // Persistent hooks are copied, not moved, so they stay for the next showing.
        for (const Hook &h : m_hooks)
            if (h.persistent && h.name == name)
                hook = h.hook;
    }
    if (!hook) {
        ADD_FAILURE() << "Unexpected modal form \"" << name.toStdString() << "\" (titled \""
                      << form.windowTitle().toStdString() << "\"); closed";
    } else {
        // The hook may delete the form; the guard detects that and returns Rejected for a dialog,
        // or 0, without touching the freed widget.
        QPointer<QWidget> guard(&form);
        hook(form);
        if (!guard)
            return dialog ? QDialog::Rejected : 0;
        if (form.isVisible())
            ADD_FAILURE() << "Modal form \"" << name.toStdString() << "\" still open after its hook; closed";
    }
    // Hidden here whether or not a failure was reported, so the form is never left visible after
    // the call.
    if (form.isVisible())
        form.hide();
    return dialog ? dialog->result() : 0;
}

void ScriptedBackend::doEvents()
{
    // Counted before the callback runs, so the callback sees the new count.
    ++m_doEvents;
    if (m_onDoEvents)
        m_onDoEvents();
    QCoreApplication::processEvents();
}

void ScriptedBackend::sendKeysTo(QWidget *target, const QString &keys, bool wait)
{
    // The target is set only while sendKeys and its callback run, so an onSendKeys callback can
    // read sentKeysTarget(); once this returns it is null again.
    m_sentKeysTarget = target;
    sendKeys(keys, wait);
    m_sentKeysTarget = nullptr;
}

// The wait flag is ignored; keys are recorded and handed to the callback synchronously.
void ScriptedBackend::sendKeys(const QString &keys, bool)
{
    m_sentKeys << keys;
    if (m_onSendKeys)
        m_onSendKeys(keys);
}

bool ScriptedBackend::startDetached(const QString &program, const QStringList &arguments)
{
    m_started.push_back({program, arguments});
    // Nothing is launched; the configured result is returned, true unless setStartResult changed
    // it.
    return m_startResult;
}

// Describes each leftover expectation by its exact text or, failing that, its partial text, then
// clears the queue. Only one-shot hooks are reported and dropped; persistent hooks are kept.
void ScriptedBackend::verify()
{
    for (const Expectation &e : m_expectations) {
        std::string what = kindName(e.m_kind);
        if (e.m_text)
            what += " \"" + visible(*e.m_text) + "\"";
        else if (e.m_textContains)
            what += " containing \"" + visible(*e.m_textContains) + "\"";
        ADD_FAILURE() << "Expected " << what << " was never shown";
    }
    m_expectations.clear();
    for (const Hook &h : m_hooks)
        if (!h.persistent)
            ADD_FAILURE() << "Modal form " << (h.name.isEmpty() ? std::string("(next form)")
                                                                : "\"" + h.name.toStdString() + "\"")
                          << " was never shown";
    std::erase_if(m_hooks, [](const Hook &h) { return !h.persistent; });
}

} // namespace harness
