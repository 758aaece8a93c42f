#pragma once

#include <QObject>
#include <QString>
#include <QTranslator>

#include <memory>

namespace norv {

class AppConfiguration;
class DiagnosticsSink;

/**
 * Qt's own texts (the buttons of standard dialogs, the file dialog, the context menus of text
 * fields) in the interface language: Qt's Russian catalogue is installed while the language is
 * Russian and removed for English, whose texts are Qt's built-in ones. Follows every language
 * change; installing or removing a catalogue sends every widget a LanguageChange event.
 */
class QtTranslations : public QObject
{
    Q_OBJECT

public:
    /** directory holds Qt's catalogues (qtbase_ru.qm); by default Qt's translations path. A
     *  missing catalogue is reported to `diagnostics` when given. */
    explicit QtTranslations(AppConfiguration &config, DiagnosticsSink *diagnostics = nullptr,
                            QString directory = {}, QObject *parent = nullptr);
    ~QtTranslations() override;

    /** Whether a catalogue is installed now. */
    bool installed() const { return m_translator != nullptr; }

private:
    void apply();

    AppConfiguration &m_config;
    DiagnosticsSink *m_diagnostics = nullptr;
    QString m_directory;
    std::unique_ptr<QTranslator> m_translator;
};

} // namespace norv
