/*
 * Builds the shortcut editor grid and runs the recording of a new combination. Each action in
 * kAllShortcutActions gets three grid rows (title; combination with its buttons; red status), and
 * reload pairs the i-th binding from the manager's allBindings() with the i-th row, so both must
 * list actions in the same order. reload runs on each show and whenever the manager reports
 * changed bindings, service availability or registrations. startRecording installs a
 * ShortcutKeyMonitor on the application and pauses the manager's hot keys; the monitor passes key
 * presses to handleKeyPress, which either stores a message and keeps recording or updates the
 * manager and ends the recording through cancelRecording, the one place that removes the filter
 * and resumes the hot keys.
 */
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
    // Holds a reference to the section, so it must not outlive it; cancelRecording, also run by
    // the section's destructor, removes and deletes it.
    explicit ShortcutKeyMonitor(ShortcutsSettingsSection &section)
        : m_section(section)
    {}

    // Installed on qApp, so it sees events for every object in the application.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            // Claiming the override keeps menu and window shortcuts from eating the key.
            auto *key = static_cast<QKeyEvent *>(event);
            // Bare modifier keys are not claimed, since handleKeyPress ignores them and they only
            // matter together with the next key.
            if (!KeyCodeTable::isModifierKey(key->key())) {
                event->accept();
                return true;
            }
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Returning handleKeyPress's result swallows a consumed press, so the key does not also
        // reach the focused widget.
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

    // Note shown once for all rows when no hot-key service exists; refreshStatus shows or hides
    // it.
    m_unavailableLabel =
        new QLabel(L10n::tr(QStringLiteral("shortcut.unavailable"), m_locale), this);
    m_unavailableLabel->setObjectName(QStringLiteral("shortcutUnavailable"));
    m_unavailableLabel->setWordWrap(true);
    layout->addWidget(m_unavailableLabel);

    auto *rows = new QGridLayout;
    rows->setColumnStretch(0, 1);
    // Fixed-width system font for the combination text.
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    int row = 0;
    for (ShortcutAction action : kAllShortcutActions) {
        const QString raw = toString(action);
        auto *title = new QLabel(L10n::tr(localizationKey(action), m_locale), this);
        auto *combination = new QLabel(this);
        // Each widget's object name ends with the action's raw name, giving one distinct set per
        // row.
        combination->setObjectName(QStringLiteral("shortcutCombination.") + raw);
        combination->setFont(mono);
        auto *change = new QPushButton(L10n::tr(QStringLiteral("shortcut.change"), m_locale), this);
        change->setObjectName(QStringLiteral("shortcutChange.") + raw);
        auto *clear = new QPushButton(L10n::tr(QStringLiteral("shortcut.clear"), m_locale), this);
        clear->setObjectName(QStringLiteral("shortcutClear.") + raw);
        auto *reset = new QPushButton(L10n::tr(QStringLiteral("shortcut.reset"), m_locale), this);
        reset->setObjectName(QStringLiteral("shortcutReset.") + raw);
        // Why the row's combination does nothing, when the service refused it.
        auto *status = new QLabel(this);
        status->setObjectName(QStringLiteral("shortcutStatus.") + raw);
        status->setWordWrap(true);
        QPalette statusPalette = status->palette();
        statusPalette.setColor(QPalette::WindowText, Qt::red);
        status->setPalette(statusPalette);
        // Each button's lambda captures its own action by value.
        connect(change, &QPushButton::clicked, this, [this, action] { startRecording(action); });
        connect(clear, &QPushButton::clicked, this, [this, action] {
            // Clear and Reset first end any recording, which also resumes the hot keys, then
            // change the binding and redraw the rows at once.
            cancelRecording();
            m_manager.clear(action);
            reload();
        });
        connect(reset, &QPushButton::clicked, this, [this, action] {
            cancelRecording();
            m_manager.reset(action);
            reload();
        });
        // The action's name on a line of its own, so a long (Russian) name wraps instead of
        // pushing the buttons out of a narrow window.
        title->setWordWrap(true);
        // Per action: the title across all four columns, then the combination and its three
        // buttons, then the status across all columns; row advances by 3.
        rows->addWidget(title, row, 0, 1, 4);
        rows->addWidget(combination, row + 1, 0);
        rows->addWidget(change, row + 1, 1);
        rows->addWidget(clear, row + 1, 2);
        rows->addWidget(reset, row + 1, 3);
        rows->addWidget(status, row + 2, 0, 1, 4);
        // Appended in kAllShortcutActions order; reload indexes these lists by position.
        m_comboLabels.append(combination);
        m_statusLabels.append(status);
        row += 3;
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

    // These three manager signals each re-run reload.
    connect(&m_manager, &GlobalShortcutManager::bindingsChanged, this,
            &ShortcutsSettingsSection::reload);
    connect(&m_manager, &GlobalShortcutManager::hotKeyServiceAvailabilityChanged, this,
            &ShortcutsSettingsSection::reload);
    connect(&m_manager, &GlobalShortcutManager::registrationsChanged, this,
            &ShortcutsSettingsSection::reload);
    reload();
}

ShortcutsSettingsSection::~ShortcutsSettingsSection()
{
    // Ending a recording here removes the application-wide filter, which refers to this section,
    // and resumes the hot keys if they were paused.
    cancelRecording();
}

void ShortcutsSettingsSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Refreshes on each show as well as on the manager's signals.
    reload();
}

void ShortcutsSettingsSection::hideEvent(QHideEvent *event)
{
    // Recording holds every hot key released; it must not outlive the screen that shows it.
    cancelRecording();
    QWidget::hideEvent(event);
}

QString ShortcutsSettingsSection::stateText(ShortcutAction action) const
{
    using State = GlobalShortcutManager::HotKeyState;
    // Maps the action's hot-key state to the reason shown under its row; an empty string hides the
    // status label.
    switch (m_manager.hotKeyState(action)) {
    case State::heldByAnotherProgram:
        return L10n::tr(QStringLiteral("shortcut.heldElsewhere"), m_locale);
    case State::needsModifier:
        return L10n::tr(QStringLiteral("shortcut.needsModifier"), m_locale);
    case State::refused:
        // Without any service the note above the rows says it once for all.
        return m_manager.isHotKeyServiceAvailable()
                   ? L10n::tr(QStringLiteral("shortcut.notRegistered"), m_locale)
                   : QString();
    case State::active:
    case State::cleared:
    case State::paused:
        // Active, cleared and paused bindings need no explanation.
        break;
    }
    return {};
}

void ShortcutsSettingsSection::reload()
{
    // Skips work until the error label exists; it is created after every other label refreshStatus
    // uses.
    if (!m_errorLabel)
        return;
    m_bindings = m_manager.allBindings();
    // Bounded by both lists, so bindings beyond the rows, or rows beyond the bindings, are left
    // alone.
    for (int i = 0; i < m_bindings.size() && i < m_comboLabels.size(); ++i) {
        const ShortcutBinding &binding = m_bindings[i];
        m_comboLabels[i]->setText(
            binding.isEnabled ? KeyCodeFormatter::linuxLabel(binding.keyCode, binding.modifiers)
                              : L10n::tr(QStringLiteral("shortcut.none"), m_locale));
        const QString state = stateText(binding.action);
        m_statusLabels[i]->setText(state);
        m_statusLabels[i]->setVisible(!state.isEmpty());
    }
    refreshStatus();
}

void ShortcutsSettingsSection::refreshStatus()
{
    m_unavailableLabel->setVisible(!m_manager.isHotKeyServiceAvailable());
    const bool recording = m_recording.has_value();
    // While recording this reads the recording text, a colon and the action's title; otherwise it
    // is empty and hidden along with Cancel.
    m_recordingLabel->setText(recording ? L10n::tr(QStringLiteral("shortcut.recording"), m_locale) +
                                              QStringLiteral(": ") +
                                              L10n::tr(localizationKey(*m_recording), m_locale)
                                        : QString());
    m_recordingLabel->setVisible(recording);
    m_cancelButton->setVisible(recording);
    // The error text survives reloads until a successful recording clears m_errorMessage.
    m_errorLabel->setText(m_errorMessage);
    m_errorLabel->setVisible(!m_errorMessage.isEmpty());
}

void ShortcutsSettingsSection::startRecording(ShortcutAction action)
{
    // Ends any earlier recording first, so only one filter is ever installed and the hot keys are
    // not paused twice.
    cancelRecording();
    m_recording = action;
    // Held through a QPointer, which becomes null once the monitor is deleted.
    auto *monitor = new ShortcutKeyMonitor(*this);
    m_keyMonitor = monitor;
    qApp->installEventFilter(monitor);
    // Norv's own hot keys would take their combinations before the recorder sees them.
    m_manager.setHotKeysPaused(true);
    // The error of an earlier attempt stays until a recording succeeds.
    refreshStatus();
}

void ShortcutsSettingsSection::cancelRecording()
{
    // Read before m_recording is reset, so the hot keys are resumed only when this call really
    // ended a recording; cancelling with nothing recorded leaves the pause untouched.
    const bool wasRecording = m_recording.has_value();
    if (m_keyMonitor) {
        qApp->removeEventFilter(m_keyMonitor);
        // Later: this may run inside the monitor's own filter call.
        m_keyMonitor->deleteLater();
    }
    // Drops the pointer now although deletion is deferred, so isMonitoring turns false at once.
    m_keyMonitor.clear();
    m_recording.reset();
    if (wasRecording)
        m_manager.setHotKeysPaused(false);
    // Skips refreshStatus while the recording label does not exist yet.
    if (m_recordingLabel)
        refreshStatus();
}

bool ShortcutsSettingsSection::handleKeyPress(int qtKey, Qt::KeyboardModifiers modifiers,
                                              quint32 nativeScanCode)
{
    // Outside a recording nothing is consumed; a lone modifier is left to travel with the next
    // key.
    if (!m_recording || KeyCodeTable::isModifierKey(qtKey))
        return false;
    std::optional<quint32> keyCode = KeyCodeTable::keyCodeForQtKey(qtKey);
    // Qt gives the Latin key only while Control is held; Super+Shift+M on a Russian layout
    // arrives as "Ь". X key codes are the Linux input codes plus 8.
    constexpr quint32 kX11KeycodeOffset = 8;
    // Falls back to the key's physical position; the check skips codes of 8 or less, including the
    // 0 of an unknown code, which would otherwise wrap the unsigned subtraction. Native code 58,
    // for example, is looked up as 50.
    if (!keyCode && nativeScanCode > kX11KeycodeOffset)
        keyCode = KeyCodeTable::keyCodeForEvdevCode(nativeScanCode - kX11KeycodeOffset);
    // Each refusal below stores a message and returns true, so the press is swallowed and
    // recording continues.
    if (!keyCode) {
        m_errorMessage = L10n::tr(QStringLiteral("shortcut.unsupportedKey"), m_locale);
        refreshStatus();
        return true;
    }
    // The candidate is an enabled binding; modifierMask turns Qt's modifier flags into the
    // manager's mask.
    const ShortcutBinding candidate{*m_recording, *keyCode,
                                    KeyCodeFormatter::modifierMask(modifiers), true};
    // A key without Super, Alt or Ctrl would be taken from every application.
    if (!GlobalShortcutManager::hasRequiredModifier(candidate.modifiers)) {
        m_errorMessage = L10n::tr(QStringLiteral("shortcut.needsModifier"), m_locale);
        refreshStatus();
        return true;
    }
    // Only the first conflicting action is named in the message.
    if (const QList<ShortcutAction> taken = m_manager.conflicts(candidate); !taken.isEmpty()) {
        m_errorMessage =
            L10n::format(L10n::tr(QStringLiteral("shortcut.conflict"), m_locale),
                         {L10n::tr(localizationKey(taken.first()), m_locale)}, m_locale);
        refreshStatus();
        return true;
    }
    // Commits at once: update the binding, clear the old error, end the recording (resuming the
    // hot keys) and redraw the rows.
    m_manager.update(candidate);
    m_errorMessage.clear();
    cancelRecording();
    reload();
    return true;
}

} // namespace norv
