// Benchmark of the layer-name classes on a large drawing: the class combos
// filled from 20,000 layer names of one to five classes, the class match for
// the usual choices, and a whole exclusive class command (match, dialog
// confirmed, every layer written, lists reloaded).
//
//   classes_bench [--layers N] [--dir FOLDER]
#include "bench_options.h"
#include "bench_program.h"
#include "quiet_backend.h"
#include "acad/acad.h"
#include "app/frm_main.h"
#include "app/program.h"
#include "host/host.h"
#include "host/open_drawing.h"
#include "lists/class_commands.h"
#include "lists/classes.h"
#include "lists/frm_match_layer.h"
#include "lists/list_fill.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>
#include <memory>

namespace {

// Names of one to five classes: most of three ("A-WALL-000123").
QString layerName(int i)
{
    // The disc index (i * 7) % 8 runs through all eight entries in turn because 7 and 8 share no
    // factor, while the major index moves on once every eight layers. For example, i = 9 gives
    // disc[63 % 8 = 7] "g", major[1] "Door" and the number 71271, which is zero-padded to six
    // digits as "071271".
    static const char *const disc[] = {"A", "s", "M", "e", "P", "c", "L", "g"};
    static const char *const major[] = {"WALL", "Door", "glaz", "FURN", "anno", "Cols", "GRID", "lite"};
    const QString d = QLatin1String(disc[(i * 7) % 8]);
    const QString m = QLatin1String(major[(i / 8) % 8]);
    const QString n = QStringLiteral("%1").arg((i * 7919) % 100003, 6, 10, QLatin1Char('0'));
    // The last digit of i picks the shape. 0 gives one class (i = 0 gives "A000000"), 1 gives two,
    // 2 gives four with "-NEW", 3 gives five with "-NEW-X", and 4 to 9 give three. So six names in
    // ten have three classes, e.g. i = 9 gives "g-Door-071271".
    switch (i % 10) {
    case 0:
        return d + n;
    case 1:
        return d + QLatin1Char('-') + n;
    case 2:
        return d + QLatin1Char('-') + m + QLatin1Char('-') + n + QStringLiteral("-NEW");
    case 3:
        return d + QLatin1Char('-') + m + QLatin1Char('-') + n + QStringLiteral("-NEW-X");
    default:
        return d + QLatin1Char('-') + m + QLatin1Char('-') + n;
    }
}

// Chooses a class in one combo. A listed entry equal to the whole text, ignoring case, becomes
// current, and the edit text is then set to the given text whether or not it matched an entry.
void setClass(QComboBox *c, const QString &text)
{
    const int k = c->findText(text, Qt::MatchFixedString);
    if (k >= 0)
        c->setCurrentIndex(k);
    // Runs even when findText returned -1, so a pattern such as "0.*" or "[ags].*" that is not in
    // the list still reaches an editable combo's text.
    c->setEditText(text);
}

} // namespace

int main(int argc, char **argv)
{
    // Uses the offscreen platform unless the caller chose one, so the benchmark runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);

    // The defaults are 20,000 layers, an object count this program does not read, and an empty
    // folder, which makes WorkFolder use a temporary one.
    const bench::Options opts = bench::parseOptions(qapp.arguments(), {20000, 0, {}}, "classes_bench");
    const int layers = opts.layers;
    const bench::WorkFolder folder(opts.dir);
    const QString path = folder.file(QStringLiteral("classes_bench.dxf"));

    bench::Timer t;
    // The drawing is written and saved by a separate host before the hosted drawing below loads
    // it, so the load is timed apart from the writing.
    bench::writeLayerDrawing(path, layers, layerName);
    std::printf("layers: %d\n", layers);
    std::printf("%-48s %9.1f ms\n", "drawing written", t.lap());

    auto backend = std::make_shared<QuietBackend>();
    bench::HostedDrawing d(folder, path, backend, QStringLiteral("classes_bench"));
    std::printf("%-48s %9.1f ms\n", "drawing loaded in the host", t.lap());

    app::Program program(d.platform, d.connector);
    program.Main();
    app::FrmMain &f = program.frmMain();
    f.setHeight(app::FrmMain::kFullHeight);
    std::printf("%-48s %9.1f ms\n", "start-up", t.lap());

    program.pu_subSetCboItems();
    std::printf("%-48s %9.1f ms   classes %d / %d / %d / %d\n", "pu_subSetCboItems", t.lap(),
                f.CboItem[0]->count() - 2, f.CboItem[1]->count() - 2, f.CboItem[2]->count() - 2,
                f.CboItem[3]->count() - 2);

    const QString all = QStringLiteral("   (ALL)   ");
    const QString none = QStringLiteral("  (指定しない)  ");
    struct Choice {
        const char *what;
        QStringList classes;
    };
    const std::vector<Choice> choices{
        {"match A, (ALL), (ALL)", {QStringLiteral("A"), all, all}},
        {"match A, (ALL), 0.*", {QStringLiteral("A"), all, QStringLiteral("0.*")}},
        {"match (ALL), WALL, (ALL)", {all, QStringLiteral("WALL"), all}},
        {"match A.*, (指定しない)", {QStringLiteral("A.*"), none, all}},
        {"match (ALL), (ALL), (ALL)", {all, all, all}},
        {"match [ags].*, (ALL), 0.*", {QStringLiteral("[ags].*"), all, QStringLiteral("0.*")}},
    };
    // Each choice sets the first three class combos. The lap taken just before the match discards
    // the time spent setting them, so the printed figure is pr_subMatchLayers alone.
    for (const Choice &c : choices) {
        for (int i = 0; i < 3; ++i)
            setClass(f.CboItem[static_cast<size_t>(i)], c.classes[i]);
        lists::NameArray aMatch;
        lists::NameArray aOther;
        QString items;
        QString regExp;
        t.lap();
        lists::pr_subMatchLayers(program, aMatch, aOther, items, regExp);
        std::printf("%-48s %9.1f ms   matched %6lld  other %6lld\n", c.what, t.lap(),
                    static_cast<long long>(aMatch.size() - 1), static_cast<long long>(aOther.size() - 1));
    }

    // Sets up the exclusive command: "A" in the first class, "(ALL)" in the other two, and the
    // third execution-mode option clicked.
    for (int i = 0; i < 3; ++i)
        setClass(f.CboItem[static_cast<size_t>(i)], i == 0 ? QStringLiteral("A") : all);
    f.OptExeMode[2]->click();
    t.lap();
    // Times the whole command through its dialog, which the quiet backend answers. The ON and OFF
    // list counts are read after the lists reload.
    lists::CmdItemExclusiveON_Click(program);
    std::printf("%-48s %9.1f ms   ON %6d  OFF %6d\n", "\"排他\" in \"ロック\" (match, OK, write, reload)",
                t.lap(), f.LstON->count(), f.LstOFF->count());

    std::printf("message boxes shown: %d\n", backend->boxes);
    // The program is ended before its host quits.
    program.End();
    d.host->quit();
    return 0;
}
