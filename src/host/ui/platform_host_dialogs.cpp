/*
 * Implements HostDialogs by sending each question through a platform::UiBackend it shares
 * ownership of. Opening a file and the message boxes use the backend's own calls, captioned with
 * the host's name; save-as builds a Qt file dialog here, and only its modal showing passes through
 * the backend.
 */
#include "host/ui/platform_host_dialogs.h"

#include "host/host.h"
#include "platform/vb.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace host {

// A null backend is replaced by a new QtBackend, so m_backend is never null afterwards.
PlatformHostDialogs::PlatformHostDialogs(std::shared_ptr<platform::UiBackend> backend)
    : m_backend(backend ? std::move(backend) : std::make_shared<platform::QtBackend>())
{
}

QString PlatformHostDialogs::openFileName(QWidget *parent, const QString &filter)
{
    // "Drawings (*.dxf)" -> {"Drawings (*.dxf)", "*.dxf"}
    platform::FileFilters filters;
    // The text inside the first parentheses becomes the pattern list, spaces turned to semicolons:
    // "Drawings (*.dxf *.dwg)" gives "*.dxf;*.dwg"; a filter without parentheses matches every
    // file.
    const QRegularExpression re(QStringLiteral("\\(([^)]*)\\)"));
    const auto m = re.match(filter);
    filters.append({filter, m.hasMatch() ? m.captured(1).replace(QLatin1Char(' '), QLatin1Char(';'))
                                          : QStringLiteral("*.*")});
    // An "All files" entry always follows as the second choice.
    filters.append({QCoreApplication::translate("host::HostDialogs", "All files (*.*)"), QStringLiteral("*.*")});
    return m_backend->openFileDialog(parent, filters, QString(), QCoreApplication::translate("host::HostDialogs", "Open"));
}

QString PlatformHostDialogs::saveFileName(QWidget *parent, const QString &suggested)
{
    QFileDialog dialog(parent, QCoreApplication::translate("host::HostDialogs", "Save Drawing As"), suggested,
                       QCoreApplication::translate("host::HostDialogs", "Drawings (*.dxf)"));
    dialog.setObjectName(QStringLiteral("HostSaveAsDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("dxf"));
    // Not native, so it is a Qt widget the backend can show modally; the default suffix adds
    // ".dxf" to a name typed without one.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // Cancelling, or accepting with no file selected, returns an empty string.
    if (m_backend->showModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}

HostDialogs::SaveAnswer PlatformHostDialogs::askSaveChanges(QWidget *parent, const QString &drawingName)
{
    const int a = m_backend->messageBox(parent, QCoreApplication::translate("host::HostDialogs", "Save changes to %1?").arg(drawingName),
                                        platform::vbYesNoCancel + platform::vbQuestion,
                                        Host::hostName());
    // Yes saves and No discards; any other answer, such as closing the box, cancels.
    if (a == platform::vbYes)
        return SaveAnswer::Save;
    if (a == platform::vbNo)
        return SaveAnswer::Discard;
    return SaveAnswer::Cancel;
}

void PlatformHostDialogs::showError(QWidget *parent, const QString &text)
{
    m_backend->messageBox(parent, text, platform::vbOKOnly + platform::vbCritical, Host::hostName());
}

void PlatformHostDialogs::showWarning(QWidget *parent, const QString &text)
{
    m_backend->messageBox(parent, text, platform::vbOKOnly + platform::vbExclamation, Host::hostName());
}

} // namespace host
