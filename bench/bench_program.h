// What the benchmark programs that drive the strip share: a wall-clock lap
// timer, the folder they work in, a drawing of many layers written by a host
// of its own, and a host started on a drawing with the platform a program
// instance runs on.
#pragma once

#include "acad/acad.h"
#include "host/automation.h"
#include "host/host.h"
#include "host/host_registry.h"
#include "platform/backend.h"
#include "platform/platform.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace bench {

// Milliseconds of the wall clock since the start or the last lap.
class Timer {
public:
    Timer() { m_t.start(); }
    double lap()
    {
        const double ms = double(m_t.nsecsElapsed()) / 1e6;
        m_t.restart();
        return ms;
    }
    void start() { m_t.start(); }

private:
    QElapsedTimer m_t;
};

// Layer names of three classes as CAD standards write them
// ("A-WALL-000123"), in mixed case.
inline QString classedLayerName(int i)
{
    static const char *const disc[] = {"A", "s", "M", "e", "P", "c", "L", "g"};
    static const char *const major[] = {"WALL", "Door", "glaz", "FURN", "anno", "Cols", "GRID", "lite"};
    return QStringLiteral("%1-%2-%3").arg(QLatin1String(disc[(i * 7) % 8]), QLatin1String(major[(i / 8) % 8]))
        .arg((i * 7919) % 100003, 6, 10, QLatin1Char('0'));
}

// The folder a benchmark works in: the one given, or a temporary one removed
// at the end; with the program's folder and the settings folder below it.
class WorkFolder {
public:
    explicit WorkFolder(const QString &given) : m_dir(given)
    {
        if (m_dir.isEmpty())
            m_dir = m_temp.emplace().path();
        QDir().mkpath(programFolder());
        QDir().mkpath(settingsFolder());
    }
    QString path() const { return m_dir; }
    QString file(const QString &name) const { return m_dir + QLatin1Char('/') + name; }
    QString programFolder() const { return file(QStringLiteral("program")); }
    QString settingsFolder() const { return file(QStringLiteral("settings")); }

private:
    std::optional<QTemporaryDir> m_temp;
    QString m_dir;
};

// Saves at `path` a drawing of layer "0" and the layers 1 .. layers-1 named
// by `name`, each handed to `touch` once added; made by a host of its own.
inline void writeLayerDrawing(const QString &path, int layers, const std::function<QString(int)> &name,
                              const std::function<void(acad::AcadLayer &, int)> &touch = {})
{
    host::HostRegistry maker(nullptr, false);
    auto h = maker.start({}, false);
    const acad::LayersPtr all = host::applicationFor(h)->ActiveDocument()->Layers();
    for (int i = 1; i < layers; ++i) {
        const acad::LayerPtr layer = all->Add(name(i));
        if (touch)
            touch(*layer, i);
    }
    h->activeDrawing()->saveAs(path);
    h->quit();
}

// A host started with a drawing in its window, and the platform of a
// program instance in `folder` whose boxes and dialogs `backend` answers:
// `app::Program program(d.platform, d.connector)` runs beside it.
struct HostedDrawing {
    HostedDrawing(const WorkFolder &folder, const QString &drawing, std::shared_ptr<platform::UiBackend> backend,
                  const QString &appName)
        : platform(options(folder, std::move(backend), appName)), connector(hosts), host(hosts.start({drawing}, true))
    {
    }

    platform::Platform platform;
    host::HostRegistry hosts;
    host::HostConnector connector;
    std::shared_ptr<host::Host> host;

private:
    static platform::PlatformOptions options(const WorkFolder &folder, std::shared_ptr<platform::UiBackend> backend,
                                             const QString &appName)
    {
        platform::PlatformOptions o;
        o.programFolder = folder.programFolder();
        o.settingsFolder = folder.settingsFolder();
        o.appName = appName;
        o.backend = std::move(backend);
        return o;
    }
};

} // namespace bench
