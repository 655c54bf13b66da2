// What the platform shows to the user, and the few things it does outside
// the program, behind one replaceable interface: the real one uses Qt; the
// tests' one (tests/harness) answers from a script.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace platform {

// Filter pairs of an open-file dialog: description and pattern, e.g.
// {"テキストファイル(*.txt)", "*.txt"}.  Several patterns in one pair are
// separated by ";".
using FileFilters = QList<QPair<QString, QString>>;

class UiBackend {
public:
    virtual ~UiBackend() = default;

    // A message box owned by `owner` (the window it speaks for: placed over
    // it and kept above it; null: no window of the program is shown, the
    // box stands on its own); returns the answer code (vbOK, vbYes, ...).
    virtual int messageBox(QWidget *owner, const QString &prompt, int style, const QString &title) = 0;
    // An input box owned as a message box is; nothing when the user cancels.
    virtual std::optional<QString> inputBox(QWidget *owner, const QString &prompt, const QString &title,
                                            const QString &defaultText) = 0;
    // The open-file dialog; the chosen file's full path, "" on cancel.
    virtual QString openFileDialog(QWidget *owner, const FileFilters &filters,
                                   const QString &initialFolder, const QString &title) = 0;
    // Shows a form modally and returns when it is hidden; the result is the
    // QDialog result for a dialog, otherwise 0.
    virtual int showModal(QWidget &form) = 0;
    // Lets pending window events run.
    virtual void doEvents() = 0;
    // Keystrokes to the foreground window, in the key-string notation
    // ("{ESC}", "{ENTER}", "~", "+^%" shifts, "{{}" ...); `wait` processes
    // them before returning.
    virtual void sendKeys(const QString &keys, bool wait) = 0;
    // The same, to a known foreground window (null: wherever the keys would
    // go anyway).
    virtual void sendKeysTo(QWidget *target, const QString &keys, bool wait)
    {
        (void)target;
        sendKeys(keys, wait);
    }
    // Starts another program without waiting for it.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
};

// The real thing: QMessageBox, a small input dialog, QFileDialog, exec().
class QtBackend : public UiBackend {
public:
    int messageBox(QWidget *owner, const QString &prompt, int style, const QString &title) override;
    std::optional<QString> inputBox(QWidget *owner, const QString &prompt, const QString &title,
                                    const QString &defaultText) override;
    QString openFileDialog(QWidget *owner, const FileFilters &filters,
                           const QString &initialFolder, const QString &title) override;
    int showModal(QWidget &form) override;
    void doEvents() override;
    void sendKeys(const QString &keys, bool wait) override;
    void sendKeysTo(QWidget *target, const QString &keys, bool wait) override;
    bool startDetached(const QString &program, const QStringList &arguments) override;
};

// A window about to be shown modally: top-most too while a top-most window
// (the status splash) is shown, so that the splash never covers it.
void keepAboveTopMost(QWidget &window);

// Texts of message and input boxes use CR LF or a lone CR between lines;
// Qt wants LF.
QString toDisplayLines(const QString &text);

// One key of a key string.
struct KeyStroke {
    int key = 0;                  // Qt::Key
    Qt::KeyboardModifiers modifiers;
    QString text;                 // the character typed, if any
};
// Parses a key string ("{ESC}{ESC}filedia\r0\r" ...); unknown braces become
// their literal text.
QList<KeyStroke> parseKeys(const QString &keys);

// A window that takes typed input on a path of its own, whichever of its
// widgets has the focus (the drawing host's command line): keystrokes sent
// to it go there, in order, none lost to a menu or another control.
class KeyInput {
public:
    virtual ~KeyInput() = default;
    virtual void typeKeys(const QList<KeyStroke> &keys) = 0;
};

// The window's own input path, if it has one.
inline KeyInput *keyInputOf(QWidget *window)
{
    return window ? dynamic_cast<KeyInput *>(window->window()) : nullptr;
}

} // namespace platform
