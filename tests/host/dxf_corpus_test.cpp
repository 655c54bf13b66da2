// Drawings made by other programs (../shared/corpus, beside the samples):
// every one saves byte for byte; the damaged ones open mended and save a
// file a strict reader accepts; layer edits on each are read back by ezdxf.
#include "dxf_test_util.h"

#include <QFileInfo>

using namespace dxftest;
using host::Drawing;
using host::LayerId;
using host::NoLayer;

namespace {

// Marked as damaged in the corpus notes: they open with repairs.
bool damaged(const QString &name)
{
    // The corpus test expects exactly three mended files, one for each name listed here.
    return name == QLatin1String("acadsharp__orphaned_tables_AC1009.dxf")
           || name == QLatin1String("ezdxf__recover01.dxf")
           || name == QLatin1String("ezdxf__JR-3099-V2-LTCSL-4X-S.dxf");
}

// ezdxf 0.18 refuses these whatever we do.
bool ezdxfRefuses(const QString &name)
{
    // These are skipped before loading in the ezdxf test.
    return name == QLatin1String("ezdxf__issue1106.dxf") || name == QLatin1String("ixmilia__i.r2013.dxf");
}

QStringList allDrawings()
{
    // Samples come first, then the corpus, each as a full path.
    QStringList files;
    for (const QString &n : sampleNames())
        files << samplesDir() + QLatin1Char('/') + n;
    for (const QString &n : corpusNames())
        files << corpusDir() + QLatin1Char('/') + n;
    return files;
}

} // namespace

TEST(DxfCorpus, EveryDrawingSavesByteIdenticalOrMended)
{
    if (!haveSamples() || !haveCorpus())
        GTEST_SKIP() << "no shared samples or corpus at " << str(samplesDir()) << " / " << str(corpusDir());
    QTemporaryDir tmp;
    QStringList mended;
    for (const QString &file : allDrawings()) {
        const QString name = QFileInfo(file).fileName();
        SCOPED_TRACE(str(name));
        std::unique_ptr<Drawing> d;
        try {
            d = Drawing::load(file);
        } catch (const acad::AcadError &e) {
            // A refused load is recorded as a failure, and the loop goes on with the remaining
            // drawings.
            ADD_FAILURE() << "refused: " << str(e.description());
            continue;
        }
        const QString out = tmp.filePath(name);
        // Saved under the same file name inside the temporary directory.
        d->save(out);
        const QByteArray saved = readAll(out);
        if (damaged(name)) {
            EXPECT_FALSE(d->repairs().isEmpty());
            mended << out;
            const auto again = Drawing::load(out);
            // The mend must hold: the saved file reopens without repairs and with the same layer
            // and top-level entity counts.
            EXPECT_TRUE(again->repairs().isEmpty()) << str(again->repairs().join(QLatin1Char('\n')));
            EXPECT_EQ(again->layerCount(), d->layerCount());
            EXPECT_EQ(again->topLevelEntities().size(), d->topLevelEntities().size());
        } else {
            EXPECT_TRUE(d->repairs().isEmpty()) << str(d->repairs().join(QLatin1Char('\n')));
            // An undamaged drawing must report no repairs and save bytes equal to the original as
            // cut by upToEof.
            EXPECT_TRUE(saved == upToEof(readAll(file)));
        }
    }
    EXPECT_EQ(mended.size(), 3);
    // A strict reader (ezdxf.readfile, no recovery) takes the mended files.
    if (!haveEzdxf())
        return;
    QProcess p;
    // ezdxf.readfile raises on a file it rejects, so any mended file it refuses makes python exit
    // non-zero. All mended paths go in one run, allowed five minutes.
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral("-c"),
                        QStringLiteral("import sys, ezdxf\n"
                                       "for f in sys.argv[1:]:\n"
                                       "    doc = ezdxf.readfile(f)\n"
                                       "    print(len(doc.modelspace()), len(doc.layers))\n")}
                + mended);
    ASSERT_TRUE(p.waitForFinished(300000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

TEST(DxfCorpus, LayerEditsAreReadBackByEzdxf)
{
    if (!haveCorpus())
        GTEST_SKIP() << "no shared corpus at " << str(corpusDir());
    if (!haveEzdxf())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    QTemporaryDir tmp;
    // Records what was changed in each drawing, so that ezdxf's reading of the saved file can be
    // checked against it.
    struct Edited {
        QString name, in, out;
        QString renamed;  // a used layer, renamed
        int renamedObjects = 0;
        QString frozen;   // another one, frozen (or thawed) and coloured
        bool frozenNow = false;
        int color = 0;
    };
    std::vector<Edited> edits;
    for (const QString &name : corpusNames()) {
        if (ezdxfRefuses(name))
            continue;
        SCOPED_TRACE(str(name));
        const QString in = corpusDir() + QLatin1Char('/') + name;
        const auto d = Drawing::load(in);
        Edited e;
        e.name = name;
        e.in = in;
        e.out = tmp.filePath(name);
        const LayerId current = d->currentLayer();
        LayerId used = NoLayer, other = NoLayer;
        for (int i = 0; i < d->layerCount(); ++i) {
            const LayerId l = d->layerAt(i);
            // The current layer, "0", xref layers and Defpoints (in any case) are left alone.
            if (l == current || d->layerName(l) == QLatin1String("0") || d->layerIsXref(l)
                || d->layerName(l).compare(QLatin1String("Defpoints"), Qt::CaseInsensitive) == 0)
                continue;
            // The first candidate with objects becomes the renamed layer. The first other
            // candidate becomes the frozen one. For layers A (empty) then B (5 objects), A is
            // frozen and B is renamed.
            if (used == NoLayer && d->layerObjectCount(l) > 0)
                used = l;
            else if (other == NoLayer)
                other = l;
        }
        if (used != NoLayer) {
            e.renamed = d->layerName(used) + QStringLiteral("-RENAMED");
            e.renamedObjects = d->layerObjectCount(used);
            d->setLayerName(used, e.renamed);
        }
        if (other != NoLayer) {
            e.frozen = d->layerName(other);
            // The frozen state is flipped, so the change shows whatever it was before.
            e.frozenNow = !d->layerFrozen(other);
            d->setLayerFrozen(other, e.frozenNow);
            // The colour becomes 42, or 43 when it already is 42, so the new colour always differs
            // from the old one.
            e.color = d->layerColor(other) == 42 ? 43 : 42;
            d->setLayerColor(other, e.color);
        }
        // A new layer made current tests both adding a layer and changing the current layer.
        d->setCurrentLayer(d->addLayer(QStringLiteral("LAMORIA-NEW")));
        d->save(e.out);
        edits.push_back(e);
    }
    QStringList paths;
    for (const Edited &e : edits)
        paths << e.in << e.out;
    // Inputs and outputs are read in one call and interleaved, so index 2i is the original and
    // 2i+1 its saved edit.
    const std::vector<EzdxfView> views = ezdxfReadMany(paths);
    for (size_t i = 0; i < edits.size(); ++i) {
        const Edited &e = edits[i];
        SCOPED_TRACE(str(e.name));
        const EzdxfView &before = views[2 * i];
        const EzdxfView &after = views[2 * i + 1];
        ASSERT_TRUE(before.ran) << str(before.failure);
        ASSERT_TRUE(after.ran) << str(after.failure);
        // The layer edits must not change the entity count ezdxf sees.
        EXPECT_EQ(after.entities, before.entities);
        EXPECT_EQ(str(after.clayer), "LAMORIA-NEW");
        EXPECT_FALSE(after.layer(QStringLiteral("LAMORIA-NEW")).isEmpty());
        if (!e.renamed.isEmpty()) {
            EXPECT_FALSE(after.layer(e.renamed).isEmpty()) << str(e.renamed);
        }
        if (!e.frozen.isEmpty()) {
            const QJsonObject o = after.layer(e.frozen);
            ASSERT_FALSE(o.isEmpty()) << str(e.frozen);
            EXPECT_EQ(o[QStringLiteral("frozen")].toBool(), e.frozenNow);
            EXPECT_EQ(o[QStringLiteral("color")].toInt(), e.color);
        }
        // Our edits add no audit errors.
        if (!before.auditErrors) {
            EXPECT_FALSE(after.auditErrors) << str(after.auditMessages.join(QLatin1Char('\n')));
        }
    }
}
