/*
 * A modal dialog with two modes: renaming the layers of the main window's ON list (Tag "0"), or
 * replacing the strings of text objects given by handle (Tag "1"). The before list holds the
 * original entries. Every change to the find text, the replacement, the regular expression box or
 * the class combos recomputes one result per entry and brings the after list up to date. In layer
 * mode, results that differ only in letter case share one after row; mvAfterIndex maps each before
 * row to its after row, and selections mirror between the lists through it, with mbSync preventing
 * ping-pong. Executing recomputes the results from the current texts and applies them inside one
 * undo mark, with a splash note up.
 */
#include "tools/frm_replace_layer_name.h"

#include "app/frm_main.h"
#include "app/program.h"
#include "lists/classes.h"
#include "lists/list_box_ops.h"
#include "lists/undo_steps.h"
#include "platform/regexp.h"
#include "tools/layer_rename.h"
#include "util/reg_exp.h"
#include "util/splash.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QItemSelection>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tools {

namespace {

const QString kBeforeLayers = QStringLiteral("置換前の画層リスト（ONﾘｽﾄ）");
const QString kAfterLayers = QStringLiteral("置換後の画層リスト");
const QString kBeforeStrings = QStringLiteral("置換前の文字列リスト");
const QString kAfterStrings = QStringLiteral("置換後の文字列リスト");

// For example, a caption with 12 gives "caption[12]".
QString counted(const QString &caption, int count)
{
    return caption + QLatin1Char('[') + QString::number(count) + QLatin1Char(']');
}

template <typename W>
W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QListWidget *list(QWidget *parent, const char *name)
{
    auto *l = named(new QListWidget(parent), name);
    // Extended selection allows Shift ranges and Ctrl toggles, so several entries can be selected
    // and mirrored at once.
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    l->setUniformItemSizes(true);
    return l;
}

// The top visible row of a list.
int topIndex(const QListWidget *l)
{
    // A point just inside the viewport's top-left corner; an empty list gives 0.
    const QModelIndex top = l->indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

// Selects exactly these rows (ascending) in one change of the selection.
void selectRows(QListWidget *l, const std::vector<int> &rows)
{
    QItemSelection selection;
    const QAbstractItemModel *model = l->model();
    // Consecutive rows are grouped into ranges: rows [2, 3, 4, 7] become the ranges 2–4 and 7–7.
    // An empty vector clears the selection.
    size_t i = 0;
    while (i < rows.size()) {
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        selection.select(model->index(rows[i], 0), model->index(rows[j], 0));
        i = j + 1;
    }
    l->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// Brings the list to these texts, row by row: only rows whose text differs
// change, rows beyond the new end go in one removal, new ones in one
// addition.  Selections of rows that stay are kept.
void syncTexts(QListWidget *l, const QStringList &texts)
{
    // Painting is paused during the edits and then restored to whatever state it had before.
    const bool updates = l->updatesEnabled();
    l->setUpdatesEnabled(false);
    const int n = static_cast<int>(texts.size());
    const int common = std::min(n, l->count());
    for (int i = 0; i < common; ++i) {
        QListWidgetItem *item = l->item(i);
        if (item->text() != texts.at(i))
            item->setText(texts.at(i));
    }
    // For example, with 5 rows and 3 texts, rows 3 and 4 are removed; with 7 texts, texts 5 and 6
    // are appended.
    if (l->count() > n)
        l->model()->removeRows(n, l->count() - n);
    else if (l->count() < n)
        l->addItems(texts.mid(common));
    l->setUpdatesEnabled(updates);
}

} // namespace

UniqueAfterList::UniqueAfterList() = default;
UniqueAfterList::~UniqueAfterList() = default;

// The case-folded copies are computed once per base, so build can reuse them for every entry the
// replacement left unchanged.
void UniqueAfterList::setBase(const QStringList &before)
{
    m_before = before;
    m_folded.clear();
    m_folded.reserve(before.size());
    for (const QString &b : before)
        m_folded.append(b.toCaseFolded());
}

// Results equal when case-folded collapse onto the row of their first occurrence, keeping that
// occurrence's spelling. For example, ["A", "a", "B"] gives ["A", "B"] with rowOf [0, 0, 1]. An
// empty input gives an empty list and an empty rowOf.
QStringList UniqueAfterList::build(const QStringList &results, std::vector<int> &rowOf) const
{
    const qsizetype n = results.size();
    QHash<QString, int> rowOfName;
    rowOfName.reserve(n);
    QStringList out;
    out.reserve(n);
    rowOf.assign(size_t(n), -1);
    for (qsizetype i = 0; i < n; ++i) {
        const QString &r = results.at(i);
        // A result identical to the base entry at the same index reuses that entry's precomputed
        // fold.
        const QString key = i < m_before.size() && r == m_before.at(i) ? m_folded.at(i) : r.toCaseFolded();
        const auto it = rowOfName.constFind(key);
        if (it != rowOfName.constEnd()) {
            rowOf[size_t(i)] = *it;
            continue;
        }
        const int row = static_cast<int>(out.size());
        rowOfName.insert(key, row);
        out.append(r);
        rowOf[size_t(i)] = row;
    }
    return out;
}

FrmReplaceLayerName::FrmReplaceLayerName(app::Program &p, QWidget *owner)
    : QDialog(owner), m_p(p)
{
    setObjectName(QStringLiteral("frmReplaceLayerName"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    LblItem = named(new QLabel(QStringLiteral("分類指定"), this), "LblItem");
    place(LblItem, 120, 165, 900, 255);
    // Pointers to the three label members, so the loop below can store each new label in its
    // member.
    QLabel **delimiters[3] = {&LblDelimiter1, &LblDelimiter2, &LblDelimiter3};
    for (int i = 0; i < 4; ++i) {
        auto *c = new QComboBox(this);
        c->setObjectName(QStringLiteral("CboItem(%1)").arg(i));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        // Combo i sits at 1020 + 1740·i twips and is 1500 wide. The delimiter after it starts
        // where it ends (2520 + 1740·i), 240 wide, leaving no gap before the next combo.
        place(c, 1020 + 1740 * i, 120, 1500, 315);
        CboItem[size_t(i)] = c;
        if (i < 3) {
            auto *d = new QLabel(QStringLiteral("-"), this);
            d->setObjectName(QStringLiteral("LblDelimiter%1").arg(i + 1));
            d->setAlignment(Qt::AlignCenter);
            place(d, 2520 + 1740 * i, 165, 240, 255);
            *delimiters[i] = d;
        }
    }

    LblFindStr = named(new QLabel(QStringLiteral("検索する文字列"), this), "LblFindStr");
    place(LblFindStr, 120, 645, 1500, 255);
    TxtFindStr = named(new QLineEdit(this), "TxtFindStr");
    place(TxtFindStr, 1620, 600, 4140, 315);
    ChkRegExp = named(new QCheckBox(QStringLiteral("正規表現"), this), "ChkRegExp");
    place(ChkRegExp, 5940, 600, 1500, 315);
    LblReplace = named(new QLabel(QStringLiteral("置換後の文字列"), this), "LblReplace");
    place(LblReplace, 120, 1065, 1500, 255);
    TxtReplace = named(new QLineEdit(this), "TxtReplace");
    place(TxtReplace, 1620, 1020, 4140, 315);

    LblLayerBefore = named(new QLabel(kBeforeLayers, this), "LblLayerBefore");
    place(LblLayerBefore, 120, 1500, 3780, 255);
    LstLayerBefore = list(this, "LstLayerBefore");
    place(LstLayerBefore, 120, 1770, 3780, 3360);
    LblLayerAfter = named(new QLabel(kAfterLayers, this), "LblLayerAfter");
    place(LblLayerAfter, 4080, 1500, 3780, 255);
    LstLayerAfter = list(this, "LstLayerAfter");
    place(LstLayerAfter, 4080, 1770, 3780, 3360);

    OKButton = named(new QPushButton(QStringLiteral("実行"), this), "OKButton");
    OKButton->setAutoDefault(false);
    place(OKButton, 5280, 5310, 1200, 390);
    CancelButton = named(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this), "CancelButton");
    CancelButton->setAutoDefault(false);
    place(CancelButton, 6660, 5310, 1200, 390);

    const double tx = m_p.twipsPerPixelX();
    const double ty = m_p.twipsPerPixelY();
    // The design size is converted as it is, with no title bar or border subtracted.
    setFixedSize(static_cast<int>(std::lround(kWidth / tx)), static_cast<int>(std::lround(kHeight / ty)));

    connect(OKButton, &QPushButton::clicked, this, &FrmReplaceLayerName::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &FrmReplaceLayerName::CancelButton_Click);
    connect(TxtFindStr, &QLineEdit::textChanged, this, &FrmReplaceLayerName::TxtFindStr_Change);
    connect(TxtReplace, &QLineEdit::textChanged, this, &FrmReplaceLayerName::TxtReplace_Change);
    connect(ChkRegExp, &QCheckBox::clicked, this, &FrmReplaceLayerName::ChkRegExp_Click);
    for (int i = 0; i < 4; ++i) {
        QComboBox *c = CboItem[size_t(i)];
        // The index is captured so the handlers know which combo fired. The text change sets
        // m_comboTextChanged before activated reaches CboItem_Click.
        connect(c, &QComboBox::currentTextChanged, this, [this, i] { CboItem_Change(i); });
        connect(c, &QComboBox::activated, this, [this, i] { CboItem_Click(i); });
    }
    // A click on an entry already selected changes no selection, and the
    // keyboard changes it without a click: both mirror.
    connect(LstLayerBefore, &QListWidget::itemSelectionChanged, this,
            &FrmReplaceLayerName::LstLayerBefore_Click);
    // Both signals can fire for one click; the second only mirrors the same selection again.
    connect(LstLayerBefore, &QListWidget::itemClicked, this, &FrmReplaceLayerName::LstLayerBefore_Click);
    connect(LstLayerAfter, &QListWidget::itemSelectionChanged, this,
            &FrmReplaceLayerName::LstLayerAfter_Click);
    connect(LstLayerAfter, &QListWidget::itemClicked, this, &FrmReplaceLayerName::LstLayerAfter_Click);
}

FrmReplaceLayerName::~FrmReplaceLayerName() = default;

void FrmReplaceLayerName::place(QWidget *w, int left, int top, int width, int height) const
{
    const double tx = m_p.twipsPerPixelX();
    const double ty = m_p.twipsPerPixelY();
    // Each coordinate is rounded on its own, so adjacent controls may differ from the design by a
    // pixel.
    w->setGeometry(static_cast<int>(std::lround(left / tx)), static_cast<int>(std::lround(top / ty)),
                   static_cast<int>(std::lround(width / tx)), static_cast<int>(std::lround(height / ty)));
}

// ---- opening --------------------------------------------------------------

bool FrmReplaceLayerName::pu_fun_bShow(const std::array<QComboBox *, 4> &oCbo)
{
    mbResult = false;
    m_completed = true;
    // Tag is "0" here and "1" in pu_fun_bShow_String; it is set before any list is filled.
    Tag = QStringLiteral("0");
    pr_subSetBeforeLayers();
    pr_subSetFindString();
    // From here on, selection changes in either list mirror into the other.
    mbSync = true;
    for (size_t k = 0; k < 4; ++k) {
        QComboBox *from = oCbo[k];
        QComboBox *to = CboItem[k];
        // A missing source combo keeps its entries and current text unchanged, which also affects
        // the class pattern.
        if (!from)
            continue;
        {
            // The entries go in quietly; the text assignment then prefills
            // the find text (also when it leaves the text as it was).
            const QSignalBlocker block(to);
            QStringList entries;
            entries.reserve(from->count());
            for (int i = 0; i < from->count(); ++i)
                entries.append(from->itemText(i));
            to->addItems(entries);
            to->setCurrentText(from->currentText());
        }
        // Runs once per copied combo, after its entries and text are in place.
        pr_subSetFindString();
    }
    setWindowTitle(QStringLiteral("画層名の置換"));
    m_p.ShowModal(*this);
    return mbResult;
}

bool FrmReplaceLayerName::pu_fun_bShow_String(const QStringList &sString, const QStringList &sIndex)
{
    // mvIndex holds the object handles in the same order as the strings; the execution step looks
    // each object up by handle.
    mvString = sString;
    mvIndex = sIndex;
    mbResult = false;
    m_completed = true;
    Tag = QStringLiteral("1");
    pr_subSetBeforeStrings();
    // Only the after list is built: the find text stays empty until the user types, and there is
    // no UniqueAfterList base in this mode.
    pr_subUpdateAfterList();
    mbSync = true;
    for (QComboBox *c : CboItem)
        c->setVisible(false);
    LblItem->setVisible(false);
    LblDelimiter1->setVisible(false);
    LblDelimiter2->setVisible(false);
    LblDelimiter3->setVisible(false);
    setWindowTitle(QStringLiteral("テキストオブジェクトの文字列を置換"));
    m_p.ShowModal(*this);
    return mbResult;
}

void FrmReplaceLayerName::pr_subSetBeforeLayers()
{
    // The layer entries come from the main window's ON list, and the same list is the base for
    // collapsing the results.
    m_before = lists::listTexts(m_p.frmMain().LstON);
    lists::setListTexts(LstLayerBefore, m_before);
    mUniqueAfter.setBase(m_before);
}

void FrmReplaceLayerName::pr_subSetBeforeStrings()
{
    m_before = mvString;
    lists::setListTexts(LstLayerBefore, m_before);
}

// ---- computing the results --------------------------------------------------

void FrmReplaceLayerName::pr_subGetReplacedNames(const QString &sFind, const QString &sReplace,
                                                 QStringList &vResult)
{
    // One result per before entry, in the same order, so index i matches m_before[i], mvIndex[i]
    // and mvAfterIndex[i].
    vResult.clear();
    vResult.reserve(m_before.size());
    const bool regExp = ChkRegExp->isChecked();
    QStringList matches;
    // A pattern that compiles is run through one object for all entries;
    // the pattern function (and its box) is called for an entry only when
    // the pattern fails there, as it would have failed in the function.
    platform::RegExp re;
    bool reUsable = false;
    if (regExp) {
        try {
            // The pattern is compiled and tried on an empty string; any exception sends every
            // entry through util::pu_fun_bRegExp instead.
            re.setPattern(sFind);
            re.Test(QString());
            reUsable = true;
        } catch (const std::exception &) {
            reUsable = false;
        }
    }
    const auto firstMatch = [&](const QString &entry, QString &found) {
        // An empty entry never matches; otherwise the value of the first match is used.
        if (entry.isEmpty())
            return false;
        if (reUsable) {
            try {
                const platform::MatchCollection m = re.Execute(entry);
                if (m.Count() == 0)
                    return false;
                found = m.Item(0).Value;
                return true;
            } catch (const std::exception &) {
                // a runaway match: the function reports it
            }
        }
        if (!util::pu_fun_bRegExp(m_p.platform(), entry, sFind, matches, false) || matches.isEmpty())
            return false;
        found = matches.front();
        return true;
    };
    const bool layers = isLayerMode();
    for (const QString &entry : m_before) {
        QString result = entry;
        if (layers && entry == QStringLiteral("0")) {
            // Layer "0" keeps its name; the preview says so.
        } else if (regExp) {
            // The pattern only finds the text; that text is then replaced
            // literally wherever it occurs.
            QString found;
            // For example, with the pattern "0\d" and "X" as replacement, "A-01-B" becomes
            // "A-X-B", and "01-01" becomes "X-X", since every occurrence of the found "01" is
            // replaced. An empty match changes nothing.
            if (firstMatch(entry, found) && !found.isEmpty())
                result.replace(found, sReplace, Qt::CaseSensitive);
        } else if (!sFind.isEmpty()) {
            // Case-sensitive and all occurrences; an empty find text leaves the entry as it is.
            result.replace(sFind, sReplace, Qt::CaseSensitive);
        }
        // A replacement that would empty the entry keeps it unchanged: "AB" with find "AB" and an
        // empty replacement stays "AB".
        vResult.append(result.isEmpty() ? entry : result);
    }
}

void FrmReplaceLayerName::pr_subUpdateAfterList()
{
    QStringList results;
    pr_subGetReplacedNames(TxtFindStr->text(), TxtReplace->text(), results);

    // Rebuilding the after list is no selection by the user.
    const bool sync = mbSync;
    // Turned off so the selection signals from syncTexts do not mirror back, then restored to its
    // earlier value rather than forced on, because the rebuild may run while mbSync is still off.
    mbSync = false;
    mvAfterIndex.assign(static_cast<size_t>(results.size()), -1);
    if (isLayerMode()) {
        syncTexts(LstLayerAfter, mUniqueAfter.build(results, mvAfterIndex));
        LblLayerBefore->setText(counted(kBeforeLayers, LstLayerBefore->count()));
        LblLayerAfter->setText(counted(kAfterLayers, LstLayerAfter->count()));
    } else {
        syncTexts(LstLayerAfter, results);
        for (size_t i = 0; i < mvAfterIndex.size(); ++i)
            mvAfterIndex[i] = static_cast<int>(i);
        LblLayerBefore->setText(counted(kBeforeStrings, LstLayerBefore->count()));
        LblLayerAfter->setText(counted(kAfterStrings, LstLayerAfter->count()));
    }
    // The entries still selected show their new results.
    mirrorSelection(LstLayerBefore, LstLayerAfter, true);
    mbSync = sync;
}

void FrmReplaceLayerName::pr_subSetFindString()
{
    if (!isLayerMode())
        return;
    QString cls[4];
    for (int i = 0; i < 4; ++i)
        cls[i] = CboItem[size_t(i)]->currentText();
    // n is the position of the first combo showing the "not specified" text, or 4 when there is
    // none.
    int n = 4;
    for (int i = 0; i < 4; ++i) {
        if (cls[i] == lists::classNotSpecifiedText()) {
            n = i;
            break;
        }
    }
    QString find;
    if (ChkRegExp->isChecked()) {
        find = lists::pu_fun_sClassPattern(m_p, lists::toNameArray({cls[0], cls[1], cls[2], cls[3]}), n,
                                           false);
    } else {
        const auto part = [](const QString &c) {
            return c == lists::classAllText() ? QStringLiteral("*") : c;
        };
        // With "-" as the delimiter, the combos "A", the "all" entry and "not specified" give
        // "A-*".
        find = part(cls[0]);
        for (int i = 1; i < n; ++i)
            find += m_p.gDelimiter + part(cls[i]);
    }
    {
        // One refresh below, not one more for the text change.
        const QSignalBlocker block(TxtFindStr);
        // Signals are blocked, so TxtFindStr_Change does not run; the after list is refreshed
        // once, below.
        TxtFindStr->setText(find);
    }
    pr_subUpdateAfterList();
}

// ---- handlers ---------------------------------------------------------------

void FrmReplaceLayerName::TxtFindStr_Change()
{
    pr_subUpdateAfterList();
}

void FrmReplaceLayerName::TxtReplace_Change()
{
    // In layer mode a replacement with characters not allowed in layer names is cleared, and that
    // text change comes back through this handler.
    if (isLayerMode() && !pu_fun_bCheckLayerNameChars(m_p, TxtReplace->text())) {
        TxtReplace->setText(QString()); // refreshes again
        return;
    }
    pr_subUpdateAfterList();
}

void FrmReplaceLayerName::ChkRegExp_Click()
{
    // In layer mode the find text itself changes between plain text and pattern, which refreshes
    // the preview.
    if (isLayerMode())
        pr_subSetFindString();
    else
        pr_subUpdateAfterList(); // the preview follows the way of matching
}

void FrmReplaceLayerName::CboItem_Change(int)
{
    // Tells CboItem_Click that this choice has already rebuilt the find text.
    m_comboTextChanged = true;
    pr_subSetFindString();
}

void FrmReplaceLayerName::CboItem_Click(int)
{
    // Choosing another entry has already prefilled through the text change;
    // choosing the shown entry again prefills anew.
    if (!m_comboTextChanged)
        pr_subSetFindString();
    m_comboTextChanged = false;
}

void FrmReplaceLayerName::LstLayerBefore_Click()
{
    // The other list's handler sees mbSync off while this one selects its rows, so the mirroring
    // does not bounce back.
    if (!mbSync)
        return;
    mbSync = false;
    mirrorSelection(LstLayerBefore, LstLayerAfter, true);
    mbSync = true;
}

void FrmReplaceLayerName::LstLayerAfter_Click()
{
    if (!mbSync)
        return;
    mbSync = false;
    mirrorSelection(LstLayerAfter, LstLayerBefore, false);
    mbSync = true;
}

void FrmReplaceLayerName::mirrorSelection(QListWidget *from, QListWidget *to, bool fromBefore)
{
    // From before, each selected entry marks its after row, and several may share one row: with
    // mvAfterIndex [0, 0, 1] and before row 1 selected, after row 0 is selected. From after, a
    // selected after row 0 selects before rows 0 and 1. The target is then scrolled to the
    // source's top row, limited to its last row.
    const std::vector<char> selected = lists::selectionMask(from);
    std::vector<int> rows;
    if (fromBefore) {
        std::vector<char> mark(static_cast<size_t>(to->count()), 0);
        for (size_t i = 0; i < selected.size() && i < mvAfterIndex.size(); ++i) {
            const int r = mvAfterIndex[i];
            if (selected[i] && r >= 0 && r < to->count())
                mark[size_t(r)] = 1;
        }
        for (size_t r = 0; r < mark.size(); ++r)
            if (mark[r])
                rows.push_back(static_cast<int>(r));
    } else {
        for (size_t i = 0; i < mvAfterIndex.size() && i < size_t(to->count()); ++i) {
            const int r = mvAfterIndex[i];
            if (r >= 0 && size_t(r) < selected.size() && selected[size_t(r)])
                rows.push_back(static_cast<int>(i));
        }
    }
    selectRows(to, rows);
    if (to->count() > 0)
        to->scrollToItem(to->item(std::min(topIndex(from), to->count() - 1)),
                         QAbstractItemView::PositionAtTop);
}

void FrmReplaceLayerName::OKButton_Click()
{
    // The execution functions hide the dialog themselves; m_completed records whether the work
    // finished without error.
    m_completed = isLayerMode() ? pr_subReplaceLayerExcute() : pr_subReplaceStringExcute();
}

void FrmReplaceLayerName::CancelButton_Click()
{
    // mbResult keeps its value: it is false unless the OK button has run.
    hide();
}

void FrmReplaceLayerName::reject()
{
    CancelButton_Click();
}

// ---- running the replacement --------------------------------------------------

bool FrmReplaceLayerName::pr_subReplaceLayerExcute()
{
    // Set before the work, so the caller sees true even when the renaming fails; m_completed
    // carries the outcome.
    mbResult = true;
    hide();
    try {
        QStringList results;
        // Recomputed from the current texts with the same function as the preview, so the names
        // applied are the ones shown.
        pr_subGetReplacedNames(TxtFindStr->text(), TxtReplace->text(), results);
        // The undo mark lives until the try block ends, so all the renames together form the one
        // named undo step.
        const acad::UndoMark mark(
            m_p.gAcadDoc, lists::pu_fun_sUndoStepName(m_p, m_p.frmMain().CmdTool_ReplaceLayerName, false));
        m_p.frmSplash().pu_subShow(QStringLiteral("画層名を置換中．．．"));
        for (qsizetype i = 0; i < m_before.size(); ++i) {
            const QString &sOld = m_before.at(i);
            const QString &sNew = results.at(i);
            // When two entries collapse onto one new name, each is passed to
            // pu_subRenameOrMergeLayer with that same name.
            if (sOld == QStringLiteral("0") || sNew == sOld)
                continue;
            pu_subRenameOrMergeLayer(m_p, sOld, sNew);
        }
        m_p.frmSplash().Unload();
        return true;
    } catch (const std::exception &e) {
        m_p.frmSplash().Unload();
        m_p.ErrorBox(QStringLiteral("pr_subReplaceLayerExcute"), e);
        return false;
    }
}

bool FrmReplaceLayerName::pr_subReplaceStringExcute()
{
    mbResult = true;
    hide();
    try {
        QStringList results;
        pr_subGetReplacedNames(TxtFindStr->text(), TxtReplace->text(), results);
        const acad::UndoMark mark(
            m_p.gAcadDoc, lists::pu_fun_sUndoStepName(m_p, m_p.frmMain().CmdTool_ReplaceString, false));
        m_p.frmSplash().pu_subShow(QStringLiteral("文字列を置換中．．．"));
        // Stops at the shorter of the handle and string lists.
        for (qsizetype i = 0; i < mvIndex.size() && i < m_before.size(); ++i) {
            acad::EntityPtr object;
            QString current;
            try {
                object = m_p.gAcadDoc->HandleToObject(mvIndex.at(i));
                current = object->TextString();
            } catch (const acad::AcadError &e) {
                // An object erased since the dialog was filled is left alone,
                // like one whose string was changed meanwhile.
                if (e.number() == acad::err::KeyNotFound || e.number() == acad::err::ObjectErased)
                    continue;
                // Any other error goes to the outer catch, which closes the splash and reports it;
                // strings already replaced stay replaced.
                throw;
            }
            // A string is written only when the object still holds the text it had when the dialog
            // was filled and the result differs from it.
            if (m_before.at(i) == current && results.at(i) != current)
                object->setTextString(results.at(i));
        }
        m_p.frmSplash().Unload();
        return true;
    } catch (const std::exception &e) {
        m_p.frmSplash().Unload();
        m_p.ErrorBox(QStringLiteral("pr_subReplaceStringExcute"), e);
        return false;
    }
}

} // namespace tools
