#include "ui/shortcuts/ShortcutsSettingsSection.h"

#include "core/common/L10n.h"
#include "core/shortcuts/GlobalShortcutManager.h"
#include "core/shortcuts/KeyCodeFormatter.h"
#include "core/shortcuts/KeyCodeTable.h"
#include "ui/common/NorvTheme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace norv {

/** The application-wide key filter of one recording. */
class ShortcutKeyMonitor : public QObject
{
public:
    explicit ShortcutKeyMonitor(ShortcutsSettingsSection &section)
        : m_section(section)
    {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            // Claiming the override keeps menu and window shortcuts from eating the key.
            auto *key = static_cast<QKeyEvent *>(event);
            if (!KeyCodeTable::isModifierKey(key->key())) {
                event->accept();
                return true;
            }
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        return m_section.handleKeyPress(key->key(), key->modifiers(), key->nativeScanCode());
    }

private:
    ShortcutsSettingsSection &m_section;
};

ShortcutsSettingsSection::ShortcutsSettingsSection(GlobalShortcutManager &manager,
                                                   const QLocale &locale, QWidget *parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_locale(locale)
{
    setObjectName(QStringLiteral("shortcutsSection"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_unavailableLabel =
        new QLabel(L10n::tr(QStringLiteral("shortcut.unavailable"), m_locale), this);
    m_unavailableLabel->setObjectName(QStringLiteral("shortcutUnavailable"));
    m_unavailableLabel->setWordWrap(true);
    layout->addWidget(m_unavailableLabel);

    auto *rows = new QGridLayout;
    rows->setColumnStretch(0, 1);
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    int row = 0;
    for (ShortcutAction action : kAllShortcutActions) {
        const QString raw = toString(action);
        auto *title = new QLabel(L10n::tr(localizationKey(action), m_locale), this);
        auto *combination = new QLabel(this);
        combination->setObjectName(QStringLiteral("shortcutCombination.") + raw);
        combination->setFont(mono);
        auto *change = new QPushButton(L10n::tr(QStringLiteral("shortcut.change"), m_locale), this);
        change->setObjectName(QStringLiteral("shortcutChange.") + raw);
        auto *reset = new QPushButton(L10n::tr(QStringLiteral("shortcut.reset"), m_locale), this);
        reset->setObjectName(QStringLiteral("shortcutReset.") + raw);
        connect(change, &QPushButton::clicked, this, [this, action] { startRecording(action); });
        connect(reset, &QPushButton::clicked, this, [this, action] {
            m_manager.reset(action);
            reload();
        });
        rows->addWidget(title, row, 0);
        rows->addWidget(combination, row, 1);
        rows->addWidget(change, row, 2);
        rows->addWidget(reset, row, 3);
        m_comboLabels.append(combination);
        ++row;
    }
    layout->addLayout(rows);

    auto *recordingRow = new QHBoxLayout;
    m_recordingLabel = new QLabel(this);
    m_recordingLabel->setObjectName(QStringLiteral("shortcutRecording"));
    m_cancelButton = new QPushButton(L10n::tr(QStringLiteral("action.cancel"), m_locale), this);
    m_cancelButton->setObjectName(QStringLiteral("shortcutCancel"));
    connect(m_cancelButton, &QPushButton::clicked, this,
            &ShortcutsSettingsSection::cancelRecording);
    recordingRow->addWidget(m_recordingLabel, 1);
    recordingRow->addWidget(m_cancelButton);
    layout->addLayout(recordingRow);

    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("shortcutError"));
    m_errorLabel->setWordWrap(true);
    QPalette errorPalette = m_errorLabel->palette();
    errorPalette.setColor(QPalette::WindowText, Qt::red);
    m_errorLabel->setPalette(errorPalette);
    layout->addWidget(m_errorLabel);

    connect(&m_manager, &GlobalShortcutManager::bindingsChanged, this,
            &ShortcutsSettingsSection::reload);
    connect(&m_manager, &GlobalShortcutManager::hotKeyServiceAvailabilityChanged, this,
            &ShortcutsSettingsSection::refreshStatus);
    reload();
}

ShortcutsSettingsSection::~ShortcutsSettingsSection()
{
    cancelRecording();
}

void ShortcutsSettingsSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    reload();
}

void ShortcutsSettingsSection::reload()
{
    m_bindings = m_manager.allBindings();
    for (int i = 0; i < m_bindings.size() && i < m_comboLabels.size(); ++i) {
        const ShortcutBinding &binding = m_bindings[i];
        m_comboLabels[i]->setText(KeyCodeFormatter::linuxLabel(binding.keyCode, binding.modifiers));
    }
    refreshStatus();
}

void ShortcutsSettingsSection::refreshStatus()
{
    m_unavailableLabel->setVisible(!m_manager.isHotKeyServiceAvailable());
    const bool recording = m_recording.has_value();
    m_recordingLabel->setText(recording ? L10n::tr(QStringLiteral("shortcut.recording"), m_locale) +
                                              QStringLiteral(": ") +
                                              L10n::tr(localizationKey(*m_recording), m_locale)
                                        : QString());
    m_recordingLabel->setVisible(recording);
    m_cancelButton->setVisible(recording);
    m_errorLabel->setText(m_errorMessage);
    m_errorLabel->setVisible(!m_errorMessage.isEmpty());
}

void ShortcutsSettingsSection::startRecording(ShortcutAction action)
{
    cancelRecording();
    m_recording = action;
    auto *monitor = new ShortcutKeyMonitor(*this);
    m_keyMonitor = monitor;
    qApp->installEventFilter(monitor);
    // The error of an earlier attempt stays until a recording succeeds.
    refreshStatus();
}

void ShortcutsSettingsSection::cancelRecording()
{
    if (m_keyMonitor) {
        qApp->removeEventFilter(m_keyMonitor);
        // Later: this may run inside the monitor's own filter call.
        m_keyMonitor->deleteLater();
    }
    m_keyMonitor.clear();
    m_recording.reset();
    if (m_recordingLabel)
        refreshStatus();
}

bool ShortcutsSettingsSection::handleKeyPress(int qtKey, Qt::KeyboardModifiers modifiers,
                                              quint32 nativeScanCode)
{
    if (!m_recording || KeyCodeTable::isModifierKey(qtKey))
        return false;
    std::optional<quint32> keyCode = KeyCodeTable::keyCodeForQtKey(qtKey);
    // Qt gives the Latin key only while Control is held; Super+Shift+M on a Russian layout
    // arrives as "Ь". X key codes are the Linux input codes plus 8.
    constexpr quint32 kX11KeycodeOffset = 8;
    if (!keyCode && nativeScanCode > kX11KeycodeOffset)
        keyCode = KeyCodeTable::keyCodeForEvdevCode(nativeScanCode - kX11KeycodeOffset);
    if (!keyCode) {
        m_errorMessage = L10n::tr(QStringLiteral("shortcut.unsupportedKey"), m_locale);
        refreshStatus();
        return true;
    }
    const ShortcutBinding candidate{*m_recording, *keyCode,
                                    KeyCodeFormatter::modifierMask(modifiers), true};
    if (!m_manager.conflicts(candidate).isEmpty()) {
        m_errorMessage = L10n::tr(QStringLiteral("shortcut.conflict"), m_locale);
        refreshStatus();
        return true;
    }
    m_manager.update(candidate);
    m_errorMessage.clear();
    cancelRecording();
    reload();
    return true;
}

} // namespace norv
