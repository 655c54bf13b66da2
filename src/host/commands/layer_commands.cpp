// -LAYER and VPLAYER: the layer commands a layer script uses.
#include "host/commands/command_line.h"
#include "host/commands/layer_names.h"

#include "host/host.h"

#include <QCoreApplication>

#include <cmath>

namespace host {

namespace {

// Ordered as colour numbers 1 to 7, so the index plus one is the number: "blue" gives 5.
const QStringList kColorNames = {QStringLiteral("red"), QStringLiteral("yellow"),
                                 QStringLiteral("green"), QStringLiteral("cyan"),
                                 QStringLiteral("blue"), QStringLiteral("magenta"),
                                 QStringLiteral("white")};

// Runs -LAYER as a loop. The Option step picks an option, further steps gather its value and a
// name list, and control then returns to Option. Only an empty answer at Option ends the command.
// m_option carries the chosen option across steps.
class LayerCommand : public Command {
public:
    using Command::Command;

    // Only checks that a drawing is open; with none, the command finishes at once.
    void start() override { drawingOrFinish(); }

    // The defaults shown in angle brackets are the current layer's name, read each time the prompt
    // is built.
    QString prompt() const override
    {
        switch (m_step) {
        case Step::Option:
            return QCoreApplication::translate("host::Commands", "Enter an option "
                                  "[?/Make/Set/New/ON/OFF/Color/Ltype/LWeight/Plot/Freeze/Thaw/LOck/Unlock]:");
        case Step::Make:
            return QCoreApplication::translate("host::Commands", "Enter name for new layer (becomes the current layer) <%1>:")
                .arg(currentName());
        case Step::Set:
            return QCoreApplication::translate("host::Commands", "Enter layer name to make current <%1>:").arg(currentName());
        case Step::New:
            return QCoreApplication::translate("host::Commands", "Enter name list for new layer(s):");
        case Step::Color:
            return QCoreApplication::translate("host::Commands", "Enter color name or number (1-255):");
        case Step::Ltype:
            return QCoreApplication::translate("host::Commands", "Enter a loaded linetype name <Continuous>:");
        case Step::Lweight:
            return QCoreApplication::translate("host::Commands", "Enter lineweight (0.0mm-2.11mm):");
        case Step::Plot:
            return QCoreApplication::translate("host::Commands", "Enter a plotting preference [Plot/No plot] <Plot>:");
        case Step::Names:
            return namesPrompt();
        case Step::ConfirmOff:
            return QCoreApplication::translate("host::Commands", "Really want layer %1 (the CURRENT layer) off? <N>").arg(currentName());
        }
        return QString();
    }

    // At these steps a space is part of the answer, so a name such as "Wall 2" arrives whole. At
    // every other step a space ends the answer.
    bool takesSpaces() const override
    {
        return m_step == Step::Names || m_step == Step::New || m_step == Step::Make
               || m_step == Step::Set;
    }

    void answer(const QString &text) override
    {
        // The drawing is fetched on each answer because it can be closed between answers.
        auto d = host().activeDrawing();
        if (!d) {
            reject(QCoreApplication::translate("host::Commands", "No drawing is open."));
            finish();
            return;
        }
        // An AcadError from a drawing call becomes a rejection, which stops a running script. The
        // command itself stays active and goes back to the option prompt.
        try {
            handle(*d, text.trimmed());
        } catch (const acad::AcadError &e) {
            reject(e.description());
            m_step = Step::Option;
        }
    }

private:
    enum class Step { Option, Make, Set, New, Color, Ltype, Lweight, Plot, Names, ConfirmOff };
    // The enumerators are in the same order as the keyword list in handle, so the index from
    // matchKeyword is used directly as the option. Query is index 0, the "?" keyword.
    enum Option { Query, Make, Set, New, On, Off, Color, Ltype, Lweight, Plot, Freeze, Thaw, Lock, Unlock };

    QString currentName() const
    {
        // host() is not const, hence the cast. The result is empty when no drawing is open.
        auto d = const_cast<LayerCommand *>(this)->host().activeDrawing();
        return d ? d->drawing().layerName(d->drawing().currentLayer()) : QString();
    }

    QString namesPrompt() const
    {
        switch (m_option) {
        case On: return QCoreApplication::translate("host::Commands", "Enter name list of layer(s) to turn On:");
        case Off: return QCoreApplication::translate("host::Commands", "Enter name list of layer(s) to turn Off:");
        case Color: return QCoreApplication::translate("host::Commands", "Enter name list of layer(s) for color %1 <%2>:").arg(m_color).arg(currentName());
        case Ltype: return QCoreApplication::translate("host::Commands", "Enter name list of layer(s) for linetype \"%1\" <%2>:").arg(m_text, currentName());
        // m_lineweight is in hundredths of a millimetre: 25 prints as "0.25mm".
        case Lweight: return QCoreApplication::translate("host::Commands", "Enter name list of layers(s) for lineweight %1mm <%2>:").arg(m_lineweight / 100.0, 0, 'f', 2).arg(currentName());
        case Plot: return QCoreApplication::translate("host::Commands", "Enter layer name(s) for this plot preference <%1>:").arg(currentName());
        case Freeze: return QCoreApplication::translate("host::Commands", "Enter name list of layer(s) to freeze:");
        case Thaw: return QCoreApplication::translate("host::Commands", "Enter name list of layer(s) to thaw:");
        case Lock: return QCoreApplication::translate("host::Commands", "Enter name list of layer(s) to lock:");
        case Unlock: return QCoreApplication::translate("host::Commands", "Enter name list of layer(s) to unlock:");
        default: return QString();
        }
    }

    void handle(OpenDrawing &od, const QString &a)
    {
        Drawing &d = od.drawing();
        switch (m_step) {
        case Step::Option: {
            // An empty answer at the option prompt ends -LAYER.
            if (a.isEmpty()) {
                finish();
                return;
            }
            static const QStringList keywords = {
                QStringLiteral("?"),     QStringLiteral("Make"),  QStringLiteral("Set"),
                QStringLiteral("New"),   QStringLiteral("ON"),    QStringLiteral("OFF"),
                QStringLiteral("Color"), QStringLiteral("Ltype"), QStringLiteral("LWeight"),
                QStringLiteral("Plot"),  QStringLiteral("Freeze"), QStringLiteral("Thaw"),
                QStringLiteral("LOck"),  QStringLiteral("Unlock")};
            // "LO" matches "LOck" (Lock), "LW" matches "LWeight" (Lweight), and "OF" matches
            // nothing.
            const int k = matchKeyword(a, keywords);
            if (k < 0) {
                reject(QCoreApplication::translate("host::Commands", "Invalid option keyword."));
                // The step stays at Option, so the same prompt is asked again.
                return;
            }
            m_option = k;
            switch (k) {
            case Query: listLayers(d); return;
            case Make: m_step = Step::Make; return;
            case Set: m_step = Step::Set; return;
            case New: m_step = Step::New; return;
            case Color: m_step = Step::Color; return;
            case Ltype: m_step = Step::Ltype; return;
            case Lweight: m_step = Step::Lweight; return;
            case Plot: m_step = Step::Plot; return;
            // On, Off, Freeze, Thaw, Lock and Unlock need no value, so they go straight to the
            // name list.
            default: m_step = Step::Names; return;
            }
        }
        // The step is reset first, so every path below, including an empty answer, returns to the
        // option prompt.
        case Step::Make: {
            m_step = Step::Option;
            if (a.isEmpty())
                return;
            // An existing layer of that name is reused. Only a newly added layer touches the
            // drawing.
            LayerId id = d.findLayer(a);
            if (id == NoLayer) {
                id = d.addLayer(a);
                od.touch();
            }
            makeCurrent(od, id);
            return;
        }
        case Step::Set: {
            m_step = Step::Option;
            if (a.isEmpty())
                return;
            // Unlike Make, Set never creates a layer.
            const LayerId id = d.findLayer(a);
            if (id == NoLayer) {
                reject(QCoreApplication::translate("host::Commands", "Cannot find layer \"%1\".").arg(a));
                return;
            }
            makeCurrent(od, id);
            return;
        }
        case Step::New: {
            m_step = Step::Option;
            // Takes a comma-separated list, trimming each name. An invalid name is rejected, but
            // the remaining names in this answer are still handled, because a script stops only
            // after the answer returns. A name that already exists is reported and skipped without
            // a rejection.
            for (const QString &raw : a.split(QLatin1Char(','))) {
                const QString name = raw.trimmed();
                if (name.isEmpty())
                    continue;
                if (!Drawing::isValidLayerName(name)) {
                    reject(QCoreApplication::translate("host::Commands", "Invalid layer name: \"%1\"").arg(name));
                    continue;
                }
                if (d.findLayer(name) != NoLayer) {
                    print(QCoreApplication::translate("host::Commands", "Layer \"%1\" already exists.").arg(name));
                    continue;
                }
                d.addLayer(name);
            }
            // The drawing is touched even when no name was added.
            od.touch();
            return;
        }
        case Step::Color: {
            bool ok = false;
            // A number is tried first, then a colour name: "3" gives 3, and "Green" gives index 2
            // plus one, also 3. An unknown name gives index -1, so ok stays false.
            int c = a.toInt(&ok);
            if (!ok) {
                const int i = kColorNames.indexOf(a.toLower());
                ok = i >= 0;
                c = i + 1;
            }
            // A bad colour does not ask again; the command returns to the option prompt.
            if (!ok || c < 1 || c > 255) {
                reject(QCoreApplication::translate("host::Commands", "Invalid color."));
                m_step = Step::Option;
                return;
            }
            m_color = c;
            m_step = Step::Names;
            return;
        }
        case Step::Ltype: {
            // An empty answer means Continuous, which must still exist in the drawing.
            const QString lt = a.isEmpty() ? QStringLiteral("Continuous") : a;
            if (!d.hasLinetype(lt)) {
                reject(QCoreApplication::translate("host::Commands", "Linetype %1 not found.  Use LINETYPE command to load it.").arg(lt));
                m_step = Step::Option;
                return;
            }
            m_text = lt;
            m_step = Step::Names;
            return;
        }
        case Step::Lweight: {
            bool ok = false;
            // An optional "mm" suffix is dropped and the value is rounded to hundredths: "0.35mm"
            // gives 35. Negative values are refused here even when the drawing would accept them.
            QString t = a;
            if (t.endsWith(QLatin1String("mm"), Qt::CaseInsensitive))
                t.chop(2);
            const double mm = t.toDouble(&ok);
            const int lw = static_cast<int>(std::lround(mm * 100));
            if (!ok || !Drawing::isValidLineweight(lw) || lw < 0) {
                reject(QCoreApplication::translate("host::Commands", "Invalid lineweight."));
                m_step = Step::Option;
                return;
            }
            m_lineweight = lw;
            m_step = Step::Names;
            return;
        }
        case Step::Plot: {
            // An empty answer means Plot. "N" matches "No", which makes m_plot false.
            const int k = a.isEmpty() ? 0 : matchKeyword(a, {QStringLiteral("Plot"), QStringLiteral("No")});
            if (k < 0) {
                reject(QCoreApplication::translate("host::Commands", "Invalid option keyword."));
                return;
            }
            m_plot = k == 0;
            m_step = Step::Names;
            return;
        }
        // applyToNames may move the step to ConfirmOff, so the reset has to happen before the
        // call.
        case Step::Names:
            m_step = Step::Option;
            applyToNames(od, a);
            return;
        case Step::ConfirmOff: {
            m_step = Step::Option;
            // "y", "ye" or "yes" in any case confirms. Any other answer, including an empty one,
            // leaves the current layer on.
            if (matchKeyword(a, {QStringLiteral("Yes")}) == 0) {
                d.setLayerOn(m_pendingOff, false);
                od.requestRedraw();
            }
            return;
        }
        }
    }

    // A frozen layer is refused with a printed line rather than a rejection, so a running script
    // goes on.
    void makeCurrent(OpenDrawing &od, LayerId id)
    {
        Drawing &d = od.drawing();
        if (d.layerFrozen(id)) {
            print(QCoreApplication::translate("host::Commands", "Cannot set frozen layer \"%1\" current.").arg(d.layerName(id)));
            return;
        }
        d.setCurrentLayer(id);
    }

    void applyToNames(OpenDrawing &od, const QString &list)
    {
        Drawing &d = od.drawing();
        QString names = list;
        // For the four value options, an empty list means the current layer. For the others, an
        // empty list does nothing.
        const bool defaultsToCurrent = m_option == Color || m_option == Ltype
                                       || m_option == Lweight || m_option == Plot;
        if (names.isEmpty()) {
            if (!defaultsToCurrent)
                return;
            names = currentName();
        }
        const std::vector<LayerId> layers = matchLayers(d, names);
        if (layers.empty()) {
            // Printed, not rejected, so a script continues.
            print(QCoreApplication::translate("host::Commands", "No matching layer names found."));
            return;
        }
        const LayerId current = d.currentLayer();
        bool redraw = false;
        for (LayerId id : layers) {
            switch (m_option) {
            case On: d.setLayerOn(id, true); redraw = true; break;
            case Off:
                // Turning off the current layer waits for ConfirmOff. The other layers in the same
                // list are still switched off in this pass.
                if (id == current) {
                    m_pendingOff = id;
                    m_step = Step::ConfirmOff;
                } else {
                    d.setLayerOn(id, false);
                    redraw = true;
                }
                break;
            case Freeze:
                // The current layer is skipped with a message, and the other layers are still
                // frozen.
                if (id == current) {
                    print(QCoreApplication::translate("host::Commands", "Cannot freeze layer \"%1\".  It is the CURRENT layer.")
                              .arg(d.layerName(id)));
                } else {
                    d.setLayerFrozen(id, true);
                    redraw = true;
                }
                break;
            case Thaw: d.setLayerFrozen(id, false); redraw = true; break;
            // Lock, Unlock, Ltype, Lweight and Plot ask for no redraw. One redraw follows the loop
            // when any layer's on, frozen or colour state changed.
            case Lock: d.setLayerLocked(id, true); break;
            case Unlock: d.setLayerLocked(id, false); break;
            case Color: d.setLayerColor(id, m_color); redraw = true; break;
            case Ltype: d.setLayerLinetype(id, m_text); break;
            case Lweight: d.setLayerLineweight(id, m_lineweight); break;
            case Plot: d.setLayerPlottable(id, m_plot); break;
            default: break;
            }
        }
        if (redraw)
            od.requestRedraw();
    }

    void listLayers(const Drawing &d)
    {
        const int n = d.layerCount();
        // The columns are separated by tabs. The state reads, for example, "On Frozen Locked".
        print(QCoreApplication::translate("host::Commands", "Layer name\tState\tColor\tLinetype"));
        for (int i = 0; i < n; ++i) {
            const LayerId id = d.layerAt(i);
            QString state;
            state += d.layerOn(id) ? QCoreApplication::translate("host::Commands", "On") : QCoreApplication::translate("host::Commands", "Off");
            if (d.layerFrozen(id))
                state += QCoreApplication::translate("host::Commands", " Frozen");
            if (d.layerLocked(id))
                state += QCoreApplication::translate("host::Commands", " Locked");
            print(QStringLiteral("%1\t%2\t%3\t%4")
                      .arg(d.layerName(id), state)
                      .arg(d.layerColor(id))
                      .arg(d.layerLinetype(id)));
        }
        print(QCoreApplication::translate("host::Commands", "Current layer: \"%1\"").arg(d.layerName(d.currentLayer())));
    }

    Step m_step = Step::Option;
    int m_option = Query;
    int m_color = 7;
    int m_lineweight = -3;
    bool m_plot = true;
    QString m_text;
    // Holds the current layer between the Names step and ConfirmOff.
    LayerId m_pendingOff = NoLayer;
};

// Runs VPLAYER with the same option loop as -LAYER. It sets per-viewport layer freezing on a
// layout other than layout 0, and the default freeze state for new viewports.
class VplayerCommand : public Command {
public:
    using Command::Command;

    void start() override
    {
        OpenDrawing *d = drawingOrFinish();
        // Layout 0 is refused as the Model tab. When no drawing is open, drawingOrFinish has
        // already finished the command.
        if (d && d->activeLayout() == 0) {
            reject(QCoreApplication::translate("host::Commands", "** Command not allowed in Model Tab **"));
            finish();
        }
    }

    QString prompt() const override
    {
        switch (m_step) {
        case Step::Option:
            return QCoreApplication::translate("host::Commands", "Enter an option [?/Freeze/Thaw/Reset/Newfrz/Vpvisdflt]:");
        case Step::Names:
            switch (m_option) {
            case Freeze: return QCoreApplication::translate("host::Commands", "Enter layer name(s) to freeze:");
            case Thaw: return QCoreApplication::translate("host::Commands", "Enter layer name(s) to thaw:");
            case Reset: return QCoreApplication::translate("host::Commands", "Enter layer name(s) to reset:");
            case Newfrz: return QCoreApplication::translate("host::Commands", "Enter name(s) of new layers frozen in all viewports:");
            default: return QCoreApplication::translate("host::Commands", "Enter layer name(s) to change viewport visibility:");
            }
        case Step::Which:
            return QCoreApplication::translate("host::Commands", "Enter an option [All/Current] <Current>:");
        case Step::Visibility:
            return QCoreApplication::translate("host::Commands", "Enter a viewport visibility option [Frozen/Thawed] <Thawed>:");
        }
        return QString();
    }

    // Only the layer-name step takes spaces.
    bool takesSpaces() const override { return m_step == Step::Names; }

    void answer(const QString &text) override
    {
        auto d = host().activeDrawing();
        if (!d) {
            reject(QCoreApplication::translate("host::Commands", "No drawing is open."));
            finish();
            return;
        }
        try {
            handle(*d, text.trimmed());
        } catch (const acad::AcadError &e) {
            reject(e.description());
            m_step = Step::Option;
        }
    }

private:
    enum class Step { Option, Names, Which, Visibility };
    enum Option { Query, Freeze, Thaw, Reset, Newfrz, Vpvisdflt };

    void handle(OpenDrawing &od, const QString &a)
    {
        Drawing &d = od.drawing();
        switch (m_step) {
        case Step::Option: {
            if (a.isEmpty()) {
                finish();
                return;
            }
            const int k = matchKeyword(a, {QStringLiteral("?"), QStringLiteral("Freeze"),
                                           QStringLiteral("Thaw"), QStringLiteral("Reset"),
                                           QStringLiteral("Newfrz"), QStringLiteral("Vpvisdflt")});
            if (k < 0) {
                reject(QCoreApplication::translate("host::Commands", "Invalid option keyword."));
                return;
            }
            m_option = k;
            // "?" prints the list and stays at the option prompt.
            if (k == Query)
                listFrozen(od);
            else
                m_step = Step::Names;
            return;
        }
        case Step::Names:
            // The names are kept for the Which and Visibility steps. An empty list returns to the
            // option prompt.
            m_names = a;
            if (a.isEmpty()) {
                m_step = Step::Option;
                return;
            }
            // Newfrz creates layers at once. Vpvisdflt asks Frozen or Thawed next, and Freeze,
            // Thaw and Reset ask which viewports to change.
            if (m_option == Newfrz) {
                newFrozen(od);
                m_step = Step::Option;
            } else if (m_option == Vpvisdflt) {
                m_step = Step::Visibility;
            } else {
                m_step = Step::Which;
            }
            return;
        case Step::Which: {
            m_step = Step::Option;
            // An empty answer means Current (index 1). All takes every viewport of the active
            // layout except the one whose id is 1. Current needs model space active inside a
            // floating viewport; otherwise the answer is rejected.
            const int k = a.isEmpty() ? 1 : matchKeyword(a, {QStringLiteral("All"), QStringLiteral("Current")});
            if (k < 0) {
                reject(QCoreApplication::translate("host::Commands", "Invalid option keyword."));
                return;
            }
            std::vector<EntityId> targets;
            if (k == 0) {
                for (const ViewportInfo &vp : d.viewports(od.activeLayout()))
                    if (vp.id != 1)
                        targets.push_back(vp.entity);
            } else if (od.modelSpaceActive()) {
                targets.push_back(od.activeViewport());
            } else {
                reject(QCoreApplication::translate("host::Commands", "No floating viewport is active."));
                return;
            }
            apply(od, targets);
            return;
        }
        case Step::Visibility: {
            m_step = Step::Option;
            const int k = a.isEmpty() ? 1 : matchKeyword(a, {QStringLiteral("Frozen"), QStringLiteral("Thawed")});
            if (k < 0) {
                reject(QCoreApplication::translate("host::Commands", "Invalid option keyword."));
                return;
            }
            // Only the per-layer default for new viewports changes; existing viewports keep their
            // state.
            const auto layers = matchLayers(d, m_names);
            if (layers.empty())
                print(QCoreApplication::translate("host::Commands", "No matching layer names found."));
            for (LayerId id : layers)
                d.setLayerFrozenInNewViewports(id, k == 0);
            return;
        }
        }
    }

    void apply(OpenDrawing &od, const std::vector<EntityId> &viewports)
    {
        Drawing &d = od.drawing();
        const auto layers = matchLayers(d, m_names);
        if (layers.empty()) {
            print(QCoreApplication::translate("host::Commands", "No matching layer names found."));
            return;
        }
        for (EntityId vp : viewports) {
            for (LayerId id : layers) {
                // Freeze sets true and Thaw sets false. Reset restores each layer's default for
                // new viewports. Every chosen viewport gets every matched layer.
                const bool frozen = m_option == Freeze   ? true
                                    : m_option == Thaw ? false
                                                       : d.layerFrozenInNewViewports(id);
                d.setViewportLayerFrozen(vp, id, frozen);
            }
        }
        od.requestRedraw();
    }

    void newFrozen(OpenDrawing &od)
    {
        Drawing &d = od.drawing();
        // Existing names are printed and skipped. Each new layer is frozen by default in new
        // viewports and frozen in every viewport of layouts 1 onward, skipping the viewport whose
        // id is 1.
        for (const QString &raw : m_names.split(QLatin1Char(','))) {
            const QString name = raw.trimmed();
            if (name.isEmpty())
                continue;
            if (d.findLayer(name) != NoLayer) {
                print(QCoreApplication::translate("host::Commands", "Layer \"%1\" already exists.").arg(name));
                continue;
            }
            const LayerId id = d.addLayer(name);
            d.setLayerFrozenInNewViewports(id, true);
            const int layouts = static_cast<int>(d.layouts().size());
            for (int l = 1; l < layouts; ++l)
                for (const ViewportInfo &vp : d.viewports(l))
                    if (vp.id != 1)
                        d.setViewportLayerFrozen(vp.entity, id, true);
        }
        od.touch();
    }

    void listFrozen(OpenDrawing &od)
    {
        Drawing &d = od.drawing();
        // Listing needs a floating viewport active. It prints that viewport's id and the frozen
        // layers that still exist.
        if (!od.modelSpaceActive()) {
            reject(QCoreApplication::translate("host::Commands", "No floating viewport is active."));
            return;
        }
        for (const ViewportInfo &vp : d.viewports(od.activeLayout())) {
            if (vp.entity != od.activeViewport())
                continue;
            print(QCoreApplication::translate("host::Commands", "Layers currently frozen in viewport %1:").arg(vp.id));
            for (LayerId id : vp.frozenLayers)
                if (d.layerExists(id))
                    print(QStringLiteral("\"%1\"").arg(d.layerName(id)));
        }
    }

    Step m_step = Step::Option;
    int m_option = Query;
    QString m_names;
};

} // namespace

// Each call builds a fresh command, so every run starts at the option prompt with default values.
std::unique_ptr<Command> makeLayerCommand(Host &host)
{
    return std::make_unique<LayerCommand>(host);
}

std::unique_ptr<Command> makeVplayerCommand(Host &host)
{
    return std::make_unique<VplayerCommand>(host);
}

} // namespace host
