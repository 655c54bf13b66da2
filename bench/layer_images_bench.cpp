// Benchmark of the layer window: a drawing with many layers and objects
// (some layers off or frozen) is loaded in the drawing host and the program
// started on it; one update of the layer window (snapshot, folder, thaw,
// one selection and one export per layer, layer states set back) is timed,
// at the full size and at half of it to show how the time grows.
//
//   layer_images_bench [--layers N] [--objects N] [--dir FOLDER]
#include "bench_options.h"
#include "bench_program.h"
#include "quiet_backend.h"
#include "dxf_generate.h"

#include "acad/acad.h"
#include "app/program.h"
#include "host/host.h"
#include "tools/frm_layer_view.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <memory>

namespace {

// Times in milliseconds for each phase of one run, plus what the update left behind: `pictures`
// counts the files found in the program's LAYER folder afterwards and `entries` counts the layer
// combo's items.
struct Result {
    double writeMs = 0, loadMs = 0, startMs = 0, updateMs = 0;
    int pictures = 0;
    int entries = 0;
};

// Each phase is timed by `t.restart()`, which returns the time since the previous restart. The
// first figure therefore also includes creating the work folder.
Result run(const QString &dir, int layers, long long objects)
{
    Result r;
    QElapsedTimer t;
    t.start();
    const bench::WorkFolder folder(dir);
    const QString path = folder.file(QStringLiteral("layer_images_bench.dxf"));
    {
        dxfgen::Builder b;
        // Starts at 1 because index 0 stands for layer "0", which is named below but never added
        // here. Every fifth layer from 1 is off (1, 6, 11…) and every seventh from 3 is frozen (3,
        // 10, 17…). Colours wrap every 200 layers: i = 201 gives colour 2.
        for (int i = 1; i < layers; ++i)
            b.layer({.name = QStringLiteral("L-%1").arg(i, 5, 10, QLatin1Char('0')),
                     .color = 1 + i % 200,
                     .on = i % 5 != 1,
                     .frozen = i % 7 == 3});
        // Integer division drops the remainder. With 200000 objects over 2000 layers each layer
        // gets 100; with fewer objects than layers, no layer gets any.
        const long long perLayer = objects / layers;
        for (int i = 0; i < layers; ++i) {
            const QString layer = i == 0 ? QStringLiteral("0") : QStringLiteral("L-%1").arg(i, 5, 10, QLatin1Char('0'));
            for (long long k = 0; k < perLayer; ++k) {
                // Objects lie on a grid 50 wide with a spacing of 10, shifted up by the layer
                // index. For example, k = 123 on layer 4 gives x = 230, y = 24.
                const double x = double(k % 50) * 10, y = double(k / 50) * 10 + i;
                // The four kinds take turns, so each layer holds about a quarter of each kind.
                switch (k % 4) {
                case 0: b.line(layer, x, y, x + 8, y + 3); break;
                case 1: b.circle(layer, x, y, 2.5); break;
                case 2: b.arc(layer, x, y, 3, 10, 200); break;
                default: b.polyline(layer, {{x, y}, {x + 4, y + 1}, {x + 6, y + 5}}, false); break;
                }
            }
        }
        const std::string dxf = b.build();
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(dxf.data(), qint64(dxf.size()));
    }
    r.writeMs = double(t.restart());

    // The drawing is loaded into the host with `QuietBackend`, so any message box raised during
    // the run is answered without being shown.
    bench::HostedDrawing d(folder, path, std::make_shared<QuietBackend>(), QStringLiteral("layer_images_bench"));
    r.loadMs = double(t.restart());

    app::Program program(d.platform, d.connector);
    program.Main();
    r.startMs = double(t.restart());

    {
        // The view lives in its own scope, so it is destroyed before the pictures are counted and
        // the program is ended.
        tools::FrmLayerView view(program);
        // Restarting the timer here keeps the view's construction out of the update time.
        t.restart();
        view.pu_subUpdate();
        r.updateMs = double(t.restart());
        r.entries = view.CboLayer->count();
    }
    r.pictures = int(QDir(folder.programFolder() + QStringLiteral("/LAYER")).entryList(QDir::Files).size());
    program.End();
    d.host->quit();
    return r;
}

void print(int layers, long long objects, const Result &r)
{
    std::printf("%6d layers %8lld objects: drawing written %7.0f ms, loaded %7.0f ms, start-up %7.0f ms\n",
                layers, objects, r.writeMs, r.loadMs, r.startMs);
    // The empty string padded to six characters lines this row up under the figures of the row
    // above.
    std::printf("%6s one layer-window update: %9.0f ms  (%d combo entries, %d pictures)\n", "", r.updateMs,
                r.entries, r.pictures);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // Runs without a display unless the caller has chosen a Qt platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    // Defaults are 2000 layers, 200000 objects and no folder.
    const bench::Options opts = bench::parseOptions(qapp.arguments(), {2000, 200000, {}}, "layer_images_bench");
    const int layers = opts.layers;
    const long long objects = opts.objects;
    const bench::WorkFolder folder(opts.dir);
    const QString dir = folder.path();
    // Half and full size run in separate subfolders, so the pictures counted for one run never
    // include the other's.
    const Result half = run(dir + QStringLiteral("/half"), layers / 2, objects / 2);
    print(layers / 2, objects / 2, half);
    const Result full = run(dir + QStringLiteral("/full"), layers, objects);
    print(layers, objects, full);
    // When the half-size update measures 0 ms, 0 is printed instead of dividing by zero.
    std::printf("update time ratio full / half: %.2f (2.00 is linear)\n",
                half.updateMs > 0 ? full.updateMs / half.updateMs : 0.0);
    return 0;
}
