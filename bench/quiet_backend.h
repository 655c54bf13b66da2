// The benchmarks' user interface: every box is answered without being shown
// (and written to stderr), every modal form is handed to onForm, which may
// press its buttons, and then closed.
#pragma once

#include "platform/backend.h"
#include "platform/platform.h"

#include <QCoreApplication>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <optional>

namespace bench {

class QuietBackend : public platform::UiBackend {
public:
    int boxes = 0;
    // OK to questions with OK and Cancel (else Cancel, as to the tiling
    // question's Yes, No and Cancel).
    bool confirm = false;
    std::function<void(QWidget &form)> onForm;

    int messageBox(const QString &prompt, int style, const QString &) override
    {
        ++boxes;
        std::fprintf(stderr, "box: %s\n", qPrintable(prompt.left(80)));
        const int buttons = style & 7;
        if (buttons == platform::vbOKCancel)
            return confirm ? platform::vbOK : platform::vbCancel;
        if (buttons == platform::vbYesNoCancel)
            return platform::vbCancel;
        if (buttons == platform::vbYesNo)
            return platform::vbYes;
        return platform::vbOK;
    }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    QString openFileDialog(QWidget *, const platform::FileFilters &, const QString &,
                           const QString &) override
    {
        return QString();
    }
    int showModal(QWidget &form) override
    {
        if (onForm)
            onForm(form);
        form.hide();
        return 0;
    }
    void doEvents() override { QCoreApplication::processEvents(); }
    void sendKeys(const QString &, bool) override {}
    bool startDetached(const QString &, const QStringList &) override { return false; }
};

} // namespace bench
