/*
 * Installs two Qt translators for a locale: the host's own texts from the embedded resources, and
 * Qt's base translation from Qt's translations path. The destructor removes whichever of them were
 * installed.
 */
#include "host/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace host {

Translations::Translations(const QLocale &locale)
{
    // A translator is kept only when both loading and installing succeed, so the destructor
    // removes only what was installed and loaded() reports false otherwise.
    auto own = std::make_unique<QTranslator>();
    // Built in by the build (the .ts files of src/host/translations).
    if (own->load(locale, QStringLiteral("lamoria_host"), QStringLiteral("_"), QStringLiteral(":/i18n"))
        && QCoreApplication::installTranslator(own.get()))
        m_host = std::move(own);
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(qt.get()))
        m_qt = std::move(qt);
}

Translations::~Translations()
{
    if (m_host)
        QCoreApplication::removeTranslator(m_host.get());
    if (m_qt)
        QCoreApplication::removeTranslator(m_qt.get());
}

} // namespace host
