// ZOOM: Extents, All, Window (also by typing the first corner) and
// Previous, on the host window's view.  Without a window the answers are
// taken and nothing is shown.
#include "host/commands/command_line.h"

#include "host/host.h"
#include "host/ui/drawing_view.h"
#include "host/ui/host_window.h"

#include <QCoreApplication>

#include <cmath>
#include <optional>

namespace host {

namespace {

// "x,y" (or "x,y,z"), as typed on the command line.
std::optional<QPointF> parsePoint(const QString &text)
{
    // Two or three comma-separated parts are accepted, and a z value is ignored. For example "3,4"
    // gives (3,4), "1,2,3" gives (1,2), and "1" or "1,2,3,4" give nothing.
    const QStringList parts = text.trimmed().split(QLatin1Char(','));
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    bool okX = false, okY = false;
    const double x = parts[0].trimmed().toDouble(&okX);
    const double y = parts[1].trimmed().toDouble(&okY);
    // Values that parse but are not finite, such as "inf", are refused.
    if (!okX || !okY || !std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    return QPointF(x, y);
}

class ZoomCommand : public Command {
public:
    using Command::Command;
    void start() override { drawingOrFinish(); }
    QString prompt() const override
    {
        // The prompt follows m_step, so each answer that advances the step changes what is asked
        // next.
        switch (m_step) {
        case Step::Option:
            return QCoreApplication::translate(
                "host::Commands", "Specify corner of window or [All/Extents/Previous/Window] <Extents>:");
        case Step::FirstCorner:
            return QCoreApplication::translate("host::Commands", "Specify first corner:");
        case Step::SecondCorner:
            return QCoreApplication::translate("host::Commands", "Specify opposite corner:");
        }
        return QString();
    }
    void answer(const QString &text) override
    {
        // At either corner step, anything that is not a point prints the message and the same
        // corner is asked for again. The first corner is stored; the second one zooms.
        if (m_step != Step::Option) {
            const auto pt = parsePoint(text);
            if (!pt) {
                print(QCoreApplication::translate("host::Commands", "Requires a point (x,y)."));
                return;
            }
            if (m_step == Step::FirstCorner) {
                m_first = *pt;
                m_step = Step::SecondCorner;
                return;
            }
            // Without a window showing the active drawing, the corners are still taken but nothing
            // is shown.
            if (DrawingView *v = view())
                v->zoomWindow(m_first, *pt);
            finish();
            return;
        }
        // At the option step a typed point is taken as the first corner and skips straight to the
        // opposite corner.
        if (const auto pt = parsePoint(text)) {
            m_first = *pt;
            m_step = Step::SecondCorner;
            return;
        }
        // An empty answer picks index 1, Extents, which is the default the prompt shows. Otherwise
        // the index follows the keyword list order.
        const int k = text.trimmed().isEmpty()
                          ? 1
                          : matchKeyword(text, {QStringLiteral("All"), QStringLiteral("Extents"),
                                                QStringLiteral("Previous"), QStringLiteral("Window")});
        DrawingView *v = view();
        switch (k) {
        case 0:
            if (v)
                v->zoomAll();
            break;
        case 1:
            if (v)
                v->zoomExtents();
            break;
        case 2:
            // A missing previous view is reported, but the command still finishes.
            if (v && !v->zoomPrevious())
                print(QCoreApplication::translate("host::Commands", "No previous view saved."));
            break;
        case 3:
            // Window asks for the first corner and leaves the command open.
            m_step = Step::FirstCorner;
            return;
        // Any result other than 0 to 3 prints the message without finishing, so the option is
        // asked for again.
        default:
            print(QCoreApplication::translate("host::Commands", "Point or option keyword required."));
            return;
        }
        finish();
    }

private:
    // Option leads to FirstCorner (through Window) and then to SecondCorner, or to SecondCorner
    // directly when a point is typed.
    enum class Step { Option, FirstCorner, SecondCorner };

    // The view showing the active drawing, if the host has a window.
    DrawingView *view()
    {
        HostWindow *w = host().window();
        auto d = host().activeDrawing();
        // The view counts only if the window exists and is showing the active drawing.
        if (!w || !d || w->view()->drawing() != d.get())
            return nullptr;
        return w->view();
    }

    Step m_step = Step::Option;
    // Holds the first corner from the moment m_step becomes SecondCorner.
    QPointF m_first;
};

} // namespace

std::unique_ptr<Command> makeZoomCommand(Host &host)
{
    return std::make_unique<ZoomCommand>(host);
}

} // namespace host
