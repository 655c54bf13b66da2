// One running instance of the program: its globals, its platform object, its
// connection to the drawing host and its forms.
//
// Nothing of a running program lives in statics, so several instances can
// run side by side (the tests do).  The procedures of the connection and the
// layer snapshot are members here, as they share these globals.
//
// This is the bottom of the program: it knows the main window's controls but
// none of the subsystems built on it (lists, attributes, tools, scripts).  A
// subsystem keeps its own per-instance state through state<T>() and connects
// its handlers to the main window through its one connect function.  The
// shell's procedures (start-up, reload, exit) are declared here so that
// every part can call them; they are defined in shell.cpp, the one file that
// knows every subsystem and calls their steps in the program's orders.
#pragma once

#include "acad/acad.h"
#include "app/layers_state.h"
#include "platform/platform.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <future>
#include <memory>
#include <vector>
#include <typeindex>
#include <unordered_map>

class QJsonObject;

namespace util {
class Splash;
}

namespace app {

class FrmMain;

// The application-activation message: wParam not 0 when this program
// becomes the active application, 0 when another one does.
constexpr long kWM_ACTIVATEAPP = 0x1C;

// How long a start waits for the running copy's answer (milliseconds), and
// for a copy that is still starting (its event loop has not turned yet).
constexpr int kFirstCopyWaitMs = 5000;
constexpr int kFirstCopyStartWaitMs = 60000;

// What became of a start (pu_fun_iHandToFirstCopy).
enum class StartOutcome {
    FirstCopy,   // this start is the running copy for the user and display
    HandedOver,  // the running copy took the drawings; this start ends
    NotAnswering // the running copy did not answer (said in a box); this start ends
};

// Decides, atomically, whether this start is the copy running for the user
// and the display: it takes the first-copy mark of the platform, or hands
// the drawings to the copy holding it (which opens them in its host and
// comes forward).  Of two starts at the same moment one is the first copy
// and the other hands over.  A copy that does not answer within waitMs
// (startWaitMs while it is still starting) is reported in a box, and this
// start ends: never two copies on one drawing.
StartOutcome pu_fun_iHandToFirstCopy(platform::Platform &platform, const QStringList &drawings,
                                     int waitMs = kFirstCopyWaitMs,
                                     int startWaitMs = kFirstCopyStartWaitMs);
// The box's text.
QString firstCopyNotAnsweringText();

class Program : public QObject {
    Q_OBJECT
public:
    Program(platform::Platform &platform, acad::AcadConnector &connector);
    ~Program() override;
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    platform::Platform &platform() { return m_platform; }
    acad::AcadConnector &connector() { return m_connector; }
    FrmMain &frmMain() { return *m_frmMain; }
    util::Splash &frmSplash() { return *m_splash; }

    // ---- the shell (shell.cpp) -------------------------------------------
    // The program entry: connects every subsystem's handlers, shows the main
    // window, whose load handler does the start-up; then the window's first
    // activation.
    void Main();
    // Unloads the main window (its exit steps run); the program then ends.
    void UnloadMain();
    // Reads the active drawing and refills the main window from it.
    void pu_subReloadDrawing();
    // The layer combo (with the attribute page's linetypes) and the class
    // combos refilled from the snapshot, as the options dialog and the
    // "設定" button ask for them.
    void pu_subSetCboLayers();
    void pu_subSetCboItems();

    // ---- lifecycle -----------------------------------------------------
    // Ends the program at once: no exit steps, every window goes.
    void End();
    bool hasEnded() const { return m_ended; }

    // ---- connection (drawing host) ---------------------------------------
    bool pu_fun_bGetAcadApp(bool &bCancelled, QString &sError);
    void pu_subAcadConnect(bool &bAbort);
    // The small strip off the maximised host's menu bar and drawing tabs.
    void pr_subKeepHostBarsClear();
    void pu_subGetActiveDocument();
    // Before a command works on the drawing read last: true when it still
    // works.  When it does not (closed in the host), everything is read
    // again from the active drawing, or, with none left, the program ends;
    // false, and the command does not go on.
    bool pu_fun_bCheckActiveDocument();

    // ---- layer-table snapshot ----------------------------------------------
    long pu_fun_lnAcad_Layers_Count();
    void pu_subAcadGetLayersState();

    // ---- settings file ---------------------------------------------------
    // Makes the path absolute (against the program folder) and creates the
    // file when missing; decides whether writes are allowed.
    int pu_fun_iCheckIniFile(QString &sIniPath);
    // An integer when bNumeric, else the trimmed text (an empty QVariant
    // when the read gives no characters).
    QVariant pu_fun_vGetIni(QString &sIniPath, const QString &sSection, const QString &sKey,
                            const QVariant &vDefault, bool bNumeric);
    long pu_fun_lSetIni(QString &sIniPath, const QString &sSection, const QString &sKey,
                        const QVariant &vValue);
    void pu_subLoadOptions(QString &sIniPath);
    bool gIniWritable = false;

    // The options dialog, modal, with owner as its owner.
    void ShowOptions(QWidget *owner);

    // ---- window coordination ---------------------------------------------
    // The main window's window procedure while the hook is installed: the
    // application-activation message reloads after a drawing switch in the
    // host and shrinks or restores the window; every message then goes on
    // to gOldWndProc.
    long pu_fun_lWndProc(platform::Hwnd hwnd, long msg, long wParam, long lParam);
    // Puts gOldWndProc back (the hook's removal).
    void pu_subRestoreWndProc();
    // True when another copy runs (its window restored and brought forward)
    // or does not answer (said in a box); otherwise marks the main window
    // as the first copy.
    bool pu_fun_bCheckDoubleRun();
    // A later start's request (its drawings): true when this copy took it;
    // the drawings are opened and the window comes forward from the event
    // loop, once no start-up or script is under way.
    bool pu_fun_bTakeLaterStart(const QJsonObject &request);
    void pu_subRemoveProp(platform::Hwnd hwnd);
    // sClass is not used (always none).
    platform::Hwnd pu_fun_lFindWindow(const QString &sClass, const QString &sTitle);
    void pu_fun_vSetForegroundWindow(platform::Hwnd hwnd);
    void pu_fun_vSetTopMost(platform::Hwnd hwnd);
    qint64 pu_fun_lGetProp(platform::Hwnd hwnd, const QString &sPropName);
    qint64 pu_fun_lSetProp(platform::Hwnd hwnd, const QString &sPropName, qint64 lValue);

    using WndProc = std::function<long(platform::Hwnd, long, long, long)>;
    WndProc gOldWndProc;        // empty while no hook is installed
    platform::Hwnd gHookedHwnd = 0;

    // ---- platform helpers used throughout ---------------------------------
    double twipsPerPixelX() const { return m_platform.twipsPerPixelX(); }
    double twipsPerPixelY() const { return m_platform.twipsPerPixelY(); }
    int MsgBox(const QString &prompt, int buttons = platform::vbOKOnly,
               const QString &title = platform::kAppTitle)
    {
        return m_platform.MsgBox(prompt, buttons, title);
    }
    // The common error box: "エラーが <proc> で発生しました。", number, description.
    void ErrorBox(const QString &procName, long number, const QString &description);
    void ErrorBox(const QString &procName, const acad::AcadError &error);
    void ErrorBox(const QString &procName, const std::exception &error);
    void DoEvents() { m_platform.DoEvents(); }
    int ShowModal(QWidget &form) { return m_platform.ShowModal(form); }
    bool SetForegroundWindow(platform::Hwnd h) { return m_platform.SetForegroundWindow(h); }
    // The main window's handle.
    platform::Hwnd mainHwnd();
    // True while the main window's load handler runs.
    bool isLoading() const { return m_loading; }

    // ---- connection globals ---------------------------------------------
    acad::ApplicationPtr gAcadApp;
    acad::DocumentPtr gAcadDoc;
    acad::ModelSpacePtr gAcadModelSpace;
    QString gDocFullName;
    platform::Hwnd gAcadHwnd = 0;
    bool gDocNotFound = false;
    bool gScriptRunning = false;
    // How many waits for the drawing host are open (app/host_wait.h): a
    // pick or a script the host does for the strip.  Activation changes
    // are not acted on meanwhile, as while a script runs.
    int gHostWaits = 0;
    bool waitingForHost() const { return gScriptRunning || gHostWaits > 0; }

    // ---- layer snapshot ------------------------------------------------
    LayersState gLayersState;

    // ---- state of the subsystems ------------------------------------------
    // The state a subsystem keeps for this instance (default-constructed on
    // first use, gone with the instance).
    template <typename T>
    T &state()
    {
        auto &slot = m_states[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T *>(slot.get());
    }

    // ---- main window state ------------------------------------------------
    bool gResizeSnap = false;
    int gNormalHeight = 0;
    bool gActivatedOnce = false;

    // ---- options (section "Option"; defaults until they are loaded) -------
    QString gDelimiter = QStringLiteral("-");
    int gSmallViewClass = 1;
    int gEscAllView = 1;
    int gAutoHide = 1;
    int gOnOffDetail = 0;

signals:
    // The program has ended (its main window is gone).
    void ended();
    // A layer was chosen in CboLayer and the class combos followed it; the
    // attribute page shows its attributes.
    void layerChosen();
    // The user came back to the program from another one (the drawing
    // host), seen by the activation hook; a drawing switch has been
    // handled by then.
    void applicationActivated();
    // A later start of the program handed over the drawings it was started
    // on: they are to be opened in the drawing host, the last one active.
    // The program reads the active drawing afterwards.
    void drawingsHandedOver(const QStringList &drawings);

private:
    void connectSubsystems();
    void pr_subTakeHandedOver();

    platform::Platform &m_platform;
    acad::AcadConnector &m_connector;
    // The code page's tables, made while the main window is built and the
    // settings are looked at (the settings file is the first text converted).
    std::future<void> m_codePageBuild;
    std::unique_ptr<util::Splash> m_splash;
    std::unique_ptr<FrmMain> m_frmMain;
    bool m_ended = false;
    bool m_loading = false;
    bool m_unloaded = false;
    bool m_connected = false;
    // This instance took the platform's first-copy mark (and lets go of it
    // at its end) / answers the later starts.
    bool m_ownsFirstCopy = false;
    bool m_answersLaterStarts = false;
    std::vector<QStringList> m_handedOver;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_states;
};

} // namespace app
