// The benchmarks' user interface: answers every box without showing it
// (Cancel where there is one, as to the tiling question; the default button
// otherwise), shows no dialog and starts nothing.
#pragma once

#include "platform/backend.h"
#include "platform/vb.h"

#include <QCoreApplication>
#include <QWidget>

#include <cstdio>

class QuietBackend : public platform::UiBackend {
public:
    int boxes = 0;
    int messageBox(QWidget *, const QString &prompt, int style, const QString &) override
    {
        ++boxes;
        std::fprintf(stderr, "box: %s\n", qPrintable(prompt.left(80)));
        const int buttons = style & 7;
        if (buttons == platform::vbYesNoCancel || buttons == platform::vbOKCancel)
            return platform::vbCancel;
        if (buttons == platform::vbYesNo)
            return platform::vbYes;
        return platform::vbOK;
    }
    std::optional<QString> inputBox(QWidget *, const QString &, const QString &, const QString &) override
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
        form.hide();
        return 0;
    }
    void doEvents() override { QCoreApplication::processEvents(); }
    void sendKeys(const QString &, bool) override {}
    bool startDetached(const QString &, const QStringList &) override { return false; }
};
