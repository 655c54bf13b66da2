// Benchmark of the object tools on large drawings: the automatic selection
// over every layer of the ON list, the ByLayer conversion and the object move
// of every object, at three sizes (a quarter, half and all of the layers and
// objects), so that the cost per layer and per object can be compared.
//
//   tools_bench [--layers N] [--objects N] [--dir FOLDER]
#include "bench_options.h"
#include "bench_program.h"
#include "dxf_generate.h"
#include "quiet_backend.h"

#include "acad/acad.h"
#include "app/frm_main.h"
#include "app/program.h"
#include "host/host.h"
#include "host/open_drawing.h"
#include "tools/frm_get_acad_selection_set.h"
#include "tools/frm_get_layer.h"
#include "tools/object_commands.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

// Every question with OK and Cancel confirmed, every dialog with OK:
// automatic selection, the first layer of the target-layer combo.
class ToolsBackend : public QuietBackend {
public:
    int messageBox(QWidget *owner, const QString &prompt, int style, const QString &title) override
    {
        if ((style & 7) == platform::vbOKCancel) {
            ++boxes;
            return platform::vbOK;
        }
        return QuietBackend::messageBox(owner, prompt, style, title);
    }
    int showModal(QWidget &form) override
    {
        if (auto *d = qobject_cast<tools::FrmGetAcadSelectionSet *>(&form))
            d->OKButton->click();
        else if (auto *g = qobject_cast<tools::FrmGetLayer *>(&form))
            g->OKButton->click();
        return QuietBackend::showModal(form);
    }
};

// Processor time of this process in milliseconds since the last call: the
// figures do not depend on what else the machine runs meanwhile.
class CpuTimer {
public:
    void start() { m_last = std::clock(); }
    double ms()
    {
        const std::clock_t now = std::clock();
        const double v = 1000.0 * double(now - m_last) / CLOCKS_PER_SEC;
        m_last = now;
        return v;
    }

private:
    std::clock_t m_last = 0;
};

struct Figures {
    int layers = 0;
    long long objects = 0;
    double collect = 0, byLayer = 0, move = 0; // ms
};

// Writes a drawing with `layers` layers and `objects` lines spread evenly
// over them (a third with a colour and a linetype of their own), runs the
// three measurements on it and returns their times.
Figures measure(const bench::WorkFolder &folder, int layers, long long objects)
{
    Figures fig;
    fig.layers = layers;
    fig.objects = objects;
    const QString path = folder.file(QStringLiteral("tools_bench_%1.dxf").arg(layers));
    {
        dxfgen::Builder b;
        b.linetype(QStringLiteral("DASHED"), QStringLiteral("__ __"), {0.5, -0.25});
        for (int i = 0; i < layers; ++i) {
            dxfgen::Builder::Layer l;
            l.name = QStringLiteral("L-%1").arg(i, 6, 10, QLatin1Char('0'));
            l.color = 1 + i % 255;
            b.layer(l);
        }
        for (long long k = 0; k < objects; ++k) {
            const QString layer = QStringLiteral("L-%1").arg(int(k % layers), 6, 10, QLatin1Char('0'));
            b.line(layer, double(k % 1000), double(k / 1000), double(k % 1000) + 1, double(k / 1000),
                   k % 3 == 0 ? 1 + int(k % 250) : 256);
        }
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return fig;
        const std::string bytes = b.build();
        f.write(bytes.data(), qint64(bytes.size()));
    }

    bench::HostedDrawing d(folder, path, std::make_shared<ToolsBackend>(), QStringLiteral("tools_bench"));
    {
        app::Program program(d.platform, d.connector);
        program.Main();
        app::FrmMain &f = program.frmMain();
        f.setHeight(app::FrmMain::kFullHeight);
        if (f.LstON->count() != layers + 1)
            std::fprintf(stderr, "ON list: %d layers\n", f.LstON->count());

        CpuTimer t;
        t.start();
        acad::SelectionSetPtr set;
        bool filter = false;
        tools::FrmGetAcadSelectionSet::pu_fun_bShow(program, set, filter, QStringLiteral("bench"), false);
        fig.collect = t.ms();
        if (set->Count() != objects)
            std::fprintf(stderr, "collected %ld of %lld objects\n", set->Count(), objects);
        program.gAcadDoc->SelectionSets()->Item(set->Name())->Delete();

        // The whole commands (selection again, conversion, Regen) less the
        // selection measured above.
        t.ms();
        tools::CmdTool_ByLayer_Click(program);
        fig.byLayer = t.ms() - fig.collect;
        tools::CmdTool_Move_Click(program);
        fig.move = t.ms() - fig.collect;
        program.End();
    }
    d.host->quit();
    QFile::remove(path);
    return fig;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);

    const bench::Options opts = bench::parseOptions(qapp.arguments(), {10000, 1000000, {}}, "tools_bench");
    const int layers = opts.layers;
    const long long objects = opts.objects;
    const bench::WorkFolder folder(opts.dir);

    std::printf("processor time of each command (selection, conversion, move)\n");
    std::printf("%8s %9s | %12s %12s | %12s %12s | %12s %12s\n", "layers", "objects", "select ms",
                "us/object", "ByLayer ms", "us/object", "move ms", "us/object");
    std::fflush(stdout);
    std::vector<Figures> all;
    for (int part : {4, 2, 1}) {
        const Figures f = measure(folder, layers / part, objects / part);
        all.push_back(f);
        const double n = double(f.objects);
        std::printf("%8d %9lld | %12.1f %12.3f | %12.1f %12.3f | %12.1f %12.3f\n", f.layers, f.objects,
                    f.collect, 1000 * f.collect / n, f.byLayer, 1000 * f.byLayer / n, f.move,
                    1000 * f.move / n);
        std::fflush(stdout);
    }
    // Linear: the cost per object at full size over the cost at a quarter.
    const Figures &a = all.front();
    const Figures &z = all.back();
    const double scale = double(a.objects) / double(z.objects);
    std::printf("per-object cost, full size / quarter size: select %.2f, ByLayer %.2f, move %.2f\n",
                z.collect / a.collect * scale, z.byLayer / a.byLayer * scale, z.move / a.move * scale);
    return 0;
}
