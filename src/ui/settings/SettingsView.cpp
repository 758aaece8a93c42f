/*
 * Builds the settings screen as a column of group boxes inside a scrolling page and wires each
 * control straight to AppConfiguration, calling the optional service callbacks after each write.
 * Every control gets its stored value before its signal is connected, so filling the screen writes
 * nothing back. The module switches and the side-panel switch also listen for changes made
 * elsewhere and update themselves under a QSignalBlocker, so following a change never re-runs
 * their handlers. Each show starts a fresh read of the machine summary off the UI thread and fills
 * the about block when the result arrives.
 */
#include "ui/settings/SettingsView.h"

#include "core/common/L10n.h"
#include "core/overview/ModuleStates.h"
#include "core/settings/AppConfiguration.h"
#include "ui/common/BackgroundWork.h"
#include "ui/common/NorvTheme.h"
#include "ui/common/ScreenParts.h"
#include "ui/shortcuts/ShortcutsSettingsSection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace norv {

namespace {

// Creates a titled group box with an object name, so each section can be looked up by that name.
QGroupBox *group(const QString &title, const QString &name, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(name);
    return box;
}

// The check state is set while the box has no connections yet, so the initial value emits toggled
// to nobody.
QCheckBox *toggle(const QString &text, const QString &name, bool checked, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(checked);
    return box;
}

// Scales the label's current font, so a 10 pt label at 0.9 becomes 9 pt, and gives it the theme's
// secondary text colour.
void makeSecondary(QLabel *label, double scale)
{
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    NorvTheme::useSecondaryText(label);
}

} // namespace

SettingsView::SettingsView(Services services, const QLocale &locale, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_locale(locale)
{
    setObjectName(QStringLiteral("settingsView"));

    // The sections go into the scrolling page's form widget in the order they appear from top to
    // bottom.
    auto *form = ScreenParts::scrollingPage(this);
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);
    layout->addWidget(buildGeneral());
    layout->addWidget(buildModules());
    layout->addWidget(buildMonitor());
    // The shortcut editor is only added when a shortcut manager was given; otherwise m_shortcuts
    // stays null and shortcutsSection() returns null.
    if (m_services.shortcuts) {
        auto *box = group(L10n::tr(QStringLiteral("settings.shortcuts"), m_locale),
                          QStringLiteral("settingsShortcuts"), form);
        auto *boxLayout = new QVBoxLayout(box);
        m_shortcuts = new ShortcutsSettingsSection(*m_services.shortcuts, m_locale, box);
        boxLayout->addWidget(m_shortcuts);
        layout->addWidget(box);
    }
    layout->addWidget(buildPermissions());
    layout->addWidget(buildAbout());
    layout->addStretch(1);
}

QString SettingsView::intervalLabel(double seconds, const QLocale &locale)
{
    // NaN and infinities show as 0, and finite values lose their fraction toward zero: 2.9 gives 2
    // and -1.5 gives -1.
    const double whole = std::isfinite(seconds) ? std::trunc(seconds) : 0.0;
    return L10n::format(L10n::tr(QStringLiteral("settings.monitor.interval"), locale),
                        {qint64(whole)}, locale);
}

QWidget *SettingsView::buildGeneral()
{
    // Services::config must be set, because every build step dereferences it.
    AppConfiguration &config = *m_services.config;
    auto *box = group(L10n::tr(QStringLiteral("settings.general"), m_locale),
                      QStringLiteral("settingsGeneral"), this);
    auto *layout = new QFormLayout(box);

    auto *language = new QComboBox(box);
    language->setObjectName(QStringLiteral("settingsLanguage"));
    // Each item carries the string form of its value as data; findData looks that string up, and
    // the handler parses it back.
    for (AppLanguage value : {AppLanguage::ru, AppLanguage::en})
        language->addItem(displayName(value), toString(value));
    // If the stored value has no item, findData gives -1 and the combo box shows no selection.
    language->setCurrentIndex(language->findData(toString(config.language())));
    // The write is queued with the configuration as its context, so it is skipped if the
    // configuration is destroyed before the event loop reaches it; only the value is captured, not
    // the combo box.
    connect(language, &QComboBox::currentIndexChanged, this, [&config, language](int) {
        const AppLanguage value = appLanguageFromString(language->currentData().toString());
        // The change rebuilds the window's content, this screen with it: let the combo box
        // finish its signal before it is deleted.
        QTimer::singleShot(0, &config, [&config, value] { config.setLanguage(value); });
    });
    layout->addRow(L10n::tr(QStringLiteral("settings.language"), m_locale), language);

    auto *login = toggle(L10n::tr(QStringLiteral("settings.launchAtLogin"), m_locale),
                         QStringLiteral("settingsLaunchAtLogin"), config.launchAtLogin(), box);
    // The setting is saved first, and the login item is changed only when applyLoginItem was
    // provided.
    connect(login, &QCheckBox::toggled, this, [this, &config](bool on) {
        config.setLaunchAtLogin(on);
        if (m_services.applyLoginItem)
            m_services.applyLoginItem(on);
    });
    layout->addRow(login);

    auto *background = toggle(L10n::tr(QStringLiteral("settings.background"), m_locale),
                              QStringLiteral("settingsBackground"), config.runInBackground(), box);
    // Connected straight to the setter: this switch has no reaction beyond the saved setting.
    connect(background, &QCheckBox::toggled, &config, &AppConfiguration::setRunInBackground);
    layout->addRow(background);

    auto *theme = new QComboBox(box);
    theme->setObjectName(QStringLiteral("settingsTheme"));
    for (AppTheme value : {AppTheme::system, AppTheme::light, AppTheme::dark})
        theme->addItem(L10n::tr(QStringLiteral("settings.theme.") + toString(value), m_locale),
                       toString(value));
    theme->setCurrentIndex(theme->findData(toString(config.theme())));
    connect(theme, &QComboBox::currentIndexChanged, this, [&config, theme](int) {
        config.setTheme(appThemeFromString(theme->currentData().toString()));
    });
    layout->addRow(L10n::tr(QStringLiteral("settings.theme"), m_locale), theme);

    auto *closing = new QComboBox(box);
    closing->setObjectName(QStringLiteral("settingsCloseWindow"));
    // Only two choices are offered, hiding to the background or quitting, and each stores the
    // behaviour's string form as item data.
    closing->addItem(L10n::tr(QStringLiteral("settings.close.hide"), m_locale),
                     toString(CloseWindowBehavior::hideToBackground));
    closing->addItem(L10n::tr(QStringLiteral("settings.close.quit"), m_locale),
                     toString(CloseWindowBehavior::quit));
    closing->setCurrentIndex(closing->findData(toString(config.closeWindowBehavior())));
    connect(closing, &QComboBox::currentIndexChanged, this, [&config, closing](int) {
        config.setCloseWindowBehavior(
            closeWindowBehaviorFromString(closing->currentData().toString()));
    });
    layout->addRow(L10n::tr(QStringLiteral("settings.closeWindow"), m_locale), closing);
    return box;
}

QWidget *SettingsView::buildModules()
{
    AppConfiguration &config = *m_services.config;
    auto *box = group(L10n::tr(QStringLiteral("settings.modules"), m_locale),
                      QStringLiteral("settingsModules"), this);
    auto *layout = new QVBoxLayout(box);
    // states may be null; the switches then read and write the configuration directly and do not
    // follow changes made elsewhere.
    ModuleStates *states = m_services.states;
    // Reads from ModuleStates when it is present, and from the stored configuration otherwise.
    const auto enabled = [states, &config](NorvModuleID module) {
        return states ? states->isEnabled(module) : config.isModuleEnabled(module);
    };
    for (NorvModuleID module : kAllModules) {
        const QString title = L10n::tr(localizationKey(module), m_locale);
        // One switch for each module in kAllModules order, each named "settingsModule." plus the
        // module's string form.
        auto *moduleToggle = toggle(title, QStringLiteral("settingsModule.") + toString(module),
                                    enabled(module), box);
        moduleToggle->setAccessibleName(title);
        // The module is captured by value, so each switch writes only its own module.
        connect(moduleToggle, &QCheckBox::toggled, this, [states, &config, module](bool on) {
            if (states)
                states->setEnabled(module, on);
            else
                config.setModuleEnabled(module, on);
        });
        if (states) {
            // The switch is the connection's context, so the connection ends when the switch is
            // deleted.
            connect(states, &ModuleStates::changed, moduleToggle,
                    [moduleToggle, enabled, module](NorvModuleID id) {
                        // changed fires for any module, so each switch ignores the other modules.
                        if (id != module)
                            return;
                        // Without the blocker, setChecked would emit toggled and write the same
                        // value back into ModuleStates.
                        const QSignalBlocker quiet(moduleToggle);
                        moduleToggle->setChecked(enabled(module));
                    });
        }
        layout->addWidget(moduleToggle);
    }
    auto *hint = new QLabel(L10n::tr(QStringLiteral("settings.island.movedHint"), m_locale), box);
    hint->setObjectName(QStringLiteral("settingsMovedHint"));
    hint->setWordWrap(true);
    makeSecondary(hint, 0.9);
    layout->addWidget(hint);
    return box;
}

QWidget *SettingsView::buildMonitor()
{
    AppConfiguration &config = *m_services.config;
    auto *box = group(L10n::tr(QStringLiteral("settings.monitor"), m_locale),
                      QStringLiteral("settingsMonitor"), this);
    auto *layout = new QVBoxLayout(box);

    auto *intervalRow = new QHBoxLayout;
    auto *label = new QLabel(intervalLabel(config.monitorUpdateInterval(), m_locale), box);
    label->setObjectName(QStringLiteral("settingsIntervalLabel"));
    auto *stepper = new QSpinBox(box);
    stepper->setObjectName(QStringLiteral("settingsInterval"));
    // The stepper allows whole seconds from 1 to 10.
    stepper->setRange(1, 10);
    stepper->setSingleStep(1);
    const double stored = config.monitorUpdateInterval();
    // The stored interval is truncated and clamped into the stepper's range: 2.5 gives 2, 0.4
    // gives 1 and 30 gives 10. A non-finite value starts the stepper at 2.
    stepper->setValue(std::isfinite(stored) ? int(std::clamp(std::trunc(stored), 1.0, 10.0)) : 2);
    // Each change is saved and relabelled, and it is passed on to the sampler in seconds when
    // setSamplerInterval is set.
    connect(stepper, &QSpinBox::valueChanged, this, [this, &config, label](int seconds) {
        config.setMonitorUpdateInterval(seconds);
        label->setText(intervalLabel(seconds, m_locale));
        if (m_services.setSamplerInterval)
            m_services.setSamplerInterval(seconds);
    });
    intervalRow->addWidget(label);
    intervalRow->addWidget(stepper);
    intervalRow->addStretch(1);
    layout->addLayout(intervalRow);

    // One tray readout: its text key and its configuration getter and setter, held as member
    // pointers so that one loop builds every switch.
    struct Readout
    {
        const char *key;
        bool (AppConfiguration::*get)() const;
        void (AppConfiguration::*set)(bool);
    };
    const Readout readouts[] = {
        {"menubar.cpu", &AppConfiguration::trayShowsCPU, &AppConfiguration::setTrayShowsCPU},
        {"menubar.ram", &AppConfiguration::trayShowsRAM, &AppConfiguration::setTrayShowsRAM},
        {"menubar.disk", &AppConfiguration::trayShowsDisk, &AppConfiguration::setTrayShowsDisk},
        {"menubar.temp", &AppConfiguration::trayShowsTemperature,
         &AppConfiguration::setTrayShowsTemperature},
    };
    for (const Readout &readout : readouts) {
        const QString key = QString::fromLatin1(readout.key);
        // The key serves twice: as the text key and, with "settings." in front, as the object
        // name, for example "settings.menubar.cpu".
        auto *readoutToggle = toggle(L10n::tr(key, m_locale), QStringLiteral("settings.") + key,
                                     (config.*readout.get)(), box);
        // The setter's member pointer is connected directly, so toggling calls that setter on the
        // configuration.
        connect(readoutToggle, &QCheckBox::toggled, &config, readout.set);
        layout->addWidget(readoutToggle);
    }

    auto *panel = toggle(L10n::tr(QStringLiteral("sidebar.monitor.enable"), m_locale),
                         QStringLiteral("settingsSidePanel"), config.monitorSidebarEnabled(), box);
    // Saves the setting, then runs showSidePanel or hideSidePanel for the new state; an empty
    // callback is skipped.
    connect(panel, &QCheckBox::toggled, this, [this, &config](bool on) {
        config.setMonitorSidebarEnabled(on);
        const auto &reaction = on ? m_services.showSidePanel : m_services.hideSidePanel;
        if (reaction)
            reaction();
    });
    // The shortcut and the panel's own controls change the setting too.
    connect(&config, &AppConfiguration::monitorSidebarEnabledChanged, panel, [panel, &config] {
        // The blocker keeps setChecked from firing the toggled handler, which would save again and
        // run the show or hide reaction.
        const QSignalBlocker quiet(panel);
        panel->setChecked(config.monitorSidebarEnabled());
    });
    layout->addWidget(panel);

    auto *edgeRow = new QHBoxLayout;
    auto *edgeLabel = new QLabel(L10n::tr(QStringLiteral("sidebar.monitor.edge"), m_locale), box);
    auto *edge = new QComboBox(box);
    edge->setObjectName(QStringLiteral("settingsSidePanelEdge"));
    for (MonitorSidebarEdge value : {MonitorSidebarEdge::left, MonitorSidebarEdge::right})
        edge->addItem(L10n::tr(QStringLiteral("sidebar.edge.") + toString(value), m_locale),
                      toString(value));
    edge->setCurrentIndex(edge->findData(toString(config.monitorSidebarEdge())));
    // Saves the edge, then asks the side panel to move there when repositionSidePanel is set.
    connect(edge, &QComboBox::currentIndexChanged, this, [this, &config, edge](int) {
        config.setMonitorSidebarEdge(monitorSidebarEdgeFromString(edge->currentData().toString()));
        if (m_services.repositionSidePanel)
            m_services.repositionSidePanel();
    });
    edgeRow->addWidget(edgeLabel);
    edgeRow->addWidget(edge);
    edgeRow->addStretch(1);
    layout->addLayout(edgeRow);
    return box;
}

QWidget *SettingsView::buildPermissions()
{
    auto *box = group(L10n::tr(QStringLiteral("settings.permissions"), m_locale),
                      QStringLiteral("settingsPermissions"), this);
    auto *layout = new QGridLayout(box);
    // Column 0 takes all the spare width, so the help buttons keep their natural size on the
    // right.
    layout->setColumnStretch(0, 1);
    // Without permissionRows, the box is built with no rows.
    const QList<PermissionRow> rows =
        m_services.permissionRows ? m_services.permissionRows() : QList<PermissionRow>{};
    int row = 0;
    for (const PermissionRow &permission : rows) {
        auto *texts = new QVBoxLayout;
        auto *title = new QLabel(L10n::tr(permission.titleKey, m_locale), box);
        // Object names end in the permission's id, so each row can be found by that id.
        title->setObjectName(QStringLiteral("settingsPermissionTitle.") + permission.id);
        auto *purpose = new QLabel(L10n::tr(permission.purposeKey, m_locale), box);
        purpose->setWordWrap(true);
        makeSecondary(purpose, 0.8);
        texts->addWidget(title);
        texts->addWidget(purpose);
        auto *help = new QPushButton(QStringLiteral("…"), box);
        help->setObjectName(QStringLiteral("settingsPermissionHelp.") + permission.id);
        // The id is copied into the lambda, so the button does not rely on the row list staying
        // alive.
        connect(help, &QPushButton::clicked, this, [this, id = permission.id] {
            if (m_services.openPermissionHelp)
                m_services.openPermissionHelp(id);
        });
        layout->addLayout(texts, row, 0);
        // Aligned to the top so the button stays beside the title when the purpose text wraps onto
        // more lines.
        layout->addWidget(help, row, 1, Qt::AlignTop);
        ++row;
    }
    return box;
}

QWidget *SettingsView::buildAbout()
{
    auto *box = group(L10n::tr(QStringLiteral("settings.about"), m_locale),
                      QStringLiteral("settingsAbout"), this);
    auto *layout = new QVBoxLayout(box);
    // The version text is joined to "Norv " at compile time from the NORV_VERSION macro.
    auto *version = new QLabel(QStringLiteral("Norv " NORV_VERSION), box);
    version->setObjectName(QStringLiteral("settingsVersion"));
    // The OS and architecture labels start empty, and showSummary fills them once a summary has
    // been read.
    m_osVersion = new QLabel(box);
    m_osVersion->setObjectName(QStringLiteral("settingsOsVersion"));
    m_architecture = new QLabel(box);
    m_architecture->setObjectName(QStringLiteral("settingsArchitecture"));
    layout->addWidget(version);
    layout->addWidget(m_osVersion);
    layout->addWidget(m_architecture);
    return box;
}

void SettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Without machineSummary, the about labels stay empty and summaryRefreshed is never emitted.
    if (!m_services.machineSummary)
        return;
    // Every show starts a new read on a worker thread; the callback keeps the result and displays
    // it.
    runInBackground(this, m_services.machineSummary, [this](MachineSummary summary) {
        m_summary = std::move(summary);
        showSummary();
    });
}

void SettingsView::showSummary()
{
    // m_summary always holds a value here, because showSummary is only called right after it is
    // assigned.
    m_osVersion->setText(m_summary->osVersionString);
    m_architecture->setText(m_summary->architecture);
    Q_EMIT summaryRefreshed();
}

} // namespace norv
