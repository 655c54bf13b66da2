/*
 * Implements UiBackend with Qt widgets and turns key strings into keystrokes. Each box and modal
 * form first passes through keepAboveTopMost, and prompts pass through toDisplayLines. messageBox
 * turns the style's answer codes into Qt buttons with Japanese captions, then maps the clicked
 * button back to its code through a hash. showModal runs a local event loop that ends when the
 * form is hidden, closed or destroyed. sendKeysTo parses the key string with parseKeys, then
 * either hands the strokes to the window's KeyInput or sends press and release events to the
 * focused widget.
 */
#include "backend.h"

#include "vb.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QHash>
#include <QInputDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>

namespace platform {

// The first visible top-most window other than this one is enough to set the flag; with none, the
// window's flags are left untouched.
void keepAboveTopMost(QWidget &window)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != &window && w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint)) {
            window.setWindowFlag(Qt::WindowStaysOnTopHint, true);
            return;
        }
}

// The replacements must run in this order: "a\r\nb" first becomes "a\nb", whereas replacing lone
// CRs first would give "a\n\nb", an extra blank line.
QString toDisplayLines(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

namespace {

// Returns NoButton for any code outside the seven answers.
QMessageBox::StandardButton standardButton(int answer)
{
    switch (answer) {
    case vbOK: return QMessageBox::Ok;
    case vbCancel: return QMessageBox::Cancel;
    case vbAbort: return QMessageBox::Abort;
    case vbRetry: return QMessageBox::Retry;
    case vbIgnore: return QMessageBox::Ignore;
    case vbYes: return QMessageBox::Yes;
    case vbNo: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

// The captions replace Qt's own button texts; the letters after "&" are the buttons' mnemonics.
QString buttonText(int answer)
{
    switch (answer) {
    case vbOK: return QStringLiteral("OK");
    case vbCancel: return QStringLiteral("キャンセル");
    case vbAbort: return QStringLiteral("中止(&A)");
    case vbRetry: return QStringLiteral("再試行(&R)");
    case vbIgnore: return QStringLiteral("無視(&I)");
    case vbYes: return QStringLiteral("はい(&Y)");
    case vbNo: return QStringLiteral("いいえ(&N)");
    default: return QString();
    }
}

// Ends a local event loop when the watched form is hidden or closed.
class HideWatcher : public QObject {
public:
    // The filter returns false, so the form still handles its own hide and close events; it only
    // ends the loop as they pass.
    HideWatcher(QWidget *form, QEventLoop *loop) : m_loop(loop) { form->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Hide || e->type() == QEvent::Close)
            m_loop->quit();
        return false;
    }

private:
    QEventLoop *m_loop;
};

} // namespace

int QtBackend::messageBox(QWidget *owner, const QString &prompt, int style, const QString &title)
{
    // Owned by the window it speaks for, whichever window is active: the
    // window system keeps it above that window and it opens over it.
    QMessageBox box(owner);
    box.setWindowTitle(title);
    // A title and, where Esc answers, a close button: nothing to minimise
    // or maximise.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    // Without an escape answer the box has no close button, so a click on one of its buttons is
    // the only way to answer.
    if (escapeAnswerOf(style))
        flags |= Qt::WindowCloseButtonHint;
    box.setWindowFlags(flags);
    keepAboveTopMost(box);
    box.setText(toDisplayLines(prompt));
    switch (style & vbIconMask) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    // Answers are keyed by button pointer, because the captions are replaced and the standard
    // button type alone is not returned.
    QHash<QAbstractButton *, int> answers;
    const int def = defaultAnswerOf(style);
    const int esc = escapeAnswerOf(style);
    for (int answer : buttonsOf(style)) {
        QPushButton *b = box.addButton(standardButton(answer));
        b->setText(buttonText(answer));
        answers.insert(b, answer);
        if (answer == def)
            box.setDefaultButton(b);
        if (answer == esc)
            box.setEscapeButton(b);
    }
    box.exec();
    // When no mapped button was clicked, the escape answer stands in, or the default answer when
    // the style has no escape answer.
    const int answer = answers.value(box.clickedButton(), 0);
    return answer ? answer : (esc ? esc : def);
}

std::optional<QString> QtBackend::inputBox(QWidget *owner, const QString &prompt, const QString &title,
                                           const QString &defaultText)
{
    QInputDialog dialog(owner);
    dialog.setWindowTitle(title);
    keepAboveTopMost(dialog);
    dialog.setLabelText(toDisplayLines(prompt));
    dialog.setTextValue(defaultText);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("キャンセル"));
    // Rejecting the dialog, by cancel or by closing it, gives nullopt; an accepted empty text
    // comes back as "".
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QString QtBackend::openFileDialog(QWidget *owner, const FileFilters &filters,
                                  const QString &initialFolder, const QString &title)
{
    // For {"テキストファイル(*.txt)", "*.txt"} the description already ends with its pattern in
    // parentheses and is kept. {"Text", "*.txt;*.csv"} becomes "Text (*.txt *.csv)".
    QStringList parts;
    for (const auto &[description, pattern] : filters) {
        QString patterns = pattern;
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the last parentheses of a filter.
        if (description.endsWith(QLatin1Char('(') + pattern + QLatin1Char(')')))
            parts << description;
        else
            parts << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    // Returns "" when the user cancels.
    return QFileDialog::getOpenFileName(owner, title, initialFolder, parts.join(QStringLiteral(";;")));
}

int QtBackend::showModal(QWidget &form)
{
    keepAboveTopMost(form);
    if (auto *dialog = qobject_cast<QDialog *>(&form))
        return dialog->exec();
    // The form may be deleted while the loop runs, so the guard and the destroyed connection keep
    // the loop from waiting on it or touching a dead widget.
    QPointer<QWidget> guard(&form);
    QEventLoop loop;
    HideWatcher watcher(&form, &loop);
    QObject::connect(&form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form.setWindowModality(Qt::ApplicationModal);
    form.show();
    // If showing did not leave the form visible, no hide event would ever come, so the loop is not
    // entered.
    if (form.isVisible())
        loop.exec(QEventLoop::DialogExec);
    // The filter is removed only while the form still exists, because the watcher on this stack is
    // destroyed on return.
    if (guard)
        guard->removeEventFilter(&watcher);
    return 0;
}

void QtBackend::doEvents()
{
    QCoreApplication::processEvents();
}

void QtBackend::sendKeys(const QString &keys, bool wait)
{
    // With no window, the strokes go to the active window.
    sendKeysTo(nullptr, keys, wait);
}

void QtBackend::sendKeysTo(QWidget *window, const QString &keys, bool wait)
{
    QPointer<QWidget> guard(window);
    const QList<KeyStroke> strokes = parseKeys(keys);
    QWidget *foreground = window ? window : QApplication::activeWindow();
    if (KeyInput *input = keyInputOf(foreground)) {
        input->typeKeys(strokes);
        if (wait)
            QCoreApplication::processEvents();
        return;
    }
    // The target is looked up again for every stroke, because a key such as Tab can move the focus
    // to another control.
    for (const KeyStroke &k : strokes) {
        // Into the window's focused control, as the window system would.
        QWidget *target = nullptr;
        // When the given window has been deleted, the target stays null and the remaining strokes
        // are dropped.
        if (window && guard)
            target = window->focusWidget() ? window->focusWidget() : window;
        else if (!window)
            target = QApplication::focusWidget() ? QApplication::focusWidget()
                                                 : QApplication::activeWindow();
        if (!target)
            return;
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.text);
        // sendEvent delivers each stroke before returning; with wait, the processEvents call below
        // runs whatever those strokes queued.
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, k.key, k.modifiers, k.text);
        QCoreApplication::sendEvent(target, &release);
    }
    if (wait)
        QCoreApplication::processEvents();
}

bool QtBackend::startDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

namespace {

// Names are matched without regard to case. "f5" gives Key_F5. "F0", "F17" and unknown names give
// 0, which callers take as "no such key".
int keyOfName(const QString &name)
{
    static const QHash<QString, int> names = {
        {QStringLiteral("ESC"), Qt::Key_Escape},       {QStringLiteral("ESCAPE"), Qt::Key_Escape},
        {QStringLiteral("ENTER"), Qt::Key_Return},     {QStringLiteral("TAB"), Qt::Key_Tab},
        {QStringLiteral("BS"), Qt::Key_Backspace},     {QStringLiteral("BKSP"), Qt::Key_Backspace},
        {QStringLiteral("BACKSPACE"), Qt::Key_Backspace}, {QStringLiteral("DEL"), Qt::Key_Delete},
        {QStringLiteral("DELETE"), Qt::Key_Delete},    {QStringLiteral("INS"), Qt::Key_Insert},
        {QStringLiteral("INSERT"), Qt::Key_Insert},    {QStringLiteral("HOME"), Qt::Key_Home},
        {QStringLiteral("END"), Qt::Key_End},          {QStringLiteral("PGUP"), Qt::Key_PageUp},
        {QStringLiteral("PGDN"), Qt::Key_PageDown},    {QStringLiteral("UP"), Qt::Key_Up},
        {QStringLiteral("DOWN"), Qt::Key_Down},        {QStringLiteral("LEFT"), Qt::Key_Left},
        {QStringLiteral("RIGHT"), Qt::Key_Right},      {QStringLiteral("BREAK"), Qt::Key_Pause},
        {QStringLiteral("CAPSLOCK"), Qt::Key_CapsLock}, {QStringLiteral("NUMLOCK"), Qt::Key_NumLock},
        {QStringLiteral("SCROLLLOCK"), Qt::Key_ScrollLock}, {QStringLiteral("PRTSC"), Qt::Key_Print},
        {QStringLiteral("HELP"), Qt::Key_Help},
    };
    const QString upper = name.toUpper();
    if (upper.size() >= 2 && upper.front() == QLatin1Char('F')) {
        bool ok = false;
        const int n = upper.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 16)
            return Qt::Key_F1 + n - 1;
    }
    return names.value(upper, 0);
}

KeyStroke charStroke(QChar c, Qt::KeyboardModifiers mods)
{
    KeyStroke k;
    k.modifiers = mods;
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
        k.key = Qt::Key_Return;
        k.text = QStringLiteral("\r");
        return k;
    }
    const QChar upper = c.toUpper();
    // Letters map to their uppercase ASCII code, which is Qt's key value, so 'a' gives key 0x41
    // with text "a". Non-ASCII characters keep only their text.
    k.key = upper.unicode() < 128 ? int(upper.unicode()) : int(Qt::Key_unknown);
    k.text = c;
    return k;
}

} // namespace

QList<KeyStroke> parseKeys(const QString &keys)
{
    QList<KeyStroke> out;
    Qt::KeyboardModifiers pending;
    Qt::KeyboardModifiers group;
    bool inGroup = false;
    auto mods = [&] { return pending | group; };
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QChar c = keys.at(i);
        // A modifier sign applies to the next key only; pending is cleared after each key, so
        // "+ab" shifts only a.
        if (c == QLatin1Char('+')) { pending |= Qt::ShiftModifier; continue; }
        if (c == QLatin1Char('^')) { pending |= Qt::ControlModifier; continue; }
        if (c == QLatin1Char('%')) { pending |= Qt::AltModifier; continue; }
        // In a group, the pending modifiers apply to every key up to ')': "+(ab)c" gives Shift+a,
        // Shift+b, then c. A '(' inside a group and a ')' outside one are typed as characters.
        if (c == QLatin1Char('(') && !inGroup) {
            inGroup = true;
            group = pending;
            pending = {};
            continue;
        }
        if (c == QLatin1Char(')') && inGroup) {
            inGroup = false;
            group = {};
            continue;
        }
        // The CR has already produced an Enter stroke, so the LF after it is skipped.
        if (c == QLatin1Char('\n') && i > 0 && keys.at(i - 1) == QLatin1Char('\r'))
            continue; // CR LF is one Enter
        if (c == QLatin1Char('~')) {
            KeyStroke k;
            k.key = Qt::Key_Return;
            k.modifiers = mods();
            k.text = QStringLiteral("\r");
            out << k;
        } else if (c == QLatin1Char('{')) {
            // "{}}" and "{{}" name the braces themselves.
            qsizetype close = keys.indexOf(QLatin1Char('}'), i + 2);
            // With no closing brace, the '{' is typed as a character and the text after it is
            // parsed normally.
            if (close < 0) {
                out << charStroke(c, mods());
            } else {
                QString inner = keys.mid(i + 1, close - i - 1);
                int repeat = 1;
                // A trailing count repeats the key: "{LEFT 3}" gives three Left strokes and "{x
                // 0}" gives none. A count that does not parse leaves the name whole.
                if (const qsizetype sp = inner.lastIndexOf(QLatin1Char(' ')); sp > 0) {
                    bool ok = false;
                    const int n = inner.mid(sp + 1).toInt(&ok);
                    if (ok && n >= 0) {
                        repeat = n;
                        inner = inner.left(sp);
                    }
                }
                const int key = keyOfName(inner);
                for (int r = 0; r < repeat; ++r) {
                    if (key) {
                        KeyStroke k;
                        k.key = key;
                        k.modifiers = mods();
                        // These keys carry their character as text as well, for widgets that read
                        // the typed text instead of the key code.
                        if (key == Qt::Key_Return)
                            k.text = QStringLiteral("\r");
                        else if (key == Qt::Key_Escape)
                            k.text = QString(QChar(0x1B));
                        else if (key == Qt::Key_Tab)
                            k.text = QStringLiteral("\t");
                        out << k;
                    } else {
                        // An unknown name is typed literally, one stroke per character: "{abc}"
                        // gives a, b, c.
                        for (QChar ch : inner)
                            out << charStroke(ch, mods());
                    }
                }
                // Moves past the closing brace; the loop's increment then steps to the character
                // after it.
                i = close;
            }
        } else {
            out << charStroke(c, mods());
        }
        pending = {};
    }
    return out;
}

} // namespace platform
