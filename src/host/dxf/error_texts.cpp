/*
 * Maps automation error numbers to descriptions in the installed language. errorDescription picks
 * an English source text by number, and errorText looks that text up in the "host::AcadError"
 * translation context.
 */
#include "host/dxf/error_texts.h"

#include "acad/acad.h"

#include <QCoreApplication>

namespace host {

QString errorText(const char *source)
{
    // QCoreApplication::translate returns the source text unchanged when no installed translator
    // has an entry for it.
    return QCoreApplication::translate("host::AcadError", source);
}

QString errorDescription(long number)
{
    using namespace acad::err;
    // QT_TRANSLATE_NOOP only marks each literal for extraction into the translation files; the
    // actual lookup happens once, in errorText. Any number without a case keeps this default text.
    const char *text = QT_TRANSLATE_NOOP("host::AcadError", "Invalid input");
    switch (number) {
    case KeyNotFound: text = QT_TRANSLATE_NOOP("host::AcadError", "Key not found"); break;
    case DuplicateKey: text = QT_TRANSLATE_NOOP("host::AcadError", "Duplicate record name"); break;
    case InvalidInput: text = QT_TRANSLATE_NOOP("host::AcadError", "Invalid input"); break;
    case ObjectErased: text = QT_TRANSLATE_NOOP("host::AcadError", "Object was erased"); break;
    case LockedOrInUse: text = QT_TRANSLATE_NOOP("host::AcadError", "Object is referenced"); break;
    case InvalidLayer: text = QT_TRANSLATE_NOOP("host::AcadError", "Invalid layer"); break;
    case InvalidIndex: text = QT_TRANSLATE_NOOP("host::AcadError", "Invalid index"); break;
    case FileError: text = QT_TRANSLATE_NOOP("host::AcadError", "File error"); break;
    case NoDocument: text = QT_TRANSLATE_NOOP("host::AcadError", "No document is open"); break;
    case NotRunning: text = QT_TRANSLATE_NOOP("host::AcadError", "Operation unavailable"); break;
    case HostClosed: text = QT_TRANSLATE_NOOP("host::AcadError", "The drawing host has ended"); break;
    case NotSupported:
        text = QT_TRANSLATE_NOOP("host::AcadError", "Object doesn't support this property or method");
        break;
    default: break;
    }
    return errorText(text);
}

} // namespace host
