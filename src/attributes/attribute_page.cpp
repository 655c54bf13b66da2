/*
 * Fills the attribute page's three combos (colour, linetype, lineweight) and writes their choice
 * to layers of the drawing. pu_subLayerAttributeCbo_Init builds the entry lists, and the other
 * handlers rely on those lists by index: entries 0 to 2 are the fixed ones, a colour number sits
 * at its index minus two, and lineweight index 3 is "Default". pr_subChange_AttributeCbo reads one
 * layer into the combos, and CmdByLayer_Click toggles them. CmdChange_Click writes them to every
 * layer of LstON, and connect wires these handlers to the window's signals.
 */
#include "attributes/attribute_page.h"
#include "app/frm_main.h"
#include "app/program.h"
#include "lists/acad_checks.h"
#include "util/reg_exp.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>

namespace attributes {

// Index 0 is the "Default" entry (-3), and the other values are hundredths of a millimetre, so
// "0.25 mm" is 25. The combo lists these after the three fixed entries, so entry i of this table
// is combo index i + 3.
const LineweightEntry kLineweights[25] = {
    {"Default", -3}, {"0.00 mm", 0},   {"0.05 mm", 5},   {"0.09 mm", 9},   {"0.13 mm", 13},
    {"0.15 mm", 15}, {"0.18 mm", 18},  {"0.20 mm", 20},  {"0.25 mm", 25},  {"0.30 mm", 30},
    {"0.35 mm", 35}, {"0.40 mm", 40},  {"0.50 mm", 50},  {"0.53 mm", 53},  {"0.60 mm", 60},
    {"0.70 mm", 70}, {"0.80 mm", 80},  {"0.90 mm", 90},  {"1.00 mm", 100}, {"1.06 mm", 106},
    {"1.20 mm", 120}, {"1.40 mm", 140}, {"1.58 mm", 158}, {"2.00 mm", 200}, {"2.11 mm", 211},
};

namespace {

const QString kByLayer = QStringLiteral("ByLayer");
const QString kByBlock = QStringLiteral("ByBlock");
const QString kCaptionByLayer = QStringLiteral("ByLayer(&B)");
const QString kCaptionNotSpecified = QStringLiteral("指定しない(&B)");

// The named colours; "8" .. "255" follow as plain numbers.
const char16_t *const kNamedColors[7] = {
    u"赤(1:acRed)",       u"黄(2:acYellow)", u"緑(3:acGreen)", u"ｼｱﾝ(4:acCyan)",
    u"青(5:acBlue)",      u"ﾏｾﾞﾝﾀﾞ(6:acMagenta)", u"白(7:acWhite)",
};

// The millimetre figure of a lineweight entry ("0.25 mm" -> "0.25").
const QString kLineweightPattern = QStringLiteral("[0-2]\\.[0-9]{1,2}");

// Clearing first lets a reload replace the old entries. Index 0 is then the first given entry,
// which is (指定しない) for every list built in this file.
void fill(QComboBox *cbo, const QStringList &entries)
{
    cbo->clear();
    cbo->addItems(entries);
    cbo->setCurrentIndex(0);
}

QStringList fixedEntries() { return {kNotSpecified, kByLayer, kByBlock}; }

// Selects the entry with this text (ignoring letter case, as a list combo
// takes a text); an attribute no entry shows leaves the combo blank.
void selectText(QComboBox *cbo, const QString &text)
{
    cbo->setCurrentIndex(cbo->findText(text, Qt::MatchFixedString));
}

// Throws objectNotSet when no drawing is attached, so the handlers' catch blocks report it instead
// of going on with a null document.
acad::DocumentPtr document(app::Program &p)
{
    if (!p.gAcadDoc)
        throw lists::objectNotSet();
    return p.gAcadDoc;
}

} // namespace

// Other negative values give an empty text, which selectText then fails to find. Example: 106
// splits into 1 and 06, giving "1.06 mm".
QString lineweightText(int lineweight)
{
    if (lineweight == -3)
        return QStringLiteral("Default");
    if (lineweight < 0)
        return QString(); // ByLayer or ByBlock: no entry shows it
    return QString::asprintf("%d.%02d mm", lineweight / 100, lineweight % 100);
}

void pu_subLayerAttributeCbo_Init(app::Program &p)
{
    app::FrmMain &f = p.frmMain();
    // The plot-style pair is never used: hidden until the program ends.
    f.LblTab0[3]->setVisible(false);
    f.CboTab0[3]->setVisible(false);

    // Each combo gets only the (指定しない) entry, so index 1 is missing and CmdByLayer_Click's count
    // check skips it.
    if (!p.gAcadDoc) {
        for (int i = 0; i < 3; ++i)
            fill(f.CboTab0[i], {kNotSpecified});
        return;
    }

    // 3 fixed + 7 named + 248 numbered = 258 entries, so colour n (1 to 255) lands at index n + 2;
    // 1 is at 3 and 255 at 257.
    QStringList colors = fixedEntries();
    for (const char16_t *name : kNamedColors)
        colors << QString::fromUtf16(name);
    for (int c = 8; c <= 255; ++c)
        colors << QString::number(c);
    fill(f.CboTab0[0], colors);

    QStringList linetypes = fixedEntries();
    const acad::LinetypesPtr collection = p.gAcadDoc->Linetypes();
    if (!collection)
        throw lists::objectNotSet();
    // ByLayer and ByBlock linetypes are dropped whatever their letter case, since the fixed
    // entries already show them.
    for (const acad::LinetypePtr &lt : acad::linetypesOf(*collection)) {
        const QString name = lt->Name();
        const QString lower = name.toLower();
        if (lower != QLatin1String("bylayer") && lower != QLatin1String("byblock"))
            linetypes << name;
    }
    fill(f.CboTab0[1], linetypes);

    // 3 fixed + 25 table entries gives the 28 lineweight entries.
    QStringList lineweights = fixedEntries();
    for (const LineweightEntry &e : kLineweights)
        lineweights << QString::fromLatin1(e.text);
    fill(f.CboTab0[2], lineweights);
}

void pr_subChange_AttributeCbo(app::Program &p)
{
    app::FrmMain &f = p.frmMain();
    try {
        const int i = f.CboLayer->currentIndex();
        // Index 0 is the first layer-combo entry and -1 means nothing is chosen. Empty combos are
        // left as they are.
        if (i == 0 || i == -1) {
            for (int k = 0; k < 3; ++k)
                if (f.CboTab0[k]->count() > 0)
                    f.CboTab0[k]->setCurrentIndex(0);
            return;
        }
        const acad::LayerPtr layer =
            lists::layerNamed(lists::layersOf(document(p)), f.CboLayer->currentText());

        // The combo index is the colour plus two, so colour 0 shows ByBlock at index 2. A colour
        // below -2 or above 255 has no entry and raises error 380 instead of selecting out of
        // range.
        const int color = layer->Color();
        if (color + 2 < 0 || color + 2 >= f.CboTab0[0]->count())
            throw acad::AcadError(380, QStringLiteral("Invalid property value"));
        f.CboTab0[0]->setCurrentIndex(color + 2);

        selectText(f.CboTab0[1], layer->Linetype());

        // -3 goes straight to index 3. Other values go by text, so 25 selects "0.25 mm".
        const int lineweight = layer->Lineweight();
        if (lineweight == -3)
            f.CboTab0[2]->setCurrentIndex(3);
        else
            selectText(f.CboTab0[2], lineweightText(lineweight));
    } catch (const std::exception &e) {
        p.ErrorBox(QStringLiteral("pr_subChange_AttributeCbo"), e);
    }
}

void CmdByLayer_Click(app::Program &p)
{
    app::FrmMain &f = p.frmMain();
    // The caption holds the toggle state: while it shows ByLayer, a click selects index 1
    // (ByLayer) and switches the caption to the not-specified one.
    const bool toByLayer = f.CmdByLayer->text() == kCaptionByLayer;
    f.CmdByLayer->setText(toByLayer ? kCaptionNotSpecified : kCaptionByLayer);
    const int index = toByLayer ? 1 : 0;
    for (int k = 0; k < 3; ++k) {
        // Without a drawing the combos hold "(指定しない)" only.
        if (index < f.CboTab0[k]->count())
            f.CboTab0[k]->setCurrentIndex(index);
    }
}

void CmdChange_Click(app::Program &p)
{
    app::FrmMain &f = p.frmMain();
    try {
        // Any combo text containing "By" stops the command before the confirmation, so ByLayer and
        // ByBlock are never written.
        for (int k = 0; k < 3; ++k) {
            if (f.CboTab0[k]->currentText().contains(QLatin1String("By"))) {
                p.MsgBox(QStringLiteral("ByLayer,ByBlock以外を選択して実行してください"),
                         platform::vbExclamation);
                return;
            }
        }
        const int answer = p.MsgBox(
            QStringLiteral("ON側（左側）のリストボックスにある画層の属性を変更します。") +
                platform::vbCrLf + QStringLiteral("よろしいですか？"),
            platform::vbOKCancel + platform::vbQuestion);
        if (answer == platform::vbCancel)
            return;

        const int colorIndex = f.CboTab0[0]->currentIndex();
        const int linetypeIndex = f.CboTab0[1]->currentIndex();
        const int lineweightIndex = f.CboTab0[2]->currentIndex();
        // Colour index 3 gives 1. Indexes 0 to 2 give -2 to 0, but those are never written.
        const int color = colorIndex - 2;
        const QString linetype = f.CboTab0[1]->currentText();
        int lineweight = 0;
        // Index 3 is "Default" (-3). From index 4 on, the millimetre figure is taken from the text
        // and its point removed: "0.25" becomes "025" and then 25, and "1.06" becomes 106. If the
        // pattern finds nothing, the value stays 0.
        if (lineweightIndex == 3) {
            lineweight = -3;
        } else if (lineweightIndex > 3) {
            QStringList matches;
            if (util::pu_fun_bRegExp(p.platform(), f.CboTab0[2]->currentText(), kLineweightPattern,
                                     matches, false)
                && !matches.isEmpty())
                lineweight = QString(matches[0]).remove(QLatin1Char('.')).toInt();
        }

        // The undo mark lives to the end of the try block, so it spans the writes, the reload and
        // the regeneration.
        const acad::DocumentPtr doc = document(p);
        const acad::UndoMark mark(doc, QStringLiteral("画層属性の変更"));
        // Only attributes whose combo index is above 2 are written, so a combo left on (指定しない)
        // keeps each layer's own value. Layers are processed in LstON's row order.
        for (int row = 0; row < f.LstON->count(); ++row) {
            const QString name = f.LstON->item(row)->text();
            // Each write fetches the layer anew by its name.
            if (colorIndex > 2)
                lists::layerNamed(lists::layersOf(doc), name)->setColor(color);
            if (linetypeIndex > 2)
                lists::layerNamed(lists::layersOf(doc), name)->setLinetype(linetype);
            if (lineweightIndex > 2)
                lists::layerNamed(lists::layersOf(doc), name)->setLineweight(lineweight);
        }
        p.pu_subAcadGetLayersState();
        doc->Regen(1);
    } catch (const std::exception &e) {
        p.ErrorBox(QStringLiteral("CmdChange_Click"), e);
    }
}

void connect(app::Program &p)
{
    app::FrmMain &f = p.frmMain();
    // Each lambda captures the program by reference, so the program must outlive these
    // connections. Each connection ends when its context object is destroyed.
    QObject::connect(&p, &app::Program::layerChosen, &p, [&p] { pr_subChange_AttributeCbo(p); });
    QObject::connect(f.CmdByLayer, &QPushButton::clicked, f.CmdByLayer,
                     [&p] { CmdByLayer_Click(p); });
    QObject::connect(f.CmdChange, &QPushButton::clicked, f.CmdChange,
                     [&p] { CmdChange_Click(p); });
}

} // namespace attributes
