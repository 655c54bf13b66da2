// The host's texts in the user's language: the translation of the host's
// own texts (embedded in the program) and Qt's translation of its standard
// buttons and dialogs, chosen by a locale (the system's, like any Qt
// program).  Installed for as long as the object lives.
#pragma once

#include <QLocale>

#include <memory>

class QTranslator;

namespace host {

class Translations {
public:
    explicit Translations(const QLocale &locale = QLocale::system());
    ~Translations();
    Translations(const Translations &) = delete;
    Translations &operator=(const Translations &) = delete;

    // True when the host's own texts are translated for the locale (English
    // needs none: its texts are the source).
    bool loaded() const { return m_host != nullptr; }

private:
    std::unique_ptr<QTranslator> m_host;
    std::unique_ptr<QTranslator> m_qt;
};

} // namespace host
