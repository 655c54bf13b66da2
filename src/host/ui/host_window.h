// The host's own window: title = the host's caption (a "*" after the name
// of a drawing with unsaved changes, as on its tab); a menu to open, save,
// save as and close drawings (with the platform's standard keys), the
// drawings opened last, and to switch the active one (also through the
// drawing tabs along the top); the view of the active space with the model
// and layout tabs below it; the command line, which takes every keystroke
// sent to the window; a status bar with the cursor's drawing coordinates
// and the current layer.  DXF files dropped on the window are opened.
#pragma once

#include <QList>
#include <QMainWindow>

#include "platform/backend.h"
#include <QUrl>

#include <functional>

class QAction;
class QMenu;
class QPlainTextEdit;
class QLabel;
class QTabBar;
class QTimer;

namespace host {

class Host;
class OpenDrawing;
class DrawingView;

// The command line at the bottom of the window: history above, prompt and
// typed input below.  It keeps the keyboard focus of the window.
class CommandLineWidget : public QWidget {
    Q_OBJECT
public:
    CommandLineWidget(Host &host, QWidget *parent = nullptr);
    void refresh();
    // Brings the title, the tabs' unsaved marks and the status bar up to
    // date (a timer also does it, since the drawing changes without telling).
    void syncState();
    // Opens the DXF files among the dropped URLs; true if any was one.
    bool openDropped(const QList<QUrl> &urls);
    // One key as the window received it.
    bool handleKey(QKeyEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    Host &m_host;
    QPlainTextEdit *m_history;
    QLabel *m_prompt;
    qint64 m_shownLines = 0; // lines of the history shown, of all ever printed
};

class HostWindow : public QMainWindow, public platform::KeyInput {
    Q_OBJECT
public:
    explicit HostWindow(Host &host);
    ~HostWindow() override;

    // Keystrokes sent to the host (platform::KeyInput): typed on its
    // command line, Esc ending a pick or the running command.
    void typeKeys(const QList<platform::KeyStroke> &keys) override;

    DrawingView *view() const { return m_view; }
    CommandLineWidget *commandLine() const { return m_commandLine; }
    QTabBar *drawingTabs() const { return m_drawingTabs; }
    QTabBar *layoutTabs() const { return m_layoutTabs; }
    QLabel *coordinatesLabel() const { return m_coordinates; }
    QLabel *layerLabel() const { return m_layer; }
    QMenu *recentMenu() const { return m_recentMenu; }

    // Window state as the automation sets it: 1 normal, 2 minimised,
    // 3 maximised.  Sizes and positions include the frame.
    void setWindowStateCode(int state);
    void setOuterWidth(int pixels);
    void setOuterHeight(int pixels);
    void setOuterTop(int pixels);
    void setOuterLeft(int pixels);
    void refresh();
    // Brings the title, the tabs' unsaved marks and the status bar up to
    // date (a timer also does it, since the drawing changes without telling).
    void syncState();
    // Opens the DXF files among the dropped URLs; true if any was one.
    bool openDropped(const QList<QUrl> &urls);

    // The menu commands.  Each reports its own errors to the user.
    void openDrawing();                  // asks for a file
    // Runs a command as if typed, when no other command or script runs.
    void runCommand(const QString &name);
    bool openPath(const QString &path);  // false (and a message) on error
    bool saveDrawing(OpenDrawing *drawing);
    bool saveDrawingAs(OpenDrawing *drawing);
    // Asks about unsaved changes; false when the user cancelled.
    bool closeDrawing(OpenDrawing *drawing);
    // Closes every drawing (asking) and ends the host; false if cancelled.
    bool exitHost();

    // The entry of a program running beside the host, in the "Tools" menu
    // (shown only while there is one).  An empty text takes it away.
    // The entry of the program named `name` in the Tools menu ("Show
    // NAME" in the host's language); an empty name takes it away.
    void setCompanionCommand(const QString &name, std::function<void()> run);
    QAction *companionAction() const { return m_companionAction; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildMenus();
    void rebuildRecentMenu();
    QString drawingLabel(const OpenDrawing &drawing) const;
    void rebuildDrawingTabs();
    void rebuildLayoutTabs();
    void updateTitle();
    void activeChanged();

    Host &m_host;
    DrawingView *m_view;
    CommandLineWidget *m_commandLine;
    QTabBar *m_drawingTabs;
    QTabBar *m_layoutTabs;
    QMenu *m_windowMenu;
    QMenu *m_recentMenu;
    QLabel *m_coordinates;
    QLabel *m_layer;
    QTimer *m_syncTimer;
    QString m_shownState; // what syncState last showed
    int m_outerWidth = 0;  // asked for while the frame was not known yet
    int m_outerHeight = 0;
    QMenu *m_toolsMenu;
    QAction *m_companionAction;
    std::function<void()> m_companionRun;
    bool m_rebuilding = false;
    bool m_closing = false;
};

} // namespace host
