/*
 * Construction builds the code page tables, the splash and the main window; End and the destructor
 * undo the window hook, the later-start handler and the first-copy mark; the ErrorBox overloads
 * route each kind of exception to the platform's error box.
 */
#include "app/program.h"
#include "app/frm_main.h"
#include "platform/codepage.h"
#include "util/splash.h"

namespace app {

Program::Program(platform::Platform &platform, acad::AcadConnector &connector)
    : m_platform(platform), m_connector(connector),
      m_codePageBuild(platform::prepareCodePage()),
      m_splash(std::make_unique<util::Splash>(platform)),
      m_frmMain(std::make_unique<FrmMain>(*this))
{
}

Program::~Program()
{
    // The hook comes off here as well, so a program destroyed without End leaves no window
    // procedure behind.
    pu_subRestoreWndProc();
    if (m_answersLaterStarts)
        m_platform.setLaterStartHandler(nullptr);
    if (m_ownsFirstCopy)
        m_platform.releaseFirstCopy();
    m_splash->Unload();
}

platform::Hwnd Program::mainHwnd()
{
    return m_platform.hwnd(m_frmMain.get());
}

void Program::End()
{
    if (m_ended)
        return;
    // Set before the steps, so a handler of ended that calls End again returns at once.
    m_ended = true;
    pu_subRestoreWndProc();
    // The window goes, and with it its second-instance mark.
    pu_subRemoveProp(mainHwnd());
    m_splash->Unload();
    m_frmMain->hide();
    emit ended();
}

void Program::ErrorBox(const QString &procName, long number, const QString &description)
{
    m_platform.ErrorBox(procName, number, description);
}

void Program::ErrorBox(const QString &procName, const acad::AcadError &error)
{
    m_platform.ErrorBox(procName, error.number(), error.description());
}

void Program::ErrorBox(const QString &procName, const std::exception &error)
{
    // Callers catch std::exception, so the dynamic type picks the number and description shown.
    if (const auto *acadError = dynamic_cast<const acad::AcadError *>(&error)) {
        ErrorBox(procName, *acadError);
        return;
    }
    if (const auto *platformError = dynamic_cast<const platform::PlatformError *>(&error)) {
        m_platform.ErrorBox(procName, platformError->number(), platformError->description());
        return;
    }
    // Anything else is an internal fault; report it like the runtime would.
    m_platform.ErrorBox(procName, 5, QString::fromLocal8Bit(error.what()));
}

} // namespace app
