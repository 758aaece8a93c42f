/*
 * Keeps at most one Qt translator installed for the interface language. The constructor hooks
 * languageChanged and applies once. Each apply drops the current translator and, only for Russian,
 * loads and installs a fresh one. The destructor removes whatever is still installed.
 */
#include "app/QtTranslations.h"

#include "core/base/NorvLogger.h"
#include "core/diagnostics/DiagnosticsSink.h"
#include "core/settings/AppConfiguration.h"
#include "core/settings/SettingsEnums.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace norv {

QtTranslations::QtTranslations(AppConfiguration &config, DiagnosticsSink *diagnostics,
                               QString directory, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_diagnostics(diagnostics)
    , m_directory(directory.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                                      : std::move(directory))
{
    // Connected before the first apply, so every later language switch reruns it.
    connect(&m_config, &AppConfiguration::languageChanged, this, &QtTranslations::apply);
    apply();
}

QtTranslations::~QtTranslations()
{
    // Removed from the application before the unique_ptr deletes it, so Qt never keeps a pointer
    // to a freed translator.
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

void QtTranslations::apply()
{
    // Dropping the old one first means a switch to English ends with nothing installed.
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    if (m_config.language() != AppLanguage::ru)
        return;
    // A catalogue of about 200 KB, mapped rather than read; only on start and on a switch.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          m_directory)) {
        qCWarning(NorvLogger::log(NorvLogCategory::app),
                  "Qt's Russian texts are not in %s (package qt6-translations-l10n); standard "
                  "dialogs stay in English",
                  qUtf8Printable(m_directory));
        if (m_diagnostics) {
            m_diagnostics->report(DiagnosticsLevel::warning, NorvLogCategory::app,
                                  QStringLiteral("diag.event.qtTranslationsMissing"),
                                  {m_directory});
        }
        // On failure m_translator stays null, so installed() reports false and Qt's English texts
        // stay.
        return;
    }
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
}

} // namespace norv
