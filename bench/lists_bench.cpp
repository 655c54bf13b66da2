// Benchmark of the ON and OFF lists on a large drawing: a drawing with many
// layers (half of them hidden) is written, loaded in the drawing host and the
// program started on it; then a mode switch, the moves and an apply are
// timed through the main window's buttons.
//
//   lists_bench [--layers N] [--dir FOLDER]
#include "bench_options.h"
#include "bench_program.h"
#include "quiet_backend.h"
#include "acad/acad.h"
#include "app/frm_main.h"
#include "app/program.h"
#include "host/host.h"
#include "host/open_drawing.h"
#include "lists/list_fill.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>
#include <memory>

namespace {

// Prints the step's time together with the sizes of the ON and OFF lists, so each step's effect on
// the lists can be checked.
void report(const char *what, double ms, const app::FrmMain &f)
{
    std::printf("%-44s %9.1f ms   ON %6d  OFF %6d\n", what, ms, f.LstON->count(), f.LstOFF->count());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);

    // Defaults to 20000 layers; the object count is not used by this benchmark.
    const bench::Options opts = bench::parseOptions(qapp.arguments(), {20000, 0, {}}, "lists_bench");
    const int layers = opts.layers;
    const bench::WorkFolder folder(opts.dir);
    const QString path = folder.file(QStringLiteral("lists_bench.dxf"));

    bench::Timer t;
    // Even-numbered layers are on and odd ones off, so half of the layers start hidden.
    bench::writeLayerDrawing(path, layers, bench::classedLayerName,
                             [](acad::AcadLayer &l, int i) { l.setLayerOn(i % 2 == 0); });
    std::printf("layers: %d\n", layers);
    // Each `lap()` returns the time since the previous one, so every report covers only the step
    // just before it.
    std::printf("%-44s %9.1f ms\n", "drawing written", t.lap());

    auto backend = std::make_shared<QuietBackend>();
    bench::HostedDrawing d(folder, path, backend, QStringLiteral("lists_bench"));
    std::printf("%-44s %9.1f ms\n", "drawing loaded in the host", t.lap());

    app::Program program(d.platform, d.connector);
    program.Main();
    app::FrmMain &f = program.frmMain();
    f.setHeight(app::FrmMain::kFullHeight);
    report("start-up (snapshot, lists, combos)", t.lap(), f);

    // Switches to the mode at index 2 and then back to index 0, timing each switch separately.
    f.OptExeMode[2]->click();
    report("mode switch to \"ロック\"", t.lap(), f);
    f.OptExeMode[0]->click();
    report("mode switch to \"表示\"", t.lap(), f);

    // After moving every name to ON, the reversal is clicked twice, which should leave the lists
    // as they were before the second click.
    f.CmdMoveON_ALL->click();
    report("\"<<\"", t.lap(), f);
    f.CmdReverse->click();
    report("\"⇔\"", t.lap(), f);
    f.CmdReverse->click();
    report("\"⇔\" again", t.lap(), f);

    f.LstON->selectAll();
    // Lapping here keeps the selection itself out of the timed move.
    t.lap();
    f.CmdMoveOFF->click();
    report("select all, \">\"", t.lap(), f);
    // Selects items 0, 2, 4… of the OFF list; with five items that is 0, 2 and 4.
    for (int i = 0; i < f.LstOFF->count(); i += 2)
        f.LstOFF->item(i)->setSelected(true);
    t.lap();
    f.CmdMoveON->click();
    report("every other selected, \"<\"", t.lap(), f);
    f.LstOFF->item(f.LstOFF->count() / 2)->setSelected(true);
    t.lap();
    f.CmdMoveON->click();
    report("one selected, \"<\"", t.lap(), f);

    // Calls the list routines directly instead of through the buttons. The names taken from the ON
    // list are moved to OFF and then back again.
    lists::NameArray aOn;
    lists::NameArray aOff;
    lists::pr_subGetListArrays(program, aOn, aOff);
    t.lap();
    lists::pr_subMoveToOFF(program, aOn);
    report("pr_subMoveToOFF with the whole ON list", t.lap(), f);
    lists::pr_subMoveToON(program, aOn);
    report("pr_subMoveToON back", t.lap(), f);

    f.CmdReverse->click(); // the apply writes something new
    t.lap();
    f.CmdListDWG->click();
    report("\"図面に反映\" (write, Regen, snapshot)", t.lap(), f);
    f.CmdListImport->click();
    report("\"現在の状態を読込む\"", t.lap(), f);

    // Counts the message boxes `QuietBackend` answered during the whole run.
    std::printf("message boxes shown: %d\n", backend->boxes);
    program.End();
    d.host->quit();
    return 0;
}
