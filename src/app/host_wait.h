// While the drawing host works for the strip: a pick on screen, a script.
//
// The strip takes no input then (a second command started inside the
// first one's wait could never end), its caption says what it waits for,
// the window hook leaves activation changes alone, and a click on the strip
// brings the host forward, where the user ends the wait (Enter, Esc).
#pragma once

#include <QPointer>
#include <QString>

#include <memory>

class QWidget;

namespace app {

class Program;

class HostWait {
public:
    // `what` is said in the strip's caption while the wait lasts.
    HostWait(Program &p, const QString &what);
    ~HostWait();
    HostWait(const HostWait &) = delete;
    HostWait &operator=(const HostWait &) = delete;

private:
    class ClickFilter;
    Program &m_p;
    QPointer<QWidget> m_window;
    bool m_wasEnabled = true;
    int m_height = 0;
    QString m_caption;
    QString m_waitCaption;
    std::unique_ptr<ClickFilter> m_filter;
};

// Runs the event loop until the host is idle: woken by the host's own
// events where it has them (AdviseStateChanged), else asking it every 50 ms.
// Returns early when the program ends; throws acad::AcadError when the
// host cannot be asked (ended, no application).
void waitUntilHostIdle(Program &p);

// What the strip's caption says while it waits.
namespace wait_text {
inline const QString kPick = QStringLiteral("図面ホストでオブジェクトを選択中（Enterで確定、Escで中止）");
inline const QString kScript = QStringLiteral("図面ホストでスクリプト実行中（Escで中止）");
} // namespace wait_text

} // namespace app
