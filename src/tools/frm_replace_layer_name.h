// frmReplaceLayerName: find and replace in the names of the ON-list layers
// (layer mode) or in the strings of text objects (text mode).  The after
// list is recomputed on every edit, so the user sees the result before
// running it.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace app {
class Program;
}

namespace tools {

// The after list of layer mode: each resulting name once (ignoring letter
// case), where it first occurs in the order of the before list, so that
// results stand beside their names.
class UniqueAfterList {
public:
    UniqueAfterList();
    ~UniqueAfterList();
    // The entries of the before list.
    void setBase(const QStringList &before);
    // The distinct results in list order; rowOf[i] is the row of result i.
    QStringList build(const QStringList &results, std::vector<int> &rowOf) const;

private:
    QStringList m_before;
    QStringList m_folded; // case-folded before entries
};

class FrmReplaceLayerName : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 7980;  // twips
    static constexpr int kHeight = 5880; // client height, twips

    FrmReplaceLayerName(app::Program &p, QWidget *owner);
    ~FrmReplaceLayerName() override;

    // Layer mode: the four class combos of the main window prefill the find
    // text.  True once the replacement was started.
    bool pu_fun_bShow(const std::array<QComboBox *, 4> &oCbo);
    // Text mode: the strings of text objects and their handles (same
    // indices).  True once the replacement was started.
    bool pu_fun_bShow_String(const QStringList &sString, const QStringList &sIndex);

    // False when the replacement that was started stopped at an error (the
    // error box has been shown); what was done before it stays done.
    bool completed() const { return m_completed; }

    // ---- handlers
    void OKButton_Click();
    void CancelButton_Click();
    void TxtFindStr_Change();
    void TxtReplace_Change();
    void ChkRegExp_Click();
    void CboItem_Change(int index);
    void CboItem_Click(int index);
    void LstLayerBefore_Click();
    void LstLayerAfter_Click();

    // The mode: "0" layer names, "1" text strings.
    QString Tag;

    // ---- controls
    QLabel *LblItem = nullptr;
    std::array<QComboBox *, 4> CboItem{};
    QLabel *LblDelimiter1 = nullptr;
    QLabel *LblDelimiter2 = nullptr;
    QLabel *LblDelimiter3 = nullptr;
    QLabel *LblFindStr = nullptr;
    QLineEdit *TxtFindStr = nullptr;
    QLabel *LblReplace = nullptr;
    QLineEdit *TxtReplace = nullptr;
    QCheckBox *ChkRegExp = nullptr;
    QLabel *LblLayerBefore = nullptr;
    QListWidget *LstLayerBefore = nullptr;
    QLabel *LblLayerAfter = nullptr;
    QListWidget *LstLayerAfter = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

    // The results of the current find and replacement texts, one per entry
    // of LstLayerBefore.
    void pr_subGetReplacedNames(const QString &sFind, const QString &sReplace, QStringList &vResult);
    void pr_subUpdateAfterList();
    void pr_subSetFindString();
    // Index of the LstLayerAfter entry showing each before entry's result.
    const std::vector<int> &afterIndex() const { return mvAfterIndex; }

protected:
    void reject() override;

private:
    bool isLayerMode() const { return Tag == QStringLiteral("0"); }
    void pr_subSetBeforeLayers();
    void pr_subSetBeforeStrings();
    // Returns false when an error stopped the work (after its box).
    bool pr_subReplaceLayerExcute();
    bool pr_subReplaceStringExcute();
    // Selects in `to` the counterparts of the entries selected in `from`.
    void mirrorSelection(QListWidget *from, QListWidget *to, bool fromBefore);
    void place(QWidget *w, int left, int top, int width, int height) const;

    app::Program &m_p;
    QStringList m_before;          // the entries of LstLayerBefore
    QStringList mvString;          // text mode: the strings
    QStringList mvIndex;           // text mode: the handles
    bool mbResult = false;
    bool m_completed = true;
    std::vector<int> mvAfterIndex;
    bool mbSync = false;
    bool m_comboTextChanged = false;
    UniqueAfterList mUniqueAfter;
};

} // namespace tools
