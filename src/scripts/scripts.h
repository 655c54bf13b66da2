// Scripts: page 2 of the main window.  Eight buttons, each defined by a base
// file (a template) expanded into a drawing script for the layers of the ON
// list, previewed with an editable header and footer, and run in the
// drawing host through its command line.  The current-viewport freeze of
// the lists and class commands goes the same way.
//
// Files in the program folder:
//   lamo_script.scr                  a button's script; also two scripts joined
//   lamo_script_vpfreeze.scr         from VPLAYER_FREEZE_ON.txt
//   lamo_script_vpnotfreeze.scr      from VPLAYER_FREEZE_OFF.txt
//   tmp_lamo_script.scr              header + script + footer, what the host runs
//   SCRIPT_HEADER.txt, SCRIPT_FOOTER.txt   optional, rewritten by the preview
#pragma once

#include <QString>
#include <QStringList>

namespace app {
class Program;
}

namespace scripts {

inline const QString kScriptFile = QStringLiteral("lamo_script.scr");
inline const QString kVpFreezeScript = QStringLiteral("lamo_script_vpfreeze.scr");
inline const QString kVpThawScript = QStringLiteral("lamo_script_vpnotfreeze.scr");
inline const QString kVpFreezeTemplate = QStringLiteral("VPLAYER_FREEZE_ON.txt");
inline const QString kVpThawTemplate = QStringLiteral("VPLAYER_FREEZE_OFF.txt");
inline const QString kHeaderFile = QStringLiteral("SCRIPT_HEADER.txt");
inline const QString kFooterFile = QStringLiteral("SCRIPT_FOOTER.txt");
inline const QString kJoinedPrefix = QStringLiteral("tmp_");
inline const QString kUndefined = QStringLiteral("スクリプトは未定義です");

// Connects the script page's buttons of the main window.  Called once,
// before the main window loads.
void connect(app::Program &p);

// ---- definitions (section "Script" of the settings file) ----------------

// Fills the eight buttons from the settings file, then checks their files.
void pr_subLoadScriptButtons(app::Program &p, const QString &sIniFile);
// Normalises each button's base-file path; a path naming no file marks the
// button undefined.
void pr_subCheckScriptFiles(app::Program &p);
// Hides the main window, shows the settings dialog, reloads the buttons.
void CmdScriptSetting_Click(app::Program &p);

// ---- generation ------------------------------------------------------------

// Expands the template sBaseFilePath into sScriptFilePath: once per
// non-empty name of vLayerNames when any template line (comments included)
// holds sLayerKeyword, otherwise once.  Comment lines (";" in the first
// column) are left out; keywords are replaced layer first, then drawing
// name, then drawing path; leading spaces go; lines end in CR LF; the file
// is in the system code page.  Throws platform::PlatformError when the
// template cannot be read, the script cannot be written, or a line holds a
// character the code page cannot write (the script is then not written).
void pu_subMakeScript(const QString &sBaseFilePath, const QString &sScriptFilePath,
                      const QStringList &vLayerNames, const QString &sLayerKeyword,
                      const QString &sDWGNameKeyword, const QString &sDWGPathKeyword,
                      const QString &sDWGName, const QString &sDWGPath);
// Writes sOutFilePath as every line of each listed file that exists, each
// line ending in CR LF.  Throws platform::PlatformError when a file cannot
// be read or the output cannot be written.
void pr_subJoinFiles(const QString &sOutFilePath, const QStringList &vFilePaths);

// A layer name written so that the host's name-list prompts (VPLAYER)
// match that one layer only: wildcard characters taken literally.
QString literalLayerName(const QString &name);

// ---- execution ---------------------------------------------------------

// Preview, then joins header, script and footer and runs them in the host,
// waiting until it is idle.  bCancel: the user did not run the script.
// Errors are shown in the common error box.
void pu_subExecuteScript(app::Program &p, bool &bCancel, const QString &sScriptPath);
// Joins two scripts into "lamo_script.scr" and runs that.  Throws
// platform::PlatformError when they cannot be joined.
void pu_subJoinAndExecuteScript(app::Program &p, bool &bCancel, const QString &sFirstScriptPath,
                                const QString &sSecondScriptPath);
// A main-window script button.
void CmdScript_Click(app::Program &p, int index);

// The current-viewport freeze: freeze script of aOn from
// "VPLAYER_FREEZE_ON.txt", thaw script of aOff from "VPLAYER_FREEZE_OFF.txt"
// (either may be left out with bFreeze / bThaw false), joined thaw first when
// both are made, then run.  Throws for the caller's error box.
void pu_subRunViewportFreeze(app::Program &p, bool bFreeze, const QStringList &aOn, bool bThaw,
                             const QStringList &aOff, bool &bCancel);

} // namespace scripts
