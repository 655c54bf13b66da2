// frmGetAcadSelectionSet: collects the drawing objects an object command
// works on, into the selection set "cSet".  The user either picks objects
// on screen in the drawing host or lets the dialog gather every object of
// the ON-list layers in the current space; an object type and, optionally,
// the colour and linetype chosen on the layer attribute page narrow it.
#pragma once

#include "acad/acad.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace app {
class Program;
}

namespace tools {

class FrmGetAcadSelectionSet : public QDialog {
    Q_OBJECT
public:
    // The object types offered, index 0 meaning no type.
    static const QStringList &figureTypes();

    // Removes every selection set of the active drawing, adds "cSet" and
    // shows the dialog modally.  True when the user pressed OK and the
    // selection was made.  oSelectionSet receives "cSet" in every case (empty
    // after Cancel); the caller deletes it.  bFilter tells whether the
    // colour and linetype filter was ticked.  sMsg goes in front of the
    // instruction; bStrFix fixes the type to "Text".  Drawing errors while
    // the sets are prepared reach the caller; an error during the selection
    // itself is reported here ("OKButton_Click") and gives false.
    static bool pu_fun_bShow(app::Program &p, acad::SelectionSetPtr &oSelectionSet, bool &bFilter,
                             const QString &sMsg, bool bStrFix);

    FrmGetAcadSelectionSet(app::Program &p, QWidget *owner);

    // ---- handlers
    void OKButton_Click();
    void CancelButton_Click();
    void ChkFilter_Click();

    // ---- controls
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *CboFigType = nullptr;
    QCheckBox *ChkFilter = nullptr;
    QRadioButton *OptLayer = nullptr;
    QRadioButton *OptWindow = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    // Esc and the close box cancel.
    void reject() override;

private:
    void pr_subSelect();

    app::Program &m_p;
    acad::SelectionSetPtr mSelectionSet;
    bool mbFilter = false;
    bool mbResult = false;
};

// A name as a selection filter compares it literally: the characters that
// are wildcards in a filter value are escaped with "`".
QString literalFilterName(const QString &name);

} // namespace tools
