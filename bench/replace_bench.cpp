// Benchmark of the replace dialog and the prefix command on a drawing with
// many layers, all on the ON list: the after list is recomputed on every
// keystroke, so each keystroke is timed; then a replacement that renames a
// part of the layers and merges some, and the prefix command on all.
//
//   replace_bench [--layers N] [--dir FOLDER]
#include "bench_options.h"
#include "bench_program.h"
#include "acad/acad.h"
#include "app/frm_main.h"
#include "app/program.h"
#include "host/host.h"
#include "host/open_drawing.h"
#include "platform/backend.h"
#include "quiet_backend.h"
#include "tools/frm_replace_layer_name.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Answers every box quietly; the input box with `inputAnswer`, the replace
// dialog is worked by `onForm`.
class BenchBackend : public QuietBackend {
public:
    QString inputAnswer;
    std::function<void(QWidget &)> onForm;
    std::optional<QString> inputBox(QWidget *, const QString &, const QString &, const QString &) override
    {
        return inputAnswer;
    }
    int showModal(QWidget &form) override
    {
        form.show();
        if (onForm)
            onForm(form);
        form.hide();
        return 0;
    }
};

// CPU time of this thread: on a shared machine the wall time also holds
// the time other processes had the processor.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Keys {
    std::vector<double> wall;
    std::vector<double> cpu;
    void print(const char *what) const
    {
        if (wall.empty())
            return;
        const auto stats = [](const std::vector<double> &v, double &mean, double &worst) {
            worst = *std::max_element(v.begin(), v.end());
            double sum = 0;
            for (double x : v)
                sum += x;
            mean = sum / double(v.size());
        };
        double wm, ww, cm, cw;
        stats(wall, wm, ww);
        stats(cpu, cm, cw);
        std::printf("%-44s wall mean %6.1f worst %6.1f | cpu mean %6.1f worst %6.1f ms (%zu keys)\n", what, wm,
                    ww, cm, cw, wall.size());
        std::fflush(stdout);
    }
    // One keystroke into a line edit: the text grows by one character, one
    // change signal.
    void type(QLineEdit *edit, QChar c)
    {
        bench::Timer t;
        t.start();
        const double c0 = cpuMs();
        edit->insert(QString(c));
        cpu.push_back(cpuMs() - c0);
        wall.push_back(t.lap());
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);

    const bench::Options opts = bench::parseOptions(qapp.arguments(), {20000, 0, {}}, "replace_bench");
    const int layers = opts.layers;
    const bench::WorkFolder folder(opts.dir);
    const QString path = folder.file(QStringLiteral("replace_bench.dxf"));

    bench::writeLayerDrawing(path, layers, bench::classedLayerName);
    std::printf("layers: %d\n", layers);

    auto backend = std::make_shared<BenchBackend>();
    bench::HostedDrawing d(folder, path, backend, QStringLiteral("replace_bench"));
    app::Program program(d.platform, d.connector);
    program.Main();
    app::FrmMain &f = program.frmMain();
    f.setHeight(app::FrmMain::kFullHeight);
    f.SSTab1->setCurrentIndex(1);
    std::printf("ON list: %d names\n", f.LstON->count());

    double openMs = 0;
    Keys literalFind, literalReplace, patternFind;
    int afterCount = 0;
    bench::Timer open;
    open.start();
    backend->onForm = [&](QWidget &w) {
        auto &d = static_cast<tools::FrmReplaceLayerName &>(w);
        openMs = open.lap();
        d.TxtFindStr->clear();
        for (QChar c : QStringLiteral("-WALL-"))
            literalFind.type(d.TxtFindStr, c);
        for (QChar c : QStringLiteral("-PARTITION-"))
            literalReplace.type(d.TxtReplace, c);
        afterCount = d.LstLayerAfter->count();
        d.TxtFindStr->clear();
        d.TxtReplace->clear();
        d.ChkRegExp->setChecked(true);
        for (QChar c : QStringLiteral("-Door-0"))
            patternFind.type(d.TxtFindStr, c);
        // The run: "-Door-0" -> "-Door-1": a part of the layers is renamed,
        // some merge into names already there.
        d.TxtReplace->setText(QStringLiteral("-Door-1"));
        bench::Timer run;
        run.start();
        d.OKButton->click();
        std::printf("%-52s %9.1f ms\n", "run: rename/merge of the matched layers", run.lap());
    };
    f.CmdTool_ReplaceLayerName->click();
    const double total = open.lap();
    std::printf("%-52s %9.1f ms\n", "dialog open (lists, class prefill)", openMs);
    literalFind.print("keystroke in the find text (literal)");
    literalReplace.print("keystroke in the replacement (literal)");
    std::printf("%-52s %9d\n", "  distinct names in the after list", afterCount);
    patternFind.print("keystroke in the find text (pattern)");
    std::printf("%-52s %9.1f ms\n", "reload and message after the run", total);
    std::printf("ON list after the run: %d names\n", f.LstON->count());

    backend->inputAnswer = QStringLiteral("X-");
    bench::Timer t;
    f.CmdTool_HeadAdd->click();
    std::printf("%-52s %9.1f ms\n", "prefix on the whole ON list (rename, reload)", t.lap());
    std::printf("message boxes shown: %d\n", backend->boxes);
    program.End();
    d.host->quit();
    return 0;
}
