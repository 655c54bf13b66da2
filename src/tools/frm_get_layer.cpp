#include "tools/frm_get_layer.h"
#include "app/frm_main.h"
#include "app/program.h"
#include "tools/form_twips.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>


namespace tools {

namespace {

// Design size (twips).
constexpr int kWidth = 4770;
constexpr int kHeight = 1785;

} // namespace

FrmGetLayer::FrmGetLayer(app::Program &p, QWidget *owner) : QDialog(owner), m_p(p)
{
    setObjectName(QStringLiteral("frmGetLayer"));
    setWindowTitle(QStringLiteral("移動先の画層を指定してください"));

    Label1 = new QLabel(QStringLiteral("画層"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    placeTwips(m_p, Label1, 120, 180, 615, 255);
    CboLayer = new QComboBox(this);
    CboLayer->setObjectName(QStringLiteral("CboLayer"));
    CboLayer->setEditable(true);
    CboLayer->setInsertPolicy(QComboBox::NoInsert);
    CboLayer->setCompleter(nullptr); // the name is taken as typed
    CboLayer->setMaxVisibleItems(20);
    placeTwips(m_p, CboLayer, 735, 135, 3885, 315);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    placeTwips(m_p, OKButton, 2040, 780, 1200, 375);
    CancelButton = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    placeTwips(m_p, CancelButton, 3420, 780, 1200, 375);

    setFixedSize(clientSizeTwips(m_p, kWidth, kHeight));

    // Loading the form: the snapshot's layers in table order, the first
    // one chosen.
    QStringList names;
    names.reserve(m_p.gLayersState.UBound());
    for (const app::typLayerState &layer : m_p.gLayersState)
        names.append(layer.Name);
    CboLayer->addItems(names);
    CboLayer->setCurrentIndex(names.isEmpty() ? -1 : 0);

    connect(OKButton, &QPushButton::clicked, this, &FrmGetLayer::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &FrmGetLayer::CancelButton_Click);
}


bool FrmGetLayer::pu_fun_bShow(app::Program &p, QString &sLayerName)
{
    FrmGetLayer form(p, &p.frmMain());
    form.mbResult = false;
    p.ShowModal(form);
    if (form.mbResult)
        sLayerName = form.msLayerName;
    return form.mbResult;
}

void FrmGetLayer::OKButton_Click()
{
    // A typed name is taken when it names a layer of the list: as typed, or
    // in the letter case the layer has when only one layer matches that
    // way.  Anything else is refused here, before any object is moved.
    const QString typed = CboLayer->currentText();
    int found = CboLayer->findText(typed, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found < 0) {
        for (int i = 0; i < CboLayer->count(); ++i) {
            if (CboLayer->itemText(i).compare(typed, Qt::CaseInsensitive) != 0)
                continue;
            if (found >= 0) {
                found = -1; // more than one: the user must pick
                break;
            }
            found = i;
        }
    }
    if (found < 0) {
        m_p.MsgBox(typed.isEmpty() ? QStringLiteral("移動先の画層を選んでください。")
                                   : QStringLiteral("画層「") + typed
                                         + QStringLiteral("」は図面にありません。\r\n一覧から選んでください。"),
                   platform::vbOKOnly + platform::vbExclamation);
        CboLayer->setFocus();
        return;
    }
    msLayerName = CboLayer->itemText(found);
    mbResult = true;
    hide();
}

void FrmGetLayer::CancelButton_Click()
{
    mbResult = false;
    hide();
}

void FrmGetLayer::reject() { CancelButton_Click(); }

} // namespace tools
