// frmGetLayer: the destination layer of the object move.  The combo offers
// the layers of the snapshot in table order; the user picks one or types a
// name, which is handed on as it stands.
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

namespace app {
class Program;
}

namespace tools {

class FrmGetLayer : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog modally; true when OK was pressed, sLayerName then
    // holds the combo's text exactly as shown or typed.
    static bool pu_fun_bShow(app::Program &p, QString &sLayerName);

    FrmGetLayer(app::Program &p, QWidget *owner);

    void OKButton_Click();
    void CancelButton_Click();

    QLabel *Label1 = nullptr;
    QComboBox *CboLayer = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    // Esc and the close box cancel.
    void reject() override;

private:

    app::Program &m_p;
    QString msLayerName;
    bool mbResult = false;
};

} // namespace tools
