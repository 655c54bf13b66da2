// Benchmark of undo and redo: an apply that turns every one of 20,000 layers
// off through the automation interface, bracketed as one undo step, then
// undone and redone, on a drawing of 1,000,000 objects.  Prints the times,
// the memory the step holds (resident size before and after), and checks
// that undo gives the bytes before the apply and redo those after.
//
//   undo_bench [--layers N] [--objects N] [--dir FOLDER]
#include "bench_options.h"
#include "dxf_generate.h"

#include "acad/acad.h"
#include "host/automation.h"
#include "host/open_drawing.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

double seconds(QElapsedTimer &t)
{
    const double s = double(t.nsecsElapsed()) / 1e9;
    t.restart();
    return s;
}

// Resident memory of this process in MB (Linux).
double residentMB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bench::Options opts = bench::parseOptions(app.arguments(), {20000, 1000000, QDir::tempPath()}, "undo_bench");
    const int layers = opts.layers;
    const long long objects = opts.objects;
    QString dir = opts.dir;
    if (layers < 2 || objects < 0) {
        std::fprintf(stderr, "undo_bench: at least 2 layers\n");
        return 2;
    }
    const QString path = QDir(dir).filePath(QStringLiteral("lamoria_undo_bench.dxf"));
    QElapsedTimer t;
    t.start();
    {
        dxfgen::Builder b;
        for (int i = 0; i < layers; ++i) {
            dxfgen::Builder::Layer l;
            l.name = QStringLiteral("L-%1").arg(i, 5, 10, QLatin1Char('0'));
            l.color = 1 + i % 255;
            b.layer(l);
        }
        for (long long k = 0; k < objects; ++k) {
            const QString l = QStringLiteral("L-%1").arg(int(k % layers), 5, 10, QLatin1Char('0'));
            const double x = double(k % 1000) * 10, y = double(k / 1000) * 10;
            b.line(l, x, y, x + 8, y + 8);
        }
        const std::string bytes = b.build();
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
            std::fprintf(stderr, "undo_bench: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    std::printf("drawing: %d layers, %lld objects, %.1f MB (generated in %.2f s)\n", layers, objects,
                double(QFileInfo(path).size()) / 1e6, seconds(t));

    auto open = std::make_shared<host::OpenDrawing>(host::Drawing::load(path), path,
                                                    QFileInfo(path).fileName(), nullptr);
    const acad::DocumentPtr doc = host::documentFor(open);
    std::printf("load                               %8.3f s\n", seconds(t));
    const QByteArray before = open->drawing().toBytes();
    t.restart();
    const double rssBefore = residentMB();

    // The apply as the strip does it: every layer but the current one off,
    // one property write per layer through the automation interface.
    {
        const acad::UndoMark mark(doc, QStringLiteral("図面に反映 (表示)"));
        const acad::LayersPtr all = doc->Layers();
        const QString current = doc->ActiveLayer()->Name();
        for (const acad::LayerPtr &l : acad::layersOf(*all))
            if (l->Name() != current)
                l->setLayerOn(false);
    }
    const double apply = seconds(t);
    const double rssAfter = residentMB();
    const double stepMB = double(open->drawing().undoMemory()) / 1e6;
    const QByteArray after = open->drawing().toBytes();
    t.restart();

    const bool undone = open->undo();
    const double undo = seconds(t);
    const bool undoExact = undone && open->drawing().toBytes() == before;
    t.restart();
    const bool redone = open->redo();
    const double redo = seconds(t);
    const bool redoExact = redone && open->drawing().toBytes() == after;

    std::printf("apply (%d layers off, one step)  %8.3f s\n", layers - 1, apply);
    std::printf("undo                               %8.3f s  (%.2f x the apply)  bytes as before: %s\n",
                undo, apply > 0 ? undo / apply : 0.0, undoExact ? "yes" : "NO");
    std::printf("redo                               %8.3f s  (%.2f x the apply)  bytes as after:  %s\n",
                redo, apply > 0 ? redo / apply : 0.0, redoExact ? "yes" : "NO");
    std::printf("the undo step holds %.2f MB; resident memory: %.1f MB before the apply, %.1f MB "
                "after (+%.1f MB with the rewritten records; the file is %.1f MB)\n",
                stepMB, rssBefore, rssAfter, rssAfter - rssBefore, double(before.size()) / 1e6);
    QFile::remove(path);
    return undoExact && redoExact ? 0 : 1;
}
