// A drawing with two layers whose names differ only in letter case,
// "A-WALL-NEW" and after it "a-wall-new" (a damaged file's table): the
// lists show both names, and whatever the strip does with a name (apply,
// rename, merge, prefix) and VPLAYER on the host's command line reach the
// layer of that very spelling, never the other.
#include "lists_fixture.h"
#include "../host/host_test_drawing.h"

#include "host/host.h"
#include "tools/frm_replace_layer_name.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include <functional>

using namespace platform;
using liststest::L;
using tools::FrmReplaceLayerName;

namespace {

class LayerTwins : public liststest::ListsFixture {
protected:
    // The host's test drawing with A-DOOR spelled "a-wall-new": the first
    // layer A-WALL-NEW (red) has the lines 100, 101, the text 104 and the
    // title 111; the second (green) the circle 102, the arc 103, the
    // polyline 105 and the insert 106.  The host says once that it read
    // both as they are.
    app::Program &startTwins()
    {
        QByteArray bytes = hosttest::testDrawing();
        bytes.replace("\r\nA-DOOR\r\n", "\r\na-wall-new\r\n");
        const QString path = tempPath(QStringLiteral("twins/plan.dxf"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(harness::writeBytes(path, bytes));
        ui().expectMsgBox()
            .textContains(QStringLiteral("plan.dxf is damaged and has been read as it is:"))
            .style(vbOKOnly + vbExclamation);
        m_host = startHost({path});
        app::Program &p = startProgram();
        p.frmMain().setHeight(app::FrmMain::kFullHeight);
        m_first = drawing().layerAt(2);
        m_second = drawing().layerAt(3);
        EXPECT_EQ(drawing().layerName(m_first), QStringLiteral("A-WALL-NEW"));
        EXPECT_EQ(drawing().layerName(m_second), QStringLiteral("a-wall-new"));
        return p;
    }

    QString layerOf(const char *handle)
    {
        return drawing().entityLayer(drawing().findEntity(QLatin1String(handle)));
    }
    QStringList layersOf(std::initializer_list<const char *> handles)
    {
        QStringList out;
        for (const char *h : handles)
            out << layerOf(h);
        return out;
    }

    // Only these names in the ON list.
    void setOnList(const QStringList &names)
    {
        harness::click(*f().CmdMoveOFF_ALL);
        for (const QString &name : names) {
            harness::clickItem(*f().LstOFF, name);
            harness::click(*f().CmdMoveON);
        }
        ASSERT_EQ(on(), names);
    }

    void replaceLayers(const QString &find, const QString &replacement)
    {
        ui().onForm(QStringLiteral("frmReplaceLayerName"), [&](QWidget &w) {
            auto &d = static_cast<FrmReplaceLayerName &>(w);
            d.TxtFindStr->clear();
            d.ChkRegExp->setChecked(true);
            d.TxtReplace->setText(replacement);
            d.TxtFindStr->setText(find);
            harness::click(*d.OKButton);
        });
        ui().expectMsgBox(QStringLiteral("画層名の置換処理が完了しました。"), vbOKOnly + vbInformation, vbOK);
        f().SSTab1->setCurrentIndex(1);
        harness::click(*f().CmdTool_ReplaceLayerName);
    }

    host::LayerId m_first = host::NoLayer;
    host::LayerId m_second = host::NoLayer;
};

TEST_F(LayerTwins, ListsShowBothNames)
{
    startTwins();
    const QStringList all = on() + off();
    EXPECT_EQ(all.count(QStringLiteral("a-wall-new")), 1);
    EXPECT_EQ(all.count(QStringLiteral("A-WALL-NEW")), 1);
}

// "図面に反映" in the ON/OFF mode: each name reaches the layer of its
// spelling, the one on the ON list stays on, the other goes off.
TEST_F(LayerTwins, ApplyReachesTheLayerOfThatSpelling)
{
    startTwins();
    chooseMode(0);
    setOnList(L({"0", "A-WALL-NEW"}));
    ASSERT_TRUE(off().contains(QStringLiteral("a-wall-new")));
    harness::click(*f().CmdListDWG);
    EXPECT_FALSE(drawing().layerOn(m_second));
    EXPECT_TRUE(drawing().layerOn(m_first));
    EXPECT_FALSE(drawing().layerOn(drawing().findLayer(QStringLiteral("EMPTY"))));
}

// Renaming the listed name renames that layer only; merging it into the
// other spelling moves its objects there and deletes it.
TEST_F(LayerTwins, RenameAndMergeReachTheLayerOfThatSpelling)
{
    startTwins();
    setOnList(L({"a-wall-new"}));
    replaceLayers(QStringLiteral("new$"), QStringLiteral("old"));
    EXPECT_EQ(drawing().layerName(m_second), QStringLiteral("a-wall-old"));
    EXPECT_EQ(drawing().layerName(m_first), QStringLiteral("A-WALL-NEW"));
    EXPECT_EQ(layersOf({"100", "101", "104", "111", "102", "103", "105", "106"}),
              L({"A-WALL-NEW", "A-WALL-NEW", "A-WALL-NEW", "A-WALL-NEW", "a-wall-old", "a-wall-old", "a-wall-old",
                 "a-wall-old"}));
    // Read again, the lists show both names now.
    EXPECT_TRUE((on() + off()).contains(QStringLiteral("a-wall-old")));
    EXPECT_TRUE((on() + off()).contains(QStringLiteral("A-WALL-NEW")));
}

TEST_F(LayerTwins, MergeIntoTheOtherSpelling)
{
    startTwins();
    setOnList(L({"a-wall-new"}));
    replaceLayers(QStringLiteral("^a-wall-new$"), QStringLiteral("A-WALL-NEW"));
    EXPECT_FALSE(drawing().layerExists(m_second));
    EXPECT_EQ(drawing().findLayer(QStringLiteral("a-wall-new")), m_first);
    EXPECT_EQ(layersOf({"100", "104", "102", "103", "105", "106"}),
              L({"A-WALL-NEW", "A-WALL-NEW", "A-WALL-NEW", "A-WALL-NEW", "A-WALL-NEW", "A-WALL-NEW"}));
    EXPECT_EQ(drawing().layerObjectCount(m_first), 8);
}

TEST_F(LayerTwins, PrefixReachesTheLayerOfThatSpelling)
{
    startTwins();
    setOnList(L({"a-wall-new"}));
    ui().expectInputBox().answer(QStringLiteral("X"));
    ui().expectMsgBox(QStringLiteral("画層名への接頭文字追加が完了しました。"), vbOKOnly + vbInformation, vbOK);
    f().SSTab1->setCurrentIndex(1);
    harness::click(*f().CmdTool_HeadAdd);
    EXPECT_EQ(drawing().layerName(m_second), QStringLiteral("Xa-wall-new"));
    EXPECT_EQ(drawing().layerName(m_first), QStringLiteral("A-WALL-NEW"));
    EXPECT_EQ(layersOf({"100", "102", "106"}), L({"A-WALL-NEW", "Xa-wall-new", "Xa-wall-new"}));
}

// VPLAYER typed on the host's command line, in the floating viewport of
// the layout: the name freezes the layer it spells.
TEST_F(LayerTwins, VplayerReachesTheLayerOfThatSpelling)
{
    startTwins();
    openDrawing().setActiveLayout(1);
    const host::EntityId vp = drawing().findEntity(QStringLiteral("110"));
    openDrawing().setActiveViewport(vp);
    m_host->commandLine().typeText(QStringLiteral("VPLAYER\rF\ra-wall-new\rC\r\r"));
    std::vector<host::LayerId> frozen;
    for (const host::ViewportInfo &v : drawing().viewports(1))
        if (v.entity == vp)
            frozen = v.frozenLayers;
    EXPECT_EQ(frozen, std::vector<host::LayerId>{m_second});
    m_host->commandLine().typeText(QStringLiteral("VPLAYER\rF\rA-WALL-NEW\rC\rT\ra-wall-new\rC\r\r"));
    for (const host::ViewportInfo &v : drawing().viewports(1))
        if (v.entity == vp)
            frozen = v.frozenLayers;
    EXPECT_EQ(frozen, std::vector<host::LayerId>{m_first});
}

} // namespace
