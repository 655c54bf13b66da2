// The descriptions of the errors the host raises through the automation
// interface, in the language of the installed translation ("Key not found"
// in English, its Japanese text under a Japanese locale).
#pragma once

#include <QString>

namespace host {

// The standard description of an automation error number.
QString errorDescription(long number);

// A text of the automation errors' translation context (the English source
// marked with QT_TRANSLATE_NOOP("host::AcadError", ...)).
QString errorText(const char *source);

} // namespace host
