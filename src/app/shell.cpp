// The shell: the program's start-up, the reload of the active drawing and
// the exit, and the wiring of every subsystem's handlers.  This is the one
// file that knows all subsystems; it calls their steps in the program's
// orders.  Everything else sits below it (the program instance and the main
// window) or beside each other (lists, attributes, tools, scripts).
#include "app/frm_main.h"
#include "app/program.h"
#include "app/suppressed.h"
#include "attributes/attribute_page.h"
#include "lists/classes.h"
#include "lists/layer_combo.h"
#include "lists/list_fill.h"
#include "lists/lists.h"
#include "lists/sorted.h"
#include "scripts/scripts.h"
#include "tools/layer_images.h"
#include "tools/tools_connect.h"
#include "util/splash.h"

#include <QTabWidget>

namespace app {

// ---- wiring -------------------------------------------------------------------

void Program::connectSubsystems()
{
    if (m_connected)
        return;
    m_connected = true;
    lists::connect(*this);
    attributes::connect(*this);
    tools::connect(*this);
    scripts::connect(*this);
}

// ---- program entry --------------------------------------------------------------

void Program::Main()
{
    // The load sorts the layer names: what the sort needs is made meanwhile.
    lists::prepareSorting();
    connectSubsystems();
    m_loading = true;
    m_frmMain->Form_Load();
    m_loading = false;
    if (m_ended)
        return;
    if (gAcadApp) {
        m_frmMain->show();
        if (m_ended)
            return;
    }
    m_frmMain->Form_Activate();
    // Drawings a later start handed over while this one was starting.
    if (!m_handedOver.empty())
        pr_subTakeHandedOver();
}

void FrmMain::Form_Load()
{
    try {
        m_loaded = true;
        // A second copy only brings the first forward.
        if (m_p.pu_fun_bCheckDoubleRun()) {
            m_p.End();
            return;
        }
        mIniPath = QStringLiteral("LAMOR.ini");
        m_p.pu_fun_iCheckIniFile(mIniPath);
        pr_subRestoreFormView();
        m_p.pu_subLoadOptions(mIniPath);
        scripts::pr_subLoadScriptButtons(m_p, mIniPath);
        lists::pr_subInitUniqueControls(m_p);

        bool bAbort = false;
        m_p.pu_subAcadConnect(bAbort);
        if (bAbort) {
            m_p.gAcadApp.reset();
            return;
        }
        if (m_p.gDocNotFound) {
            // No drawing open: the not-found box was shown; the program ends.
            m_p.End();
            return;
        }
        pr_subSetHook();
        m_p.gScriptRunning = false;
        setCaption(m_p.gAcadDoc->Path() + QStringLiteral(" － ") + m_p.gAcadDoc->Name());
        Chk4Class_Click();
        m_p.gResizeSnap = true;
        Form_Resize();

        m_p.SetForegroundWindow(m_p.gAcadHwnd);
        m_p.DoEvents();
        if (m_p.hasEnded())
            return;
        m_p.SetForegroundWindow(m_p.mainHwnd());

        setHeight(kSmallHeight);
        m_p.gNormalHeight = Height();
    } catch (const std::exception &e) {
        m_p.ErrorBox(QStringLiteral("Form_Load"), e);
        m_p.End();
    }
}

void FrmMain::Form_Activate()
{
    try {
        if (!m_p.gAcadApp) {
            m_p.End();
            return;
        }
    } catch (const std::exception &e) {
        m_p.ErrorBox(QStringLiteral("Form_Activate"), e);
    }
}

// ---- reload ---------------------------------------------------------------------

void Program::pu_subReloadDrawing()
{
    pu_subGetActiveDocument();
    if (gDocNotFound)
        return; // no drawing any more: the program ends
    m_splash->pu_subShow(util::splash::kReadingLayers);
    step([&] { pu_subAcadGetLayersState(); });
    // The class combos' texts are worked out beside the GUI thread while
    // the lists and the layer combo fill.
    step([&] { lists::pu_subPrepareCboItems(*this); });
    step([&] { lists::pu_subSetListLayers(*this); });
    step([&] { pu_subSetCboLayers(); });
    step([&] { pu_subSetCboItems(); });
    step([&] { attributes::pu_subLayerAttributeCbo_Init(*this); });
    m_splash->Unload();
}

void Program::pu_subSetCboLayers()
{
    lists::pu_subSetCboLayers(*this);
}

void Program::pu_subSetCboItems()
{
    lists::pu_subSetCboItems(*this);
}

// ---- exit -----------------------------------------------------------------------

void Program::UnloadMain()
{
    if (m_ended || m_unloaded)
        return;
    m_unloaded = true;
    m_frmMain->Form_Unload();
    m_splash->Unload();
    m_frmMain->hide();
    m_ended = true;
    emit ended();
}

void FrmMain::Form_Unload()
{
    m_unloading = true;
    try {
        const QString section = QStringLiteral("FormView");
        m_p.pu_fun_lSetIni(mIniPath, section, QStringLiteral("height"), Height());
        m_p.pu_fun_lSetIni(mIniPath, section, QStringLiteral("top"), Top());
        m_p.pu_fun_lSetIni(mIniPath, section, QStringLiteral("left"), Left());
        m_p.pu_fun_lSetIni(mIniPath, section, QStringLiteral("SSTab1"), SSTab1->currentIndex());

        m_p.gAcadApp.reset();
        m_p.gAcadDoc.reset();
        m_p.gAcadModelSpace.reset();
        m_p.gActivatedOnce = false;

        pr_subReleaseHook();
        m_p.pu_subRemoveProp(m_p.mainHwnd());
    } catch (const std::exception &e) {
        m_p.ErrorBox(QStringLiteral("Form_Unload"), e);
    }
}

} // namespace app
