// The host window's questions go through the platform's backend.
#include "host/host.h"
#include "host/ui/platform_host_dialogs.h"

#include "harness/scripted_backend.h"

#include <QFileDialog>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using host::HostDialogs;

TEST(HostPlatformDialogs, AnswersComeFromTheBackend)
{
    // The dialogs are built over a scripted backend; each expectMsgBox call queues what the next
    // message box must show, the button it answers with and, through ownedBy, the window it must
    // belong to.
    auto ui = std::make_shared<harness::ScriptedBackend>();
    host::PlatformHostDialogs dialogs(ui);
    QWidget window; // the host's window: its boxes are its own
    window.setObjectName(QStringLiteral("HostWindow"));
    // The save question must offer Yes, No and Cancel with the question icon; the two platform
    // constants are added as flags.
    const int question = platform::vbYesNoCancel + platform::vbQuestion;
    const std::vector<std::pair<int, HostDialogs::SaveAnswer>> answers = {
        {platform::vbYes, HostDialogs::SaveAnswer::Save},
        {platform::vbNo, HostDialogs::SaveAnswer::Discard},
        {platform::vbCancel, HostDialogs::SaveAnswer::Cancel}};
    // Each backend button maps to one SaveAnswer, so the three rounds cover every answer
    // askSaveChanges can give.
    for (const auto &[button, expected] : answers) {
        ui->expectMsgBox(QStringLiteral("Save changes to a.dxf?"), question, button, host::Host::hostName())
            .ownedBy(&window);
        EXPECT_EQ(dialogs.askSaveChanges(&window, QStringLiteral("a.dxf")), expected);
    }
    ui->expectMsgBox(QStringLiteral("bad.dxf: line 3: not a DXF"), platform::vbCritical, platform::vbOK,
                     host::Host::hostName())
        .ownedBy(&window);
    dialogs.showError(&window, QStringLiteral("bad.dxf: line 3: not a DXF"));
    // For the warning only its style and owner are checked, not its text.
    ui->expectMsgBox().style(platform::vbExclamation).ownedBy(&window);
    dialogs.showWarning(&window, QStringLiteral("repaired"));

    // The path the backend picks comes back from openFileName as it is.
    ui->expectOpenFile().answer(QStringLiteral("/tmp/a.dxf"));
    EXPECT_EQ(dialogs.openFileName(nullptr, QStringLiteral("Drawings (*.dxf)")), "/tmp/a.dxf");

    // Save As is a form shown through the backend.
    ui->onForm(QStringLiteral("HostSaveAsDialog"), [](QWidget &form) {
        // The form the backend shows is the Save As dialog, so selecting a file and accepting it
        // makes saveFileName return that path.
        auto &dialog = static_cast<QFileDialog &>(form);
        dialog.selectFile(QStringLiteral("/tmp/saved.dxf"));
        static_cast<QDialog &>(dialog).accept();
    });
    EXPECT_EQ(dialogs.saveFileName(nullptr, QStringLiteral("Drawing1.dxf")), "/tmp/saved.dxf");
    // A rejected form yields an empty file name, the sign that Save As was cancelled.
    ui->onForm(QStringLiteral("HostSaveAsDialog"), [](QWidget &form) { static_cast<QDialog &>(form).reject(); });
    EXPECT_EQ(dialogs.saveFileName(nullptr, QStringLiteral("Drawing1.dxf")), "");
    ui->verify();
}

} // namespace
