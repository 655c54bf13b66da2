// A program on the host's small test drawing (tests/host/host_test_drawing.h),
// which has objects on several layers, in model and paper space, one on a
// locked layer and one with a true colour.  The main window is at its full
// height so the lists and the tab pages can be used like a user does.
#pragma once

#include "harness/program/program_fixture.h"
#include "harness/widgets.h"
#include "../host/host_test_drawing.h"

#include "app/frm_main.h"
#include "app/program.h"
#include "host/open_drawing.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>

#include <functional>
#include <map>
#include <set>

namespace objectstest {

inline QString errorText(const QString &proc, long number, const QString &description)
{
    return platform::Platform::errorBoxText(proc, number, description);
}

// A set of handles.
inline std::set<QString> H(std::initializer_list<const char *> handles)
{
    std::set<QString> out;
    for (const char *h : handles)
        out.insert(QLatin1String(h));
    return out;
}

class ObjectsFixture : public harness::ProgramFixture {
protected:
    // The test drawing; LINE 101 (colour 5) also carries a true colour.
    static QByteArray fixtureBytes()
    {
        QByteArray bytes = hosttest::testDrawing();
        const QByteArray colour5 = " 62\r\n5\r\n100\r\nAcDbLine";
        EXPECT_TRUE(bytes.contains(colour5));
        bytes.replace(colour5, " 62\r\n5\r\n420\r\n16711680\r\n100\r\nAcDbLine");
        return bytes;
    }

    // Starts the host on the drawing (changed first by `prepare`) and the
    // program on it, then leaves only `onLayers` in the ON list.
    app::Program &start(const QStringList &onLayers,
                        const std::function<void(host::Drawing &)> &prepare = {})
    {
        const QString path = tempPath(QStringLiteral("drawings/objects.dxf"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(fixtureBytes());
        file.close();
        m_host = startHost({path});
        if (prepare)
            prepare(drawing());
        app::Program &p = startProgram();
        p.frmMain().setHeight(app::FrmMain::kFullHeight);
        setOnList(onLayers);
        return p;
    }

    // Leaves exactly these layers in the ON list, as a user moving them.
    void setOnList(const QStringList &names)
    {
        app::FrmMain &f = frmMain();
        harness::click(*f.CmdMoveOFF_ALL);
        for (const QString &name : names) {
            harness::clickItem(*f.LstOFF, name);
            harness::click(*f.CmdMoveON);
        }
        EXPECT_EQ(harness::itemTexts(*f.LstON).size(), names.size());
    }

    host::OpenDrawing &openDrawing() { return *m_host->activeDrawing(); }
    host::Drawing &drawing() { return openDrawing().drawing(); }
    app::FrmMain &f() { return frmMain(); }

    host::EntityId entity(const char *handle)
    {
        const host::EntityId e = drawing().findEntity(QLatin1String(handle));
        EXPECT_NE(e, host::NoEntity) << handle;
        return e;
    }
    QString layerOf(const char *handle) { return drawing().entityLayer(entity(handle)); }
    int colorOf(const char *handle) { return drawing().entityColor(entity(handle)); }
    QString linetypeOf(const char *handle) { return drawing().entityLinetype(entity(handle)); }

    // The handles of a selection set's objects.
    static std::set<QString> handlesOf(const acad::SelectionSetPtr &set)
    {
        std::set<QString> out;
        for (const acad::EntityPtr &e : acad::entitiesOf(*set))
            out.insert(e->Handle());
        return out;
    }

    QStringList selectionSetNames()
    {
        QStringList names;
        const acad::SelectionSetsPtr sets = program().gAcadDoc->SelectionSets();
        for (long i = 0; i < sets->Count(); ++i)
            names << sets->Item(i)->Name();
        return names;
    }

    // Answers the selection dialog: the options chosen by `setup`, then OK.
    void answerSelection(const std::function<void(QWidget &)> &setup = {})
    {
        ui().onForm(QStringLiteral("frmGetAcadSelectionSet"), [setup](QWidget &w) {
            if (setup)
                setup(w);
            harness::click(w, QStringLiteral("OKButton"));
        });
    }

    std::shared_ptr<host::Host> m_host;
};

// What ezdxf reads of the objects of a saved drawing, by handle.
struct EzdxfObject {
    QString layer;
    int color = -1;       // 256 ByLayer
    QString linetype;     // "BYLAYER" when absent
    bool trueColor = false;
    QString text;         // the string of a TEXT, empty for other objects
};

inline std::map<QString, EzdxfObject> ezdxfObjects(const QString &path, QString *failure)
{
    static const char *script = R"PY(
import sys, json, ezdxf
from ezdxf import recover
doc, auditor = recover.readfile(sys.argv[1])
out = {}
for layout in doc.layouts:
    for e in layout:
        out[e.dxf.handle] = [e.dxf.layer, e.dxf.get('color', 256), e.dxf.get('linetype', 'BYLAYER'),
                             e.dxf.hasattr('true_color'),
                             e.dxf.text if e.dxftype() == 'TEXT' else '']
print(json.dumps({'errors': auditor.has_errors, 'objects': out}))
)PY";
    std::map<QString, EzdxfObject> objects;
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    if (!p.waitForFinished(300000) || p.exitCode() != 0) {
        *failure = QString::fromUtf8(p.readAllStandardError());
        return objects;
    }
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    if (o[QStringLiteral("errors")].toBool())
        *failure = QStringLiteral("audit errors");
    const QJsonObject all = o[QStringLiteral("objects")].toObject();
    for (auto it = all.begin(); it != all.end(); ++it) {
        const QJsonArray a = it.value().toArray();
        objects[it.key()] = {a[0].toString(), a[1].toInt(), a[2].toString(), a[3].toBool(),
                             a[4].toString()};
    }
    return objects;
}

} // namespace objectstest
