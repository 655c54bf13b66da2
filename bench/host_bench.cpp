// Benchmark of the drawing host's DXF model against the floor and a peer:
// for each drawing it times the load (file to a drawing the host serves)
// against `wc -l` of the same file and against Debian's python3-ezdxf,
// the peak memory against the file's size, saving unchanged and after a
// layer edit against the load (and, as their floor, the same bytes written
// from memory and fsynced as a save writes them), and the model's layer
// operations.
//
// Drawings: the bench shape (20,000 layers, 1M objects; 2,000 layers, 100k
// objects), one written by ezdxf (20,000 layers, 200k objects) and one with
// long texts and many blocks; or the files named on the command line.  The
// generated drawings are kept in the folder and reused.
//
//   host_bench [--dir FOLDER] [--runs N] [--no-ezdxf] [--ezdxf-max-mb N]
//              [--small] [FILE...]
//
// Each load runs in a process of its own (`host_bench --measure FILE`), so
// the peak memory is that of one load; the floor's write likewise
// (`host_bench --copy FILE`).
#include "dxf_generate.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Returns the seconds elapsed since the last start or restart and restarts the timer, so
// consecutive calls time consecutive stages.
double seconds(QElapsedTimer &t)
{
    const double s = double(t.nsecsElapsed()) / 1e9;
    t.restart();
    return s;
}

// Takes its vector by value, so sorting leaves the caller's figures untouched. An empty vector
// gives 0. An even count gives the upper middle value: {3, 1, 2, 4} sorts to [1, 2, 3, 4], and
// index 2 holds 3.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// CPU time of this process (user and system), which a busy machine
// disturbs less than the wall clock.
double cpuSeconds()
{
    // Reads the CPU clock of the whole process, which counts every thread's user and system time.
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// A figure of /proc/self/status in bytes.
double statusBytes(const char *field)
{
    // Reads the Linux status file for this process. The function returns 0 when the file cannot be
    // opened or the field is absent.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toDouble() * 1024;
    return 0;
}

// Peak resident memory of this process, and the memory it holds now.
double peakRss() { return statusBytes("VmHWM:"); }
// Read just before the load in measure, this is the base that the "x own" column subtracts from
// the peak.
double currentRss() { return statusBytes("VmRSS:"); }

// Builds upper-case names of four classes. For example, i = 9 gives "S-DOOR-00009-EXST". The
// number field is i itself, so the names are distinct, and layerOperations can find the layers
// that addLayers made by rebuilding the same names.
QString layerName(int i)
{
    static const char *const disc[] = {"A", "S", "M", "E", "P", "C", "L", "G"};
    static const char *const major[] = {"WALL", "DOOR", "GLAZ", "FURN", "ANNO", "COLS", "GRID", "LITE"};
    static const char *const status[] = {"NEW", "EXST", "DEMO", "TEMP"};
    return QStringLiteral("%1-%2-%3-%4")
        .arg(QLatin1String(disc[i % 8]), QLatin1String(major[(i / 8) % 8]))
        .arg(i, 5, 10, QLatin1Char('0'))
        .arg(QLatin1String(status[i % 4]));
}

// Returns true only when the file opened and every byte was written in one call. QFile closes the
// file when it goes out of scope.
bool writeFile(const QString &path, const std::string &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

// Each layer property follows i modulo a different prime (17, 23, 29, 31), so the on, frozen,
// locked and plot states fall in many combinations. Layer 0 is off, frozen, locked and not
// plotted. Colours cycle from 1 to 255.
void addLayers(dxfgen::Builder &b, int layers)
{
    b.linetype(QStringLiteral("DASHED"), QStringLiteral("Dashed"), {12.7, -6.35});
    for (int i = 0; i < layers; ++i) {
        dxfgen::Builder::Layer l;
        l.name = layerName(i);
        l.color = 1 + i % 255;
        l.on = i % 17 != 0;
        l.frozen = i % 23 == 0;
        l.locked = i % 29 == 0;
        l.plot = i % 31 != 0;
        b.layer(l);
    }
}

// Lines, circles, polylines and texts spread over the layers.
std::string benchShape(int layers, long long objects)
{
    // The names are built once so each object only indexes them. Object k goes on layer k %
    // layers, on a grid of 1,000 columns spaced 10 apart, and k % 4 picks its kind. For example,
    // with 2,000 layers, k = 1234 goes on layer 1234 at (2340, 10) as a polyline.
    dxfgen::Builder b;
    addLayers(b, layers);
    std::vector<QString> names;
    for (int i = 0; i < layers; ++i)
        names.push_back(layerName(i));
    for (long long k = 0; k < objects; ++k) {
        const QString &l = names[size_t(k % layers)];
        const double x = double(k % 1000) * 10, y = double(k / 1000) * 10;
        switch (k % 4) {
        case 0: b.line(l, x, y, x + 8, y + 8); break;
        case 1: b.circle(l, x, y, 4); break;
        case 2: b.polyline(l, {{x, y}, {x + 8, y}, {x + 8, y + 8}}, false); break;
        default: b.text(l, x, y, 2.5, QStringLiteral("T%1").arg(k)); break;
        }
    }
    return b.build();
}

// Long multi-line texts and 2,000 blocks of 20 objects each, inserted.
std::string textAndBlocksShape()
{
    // Defines blocks BLK0 to BLK1999, each holding 20 vertical lines on layer "0", before any
    // object refers to them.
    dxfgen::Builder b;
    addLayers(b, 2000);
    for (int k = 0; k < 2000; ++k) {
        b.beginBlock(QStringLiteral("BLK%1").arg(k));
        for (int j = 0; j < 20; ++j)
            b.line(QStringLiteral("0"), j, 0, j, 10);
        b.endBlock();
    }
    // The paragraph is 40 repetitions of one phrase with its counter. The texts below take 80 to
    // 239 of its characters.
    QString para;
    for (int w = 0; w < 40; ++w)
        para += QStringLiteral("\u5e73\u9762\u56f3 wall section %1 ").arg(w);
    // Even k inserts block k % 2000 rotated by k % 360 degrees. Odd k adds a multi-line text that
    // ends with a "\P" paragraph break and k. The objects sit on a grid of 300 columns spaced 50
    // apart.
    for (int k = 0; k < 100000; ++k) {
        const QString l = layerName(k % 2000);
        const double x = double(k % 300) * 50, y = double(k / 300) * 50;
        if (k % 2 == 0)
            b.insert(l, QStringLiteral("BLK%1").arg(k % 2000), x, y, double(k % 360));
        else
            b.mtext(l, x, y, 2.5, 40, para.left(80 + k % 160) + QStringLiteral("\\P%1").arg(k));
    }
    return b.build();
}

// The same kind of drawing as ezdxf writes it.
bool ezdxfShape(const QString &path, int layers, int objects)
{
    // Runs an inline script in which sys.argv[1], [2] and [3] are the path, the layer count and
    // the object count. Its layers are named "L-00000" and so on rather than by layerName, and
    // texts go through add_text. The wait has no timeout. If python3 fails to start or the script
    // fails, the function returns false and make skips this drawing.
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sys, ezdxf\n"
                             "layers, objects = int(sys.argv[2]), int(sys.argv[3])\n"
                             "doc = ezdxf.new('R2010')\n"
                             "msp = doc.modelspace()\n"
                             "names = ['L-%05d' % i for i in range(layers)]\n"
                             "for i, n in enumerate(names):\n"
                             "    doc.layers.add(n, color=1 + i % 255)\n"
                             "for k in range(objects):\n"
                             "    a = {'layer': names[k % layers]}\n"
                             "    x, y = (k % 1000) * 10.0, (k // 1000) * 10.0\n"
                             "    m = k % 4\n"
                             "    if m == 0: msp.add_line((x, y), (x + 8, y + 8), dxfattribs=a)\n"
                             "    elif m == 1: msp.add_circle((x, y), 4, dxfattribs=a)\n"
                             "    elif m == 2: msp.add_lwpolyline([(x, y), (x + 8, y), (x + 8, y + 8)], dxfattribs=a)\n"
                             "    else: msp.add_text('T%d' % k, dxfattribs=a)\n"
                             "doc.saveas(sys.argv[1])\n"),
              path, QString::number(layers), QString::number(objects)});
    return py.waitForFinished(-1) && py.exitCode() == 0;
}

// Pairs a file to load with the label printed in its row.
struct Shape {
    QString file;
    QString label;
};

// ---- one load in this process ------------------------------------------------

int measure(const QString &path)
{
    // The base memory is taken before the load, and both the wall clock and the CPU clock bracket
    // only the load. The peak is read right after the load, so it includes the load's high-water
    // mark before any save.
    const double base = currentRss();
    QElapsedTimer t;
    t.start();
    const double cpu0 = cpuSeconds();
    std::unique_ptr<host::Drawing> dwg = host::Drawing::load(path);
    const double load = seconds(t);
    const double loadCpu = cpuSeconds() - cpu0;
    const double rss = peakRss();
    const QString out = path + QStringLiteral(".bench-saved");
    // The first save writes the drawing unchanged. seconds(t) then covers only this save, because
    // the previous call restarted the timer.
    dwg->save(out);
    const double save = seconds(t);
    // One layer edit, as a strip command makes it.
    const host::LayerId l = dwg->layerAt(dwg->layerCount() / 2);
    // Moves the colour on by one within 1 to 254: 7 becomes 8, and 254 wraps to 1 + 0 = 1.
    dwg->setLayerColor(l, 1 + dwg->layerColor(l) % 254);
    // Restarts the timer so that saveEdit covers only the second save, not the edit.
    t.restart();
    dwg->save(out);
    const double saveEdit = seconds(t);
    // Removes the saved copy and any .bak file beside it, so repeated runs start from the same
    // folder.
    QFile::remove(out);
    QFile::remove(out + QStringLiteral(".bak"));
    // The figures are printed as key=value words on one line, which parseFigures reads in the
    // parent.
    std::printf("load=%.6f loadCpu=%.6f rss=%.0f base=%.0f save=%.6f saveEdit=%.6f objects=%d layers=%d\n", load,
                loadCpu, rss, base, save, saveEdit, dwg->entityCapacity(), dwg->layerCount());
    // Flushes because stdout is a pipe to the parent here, so output is block-buffered and must be
    // pushed out explicitly.
    std::fflush(stdout);
    // Whole-process figures include giving the memory back.
    return 0;
}

// The file's bytes written to a new file from memory and made durable as a
// save writes them (1 MiB writes, the disk's write-back started behind
// them, one fsync), timed from the open to the fsync's return: what the
// system itself takes to write this many bytes here, the floor of a save.
// The bytes are read before the clock starts.
int plainCopy(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return 1;
    // Reads the whole file before the timer starts, so the figure holds only the writing.
    const QByteArray bytes = in.readAll();
    const QByteArray out = QFile::encodeName(path + QStringLiteral(".bench-copy"));
    QElapsedTimer t;
    t.start();
    const int fd = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return 1;
    bool ok = true;
    // Writes at most 1 MiB per call and continues from `at` after short writes. For example, 2.5
    // MiB goes out as 1, 1 and 0.5 MiB. A result of zero or less stops the loop and fails the
    // copy.
    for (qsizetype at = 0; ok && at < bytes.size();) {
        const ssize_t w = ::write(fd, bytes.constData() + at, size_t(std::min<qsizetype>(bytes.size() - at, 1 << 20)));
        ok = w > 0;
        at += w;
#ifdef __linux__
        // Starts write-back of the range just written without waiting for it, so the final fsync
        // has less left to do.
        if (ok)
            ::sync_file_range(fd, at - w, w, SYNC_FILE_RANGE_WRITE);
#endif
    }
    ok = ok && ::fsync(fd) == 0;
    // The time is taken after fsync returns, before the close and unlink, which stay outside the
    // figure.
    const double copy = seconds(t);
    ::close(fd);
    ::unlink(out.constData());
    // On failure the process returns 1 and prints nothing. The parent's runTimed then returns -1,
    // and that run adds no copy figure.
    if (!ok)
        return 1;
    std::printf("copy=%.6f\n", copy);
    return 0;
}

// Times the model's layer operations on the bench shape.
void layerOperations(const QString &path, int layers)
{
    QElapsedTimer t;
    t.start();
    std::unique_ptr<host::Drawing> dwg = host::Drawing::load(path);
    // Restarts the timer so the load is left out of the first figure.
    t.restart();
    const host::LayerId current = dwg->currentLayer();
    const int writes = 20000;
    for (int i = 0; i < writes; ++i) {
        // Index 1 + i % (count - 1) skips layer 0 and cycles through the others. i % 4 rotates
        // through on, frozen, locked and colour, and each write toggles or advances the current
        // value. The current layer is never frozen.
        const host::LayerId l = dwg->layerAt(1 + i % (dwg->layerCount() - 1));
        switch (i % 4) {
        case 0: dwg->setLayerOn(l, !dwg->layerOn(l)); break;
        case 1:
            if (l != current)
                dwg->setLayerFrozen(l, !dwg->layerFrozen(l));
            break;
        case 2: dwg->setLayerLocked(l, !dwg->layerLocked(l)); break;
        default: dwg->setLayerColor(l, 1 + (dwg->layerColor(l) % 254)); break;
        }
    }
    std::printf("  %d layer property writes     %8.3f s\n", writes, seconds(t));
    long long found = 0;
    // The stride layers / 1000 spreads the 1,000 look-ups over the layers: with 20,000 layers it
    // visits 0, 20, ..., 19980. found adds up the objects on each layer.
    for (int i = 0; i < 1000; ++i) {
        const host::LayerId l = dwg->findLayer(layerName(i * (layers / 1000)));
        found += qint64(dwg->layerEntities(l).size());
    }
    std::printf("  1000 layer-filtered queries     %8.3f s  (%lld objects)\n", seconds(t), found);
    // The offset +1 renames layers the queries did not touch (1, 21, ...), appending "-R" to each
    // name.
    for (int i = 0; i < 1000; ++i) {
        const host::LayerId l = dwg->findLayer(layerName(i * (layers / 1000) + 1));
        dwg->setLayerName(l, layerName(i * (layers / 1000) + 1) + QStringLiteral("-R"));
    }
    std::printf("  1000 renames                    %8.3f s\n", seconds(t));
    int n = 0;
    // Picks entity indexes spread evenly over the capacity and looks each one up by its handle.
    for (int i = 0; i < 1000; ++i)
        n += dwg->findEntity(dwg->entityHandle(i * (dwg->entityCapacity() / 1000))) != host::NoEntity;
    std::printf("  1000 handle look-ups (first)    %8.3f s\n", seconds(t));
    const QString out = path + QStringLiteral(".bench-saved");
    // Saving after the renames writes the renamed layer table.
    dwg->save(out);
    std::printf("  save after the renames          %8.3f s\n", seconds(t));
    QFile::remove(out);
    QFile::remove(out + QStringLiteral(".bak"));
}

// Wall time of a whole process.
double runTimed(const QString &program, const QStringList &args, QByteArray *output = nullptr)
{
    // The timer starts before the process is launched, so start-up and exit are included. The
    // function returns -1 when the process does not finish, crashes or exits non-zero. Output is
    // read only after the time has been taken.
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    const double s = seconds(t);
    if (output)
        *output = p.readAllStandardOutput();
    return s;
}

// Each space-separated word is split at its first '='. Words without '=' or starting with it are
// skipped. For example, "load=1.5 rss=2e8" gives {load: 1.5, rss: 2e8}.
std::map<QString, double> parseFigures(const QByteArray &line)
{
    std::map<QString, double> out;
    for (const QByteArray &kv : line.trimmed().split(' ')) {
        const int eq = kv.indexOf('=');
        if (eq > 0)
            out[QString::fromLatin1(kv.left(eq))] = kv.mid(eq + 1).toDouble();
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The child modes are checked first and only with exactly one argument after the mode word, so
    // child runs skip option parsing.
    if (args.size() == 3 && args[1] == QLatin1String("--measure"))
        return measure(args[2]);
    if (args.size() == 3 && args[1] == QLatin1String("--copy"))
        return plainCopy(args[2]);
    if (args.size() == 3 && args[1] == QLatin1String("--load")) {
        // Only the load, for profiling.
        std::unique_ptr<host::Drawing> dwg = host::Drawing::load(args[2]);
        return dwg->layerCount() > 0 ? 0 : 1;
    }

    // Generated drawings default to the system temporary folder and are not removed, so later runs
    // reuse them. A limit of 1e9 MB means every drawing is also loaded by ezdxf.
    QString dir = QDir::tempPath();
    int runs = 3;
    bool ezdxf = true;
    double ezdxfMaxMb = 1e9;
    bool small = false;
    QStringList files;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--dir") && i + 1 < args.size())
            dir = args[++i];
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--no-ezdxf"))
            ezdxf = false;
        else if (args[i] == QLatin1String("--ezdxf-max-mb") && i + 1 < args.size())
            ezdxfMaxMb = args[++i].toDouble();
        else if (args[i] == QLatin1String("--small"))
            small = true;
        else if (!args[i].startsWith(QLatin1String("--")))
            files << args[i];
        else {
            std::fprintf(stderr, "usage: host_bench [--dir FOLDER] [--runs N] [--no-ezdxf] "
                                 "[--ezdxf-max-mb N] [--small] [FILE...]\n");
            return 2;
        }
    }

    std::vector<Shape> shapes;
    // Files named on the command line replace the generated drawings and are labelled by their
    // file name.
    if (!files.isEmpty()) {
        for (const QString &f : files)
            shapes.push_back({f, QFileInfo(f).fileName()});
    } else {
        QDir().mkpath(dir);
        // Builds the drawing only if its file does not yet exist. A failed build prints an error
        // and leaves that drawing out of the table.
        auto make = [&](const QString &name, const QString &label, auto build) {
            const QString path = QDir(dir).filePath(name);
            if (!QFileInfo::exists(path)) {
                std::printf("generating %s ...\n", qPrintable(label));
                std::fflush(stdout);
                if (!build(path)) {
                    std::fprintf(stderr, "host_bench: cannot make %s\n", qPrintable(path));
                    return;
                }
            }
            shapes.push_back({path, label});
        };
        // --small drops the two 20,000-layer drawings and keeps the 2,000-layer one and the
        // texts-and-blocks one.
        if (!small)
            make(QStringLiteral("lamoria_bench_20k_1m.dxf"), QStringLiteral("bench shape, 20,000 layers, 1M objects"),
                 [](const QString &p) { return writeFile(p, benchShape(20000, 1000000)); });
        make(QStringLiteral("lamoria_bench_2k_100k.dxf"), QStringLiteral("bench shape, 2,000 layers, 100k objects"),
             [](const QString &p) { return writeFile(p, benchShape(2000, 100000)); });
        if (!small)
            make(QStringLiteral("lamoria_bench_ezdxf_20k_200k.dxf"),
                 QStringLiteral("written by ezdxf, 20,000 layers, 200k objects"),
                 [](const QString &p) { return ezdxfShape(p, 20000, 200000); });
        make(QStringLiteral("lamoria_bench_text_blocks.dxf"),
             QStringLiteral("long texts, 2,000 blocks, 100k objects"),
             [](const QString &p) { return writeFile(p, textAndBlocksShape()); });
    }

    // This program's own path, run again in the --measure and --copy modes.
    const QString self = QCoreApplication::applicationFilePath();
    std::printf("\n%-46s %7s %7s %7s %6s %7s %5s %8s %6s %6s %6s %6s %6s\n", "drawing", "MB", "load s", "process",
                "x wc-l", "ezdxf s", "x", "peak RSS", "x file", "x own", "save", "edit", "copy");
    for (const Shape &s : shapes) {
        const double mb = double(QFileInfo(s.file).size()) / 1e6;
        std::vector<double> wc, load, whole, rss, own, save, saveEdit, copy;
        // Each run times `wc -l`, then one load in a fresh process, then the floor's write in
        // another. A failed load stops the runs for this drawing, and a drawing with no load
        // figures gets no row.
        for (int r = 0; r < runs; ++r) {
            wc.push_back(runTimed(QStringLiteral("wc"), {QStringLiteral("-l"), s.file}));
            QByteArray out;
            whole.push_back(runTimed(self, {QStringLiteral("--measure"), s.file}, &out));
            if (whole.back() < 0) {
                std::fprintf(stderr, "host_bench: %s does not load\n", qPrintable(s.file));
                break;
            }
            const auto f = parseFigures(out);
            load.push_back(f.at(QStringLiteral("load")));
            rss.push_back(f.at(QStringLiteral("rss")));
            // The memory the load added: the peak minus the memory the process held before the
            // load.
            own.push_back(f.at(QStringLiteral("rss")) - f.at(QStringLiteral("base")));
            save.push_back(f.at(QStringLiteral("save")));
            saveEdit.push_back(f.at(QStringLiteral("saveEdit")));
            out.clear();
            if (runTimed(self, {QStringLiteral("--copy"), s.file}, &out) >= 0) {
                const auto c = parseFigures(out);
                if (c.count(QStringLiteral("copy")))
                    copy.push_back(c.at(QStringLiteral("copy")));
            }
        }
        if (load.empty())
            continue;
        // -1 means ezdxf was not timed, and the row then shows "-". The script times only readfile
        // with perf_counter, leaving out Python's start, and it runs once per drawing rather than
        // once per run.
        double ez = -1;
        if (ezdxf && mb <= ezdxfMaxMb) {
            QByteArray out;
            if (runTimed(QStringLiteral("/usr/bin/python3"),
                         {QStringLiteral("-c"),
                          QStringLiteral("import sys, time, ezdxf\n"
                                         "t = time.perf_counter()\n"
                                         "doc = ezdxf.readfile(sys.argv[1])\n"
                                         "print(time.perf_counter() - t)\n"),
                          s.file},
                         &out)
                >= 0)
                ez = out.trimmed().toDouble();
        }
        // The ratios divide medians. For example, a 100 MB file with a 300e6-byte peak shows 3.00x
        // in "x file". The ezdxf ratio is ezdxf's time over ours, so a larger value means a faster
        // load here.
        const double ld = median(load), w = median(wc), pr = median(rss);
        char ezText[32] = "-", ezRatio[32] = "-";
        if (ez > 0) {
            std::snprintf(ezText, sizeof ezText, "%.2f", ez);
            std::snprintf(ezRatio, sizeof ezRatio, "%.0fx", ez / ld);
        }
        std::printf("%-46s %7.1f %7.3f %7.3f %5.1fx %7s %5s %5.0fMiB %5.2fx %5.2fx %5.2fx %5.2fx %5.2fx\n",
                    qPrintable(s.label), mb, ld, median(whole), ld / w, ezText, ezRatio, pr / 1048576.0,
                    pr / (mb * 1e6), median(own) / (mb * 1e6), median(save) / ld, median(saveEdit) / ld,
                    median(copy) / ld);
        std::fflush(stdout);
    }
    std::printf("\nload s: file to a drawing, in the process; process: the whole process (load,\n"
                "save twice, exit); x wc-l: load over `wc -l` of the file; x: ezdxf's load over\n"
                "ours; x file: peak RSS over the file's size; x own: what the load added to the\n"
                "process's memory over the file's size; save, edit: saving unchanged and\n"
                "after a layer edit, over the load; copy: the same bytes written from memory\n"
                "to a new file as a save writes them, with the fsync, over the load (the\n"
                "floor of a save).\n"
                "Medians of %d runs.\n",
                runs);

    // Layer operations run only on the generated 20,000-layer, 1M-object drawing, which exists
    // only when no files were given and --small was not set.
    if (files.isEmpty() && !small) {
        std::printf("\nlayer operations on the 1M-object drawing:\n");
        layerOperations(QDir(dir).filePath(QStringLiteral("lamoria_bench_20k_1m.dxf")), 20000);
    }
    return 0;
}
