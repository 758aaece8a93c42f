/*
 * Builds the cleaner screen: a header that stays in view, holding the potential saving, last scan,
 * scan and clean buttons, a progress row and a status line, above a scrolling page of banners, an
 * empty state, one card per category, the temporary-file age option, kept paths, custom folders
 * and history. Engine and history signals drive the update functions; rebuild() runs updateCards,
 * updateSummary, updateActions, updateProgress and updateStatus in that order. m_shownPhase,
 * m_scanRefused and m_stopping carry state between signals: a refusal stays shown until a scan
 * phase begins, and a stop request until the phase leaves cleaning. Deletion starts only from the
 * confirmation box.
 */
#include "ui/cleaner/CleanerView.h"

#include "core/base/Clock.h"
#include "core/cleaner/CleanerEngine.h"
#include "core/cleaner/CleanerHistoryStore.h"
#include "core/cleaner/CleanerRootPolicy.h"
#include "core/common/L10n.h"
#include "core/settings/PreferencesStore.h"
#include "ui/cleaner/CleanerCategoryCard.h"
#include "ui/cleaner/CleanerText.h"
#include "ui/common/Icons.h"
#include "ui/common/NorvTheme.h"
#include "ui/common/PlainTextLabels.h"
#include "ui/common/ScreenParts.h"

#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace norv {

namespace {

using ScreenParts::caption;

// The rows are rebuilt from inside their own buttons' signals (a remove button changes the
// list), so they are retired later, never deleted there.
void clearLayout(QVBoxLayout *layout)
{
    // takeAt(0) is repeated until it returns null, so the layout ends empty. Old rows are hidden
    // and their object names cleared, so a lookup by name finds only the new rows while the old
    // ones wait for deleteLater.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->setObjectName(QString());
            for (QObject *child : widget->findChildren<QObject *>())
                child->setObjectName(QString());
            widget->deleteLater();
        }
        // Only the layout item is deleted at once; its widget waits for the event loop.
        delete item;
    }
}

/** A path shortened in the middle to fit the label's width. */
class ElidedLabel : public QLabel
{
public:
    // The full text is kept in m_text and shown whole in the tool tip. The Ignored horizontal
    // policy stops the label from asking for the full text's width, so it can shrink down to 40
    // pixels.
    ElidedLabel(const QString &text, QWidget *parent)
        : QLabel(parent)
        , m_text(text)
    {
        setToolTip(plainToolTip(text));
        setMinimumWidth(40);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setText(text);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // Elision always starts from the full text, so a label that grows shows more of the path
        // again; cutting in the middle keeps both the start and the file or folder name at the
        // end.
        setText(fontMetrics().elidedText(m_text, Qt::ElideMiddle, width()));
    }

private:
    QString m_text;
};

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

/** A status colour, or (`color` invalid) the inherited text colour, which follows theme
 *  switches. */
void setTextColor(QLabel *label, const QColor &color)
{
    // An empty palette drops any colour set before, so the label goes back to the inherited
    // colour.
    if (!color.isValid()) {
        label->setPalette(QPalette());
        return;
    }
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

/** A row of a path list: folder icon, the path shortened to fit, and a remove button. */
QWidget *pathRow(const QString &path, const char *rowName, const char *removeName,
                 std::function<void()> remove, QWidget *parent)
{
    // Every row of one list gets the same row and button object names.
    auto *row = new QWidget(parent);
    row->setObjectName(QLatin1String(rowName));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *icon = new QLabel(row);
    icon->setPixmap(
        Icons::tinted(QStringLiteral("folder"), NorvTheme::sidebarSelection(), 16).pixmap(16, 16));
    layout->addWidget(icon);
    auto *label = new ElidedLabel(path, row);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    label->setFont(font);
    layout->addWidget(label, 1);
    auto *button = new QToolButton(row);
    button->setObjectName(QLatin1String(removeName));
    // The remove icon is tinted anew from the palette's text colour whenever the palette changes.
    NorvTheme::followPalette(button, [](QWidget *w, const QPalette &palette) {
        static_cast<QToolButton *>(w)->setIcon(
            Icons::tinted(QStringLiteral("list-remove"), palette.color(QPalette::WindowText), 16));
    });
    button->setText(QStringLiteral("−"));
    button->setAutoRaise(true);
    // With `row` as context the connection ends when the row is destroyed; `remove` runs inside
    // the click, which is why clearLayout only retires rows later.
    QObject::connect(button, &QToolButton::clicked, row, std::move(remove));
    layout->addWidget(button);
    return row;
}

} // namespace

CleanerView::CleanerView(CleanerEngine &engine, CleanerHistoryStore &history,
                         PreferencesStore &preferences, const QLocale &locale, const Clock &clock,
                         QWidget *parent)
    : QWidget(parent)
    , m_engine(engine)
    , m_history(history)
    , m_preferences(preferences)
    , m_locale(locale)
{
    setObjectName(QStringLiteral("cleanerView"));
    // The default folder chooser returns the first selected folder, or an empty string when the
    // dialog is cancelled or nothing is selected; addFolder treats an empty string as no choice.
    m_chooseFolder = [this](QWidget *owner) {
        QFileDialog dialog(owner);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setOption(QFileDialog::ReadOnly); // choosing only: no new or renamed folders
        dialog.setLabelText(QFileDialog::Accept, text("cleaner.custom.add"));
        dialog.setWindowTitle(text("cleaner.custom.add"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(10);

    // The header stays in view while the categories scroll: the shell shows the title above.
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("cleanerHeader"));
    auto *top = new QVBoxLayout(header);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(8);
    top->addWidget(caption(text("cleaner.subtitle"), header));

    auto *summary = new QHBoxLayout;
    m_potentialBox = new QWidget(header);
    auto *potentialLayout = new QVBoxLayout(m_potentialBox);
    potentialLayout->setContentsMargins(0, 0, 0, 0);
    potentialLayout->setSpacing(2);
    potentialLayout->addWidget(caption(text("cleaner.potential"), m_potentialBox));
    m_potential = new QLabel(m_potentialBox);
    m_potential->setObjectName(QStringLiteral("cleanerPotential"));
    QFont large = m_potential->font();
    large.setPointSizeF(large.pointSizeF() * 2);
    large.setBold(true);
    m_potential->setFont(large);
    potentialLayout->addWidget(m_potential);
    m_found = caption(QString(), m_potentialBox);
    m_found->setObjectName(QStringLiteral("cleanerFound"));
    potentialLayout->addWidget(m_found);
    summary->addWidget(m_potentialBox, 1);
    m_lastScanSummary = caption(QString(), header, 1.0);
    m_lastScanSummary->setObjectName(QStringLiteral("cleanerLastScanSummary"));
    summary->addWidget(m_lastScanSummary, 1);
    m_lastScanBox = new QWidget(header);
    auto *lastScanLayout = new QVBoxLayout(m_lastScanBox);
    lastScanLayout->setContentsMargins(0, 0, 0, 0);
    QLabel *lastScanCaption = caption(text("cleaner.lastScan"), m_lastScanBox);
    lastScanCaption->setWordWrap(false);
    lastScanLayout->addWidget(lastScanCaption);
    m_lastScan = new QLabel(m_lastScanBox);
    m_lastScan->setObjectName(QStringLiteral("cleanerLastScan"));
    lastScanLayout->addWidget(m_lastScan);
    lastScanLayout->addStretch();
    summary->addWidget(m_lastScanBox, 0, Qt::AlignTop);
    top->addLayout(summary);

    auto *actions = new QHBoxLayout;
    m_scanButton = new QPushButton(text("cleaner.scan"), header);
    m_scanButton->setObjectName(QStringLiteral("cleanerScanButton"));
    // Only the Active and Inactive groups get the accent, so the Disabled group keeps the style's
    // own colours.
    QPalette accent = m_scanButton->palette();
    // Disabled, the button looks like any disabled button.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        accent.setColor(group, QPalette::Button, NorvTheme::sidebarSelection());
        accent.setColor(group, QPalette::ButtonText, Qt::white);
    }
    m_scanButton->setPalette(accent);
    // A scan always covers the standard categories; custom locations are added only while at least
    // one custom root exists.
    connect(m_scanButton, &QPushButton::clicked, this, [this] {
        QList<CleanerCategory> categories = cleaner::standardScanCategories();
        if (!m_engine.customRoots().isEmpty())
            categories.append(CleanerCategory::customLocations);
        m_engine.scan({categories.begin(), categories.end()});
    });
    actions->addWidget(m_scanButton);
    m_cleanButton = new QPushButton(header);
    m_cleanButton->setObjectName(QStringLiteral("cleanerCleanButton"));
    connect(m_cleanButton, &QPushButton::clicked, this, &CleanerView::confirmClean);
    actions->addWidget(m_cleanButton);
    actions->addStretch();
    top->addLayout(actions);

    m_progressRow = new QWidget(header);
    auto *progressLayout = new QHBoxLayout(m_progressRow);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    m_progressLabel = new QLabel(m_progressRow);
    m_progressLabel->setObjectName(QStringLiteral("cleanerProgressLabel"));
    progressLayout->addWidget(m_progressLabel);
    m_progress = new QProgressBar(m_progressRow);
    m_progress->setObjectName(QStringLiteral("cleanerProgress"));
    // A range of 1000 gives the fraction steps of one tenth of a percent; updateProgress scales to
    // it.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    progressLayout->addWidget(m_progress, 1);
    m_cancelButton = new QPushButton(text("cleaner.cancelScan"), m_progressRow);
    m_cancelButton->setObjectName(QStringLiteral("cleanerCancelButton"));
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { m_engine.cancelScan(); });
    progressLayout->addWidget(m_cancelButton);
    m_cancelCleanButton = new QPushButton(text("cleaner.cancelClean"), m_progressRow);
    m_cancelCleanButton->setObjectName(QStringLiteral("cleanerCancelCleanButton"));
    // The stop is noted before the engine is asked, so the label reads "stopping" and the cancel
    // button is disabled at once; onPhaseChanged clears the flag when the phase leaves cleaning.
    connect(m_cancelCleanButton, &QPushButton::clicked, this, [this] {
        m_stopping = true;
        m_engine.cancelClean();
        updateProgress();
    });
    progressLayout->addWidget(m_cancelCleanButton);
    top->addWidget(m_progressRow);

    m_status = new QLabel(header);
    m_status->setObjectName(QStringLiteral("cleanerCompleted"));
    m_status->setWordWrap(true);
    top->addWidget(m_status);
    outer->addWidget(header);

    // Everything below scrolls.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("cleanerScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
    auto *page = new QWidget(scroll);
    scroll->setWidget(page);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 6, 0);
    column->setSpacing(12);

    QFrame *rootBanner = ScreenParts::card(page);
    m_rootBanner = rootBanner;
    m_rootBanner->setObjectName(QStringLiteral("cleanerRootBanner"));
    auto *rootLayout = new QVBoxLayout(rootBanner);
    rootLayout->addWidget(heading(text("cleaner.banner.root"), rootBanner));
    column->addWidget(m_rootBanner);

    QFrame *skippedBanner = ScreenParts::card(page);
    m_skippedBanner = skippedBanner;
    m_skippedBanner->setObjectName(QStringLiteral("cleanerSkippedBanner"));
    auto *skippedLayout = new QVBoxLayout(skippedBanner);
    skippedLayout->addWidget(heading(text("cleaner.banner.skipped"), skippedBanner));
    m_skippedText = caption(QString(), skippedBanner, 0.9, false);
    m_skippedText->setObjectName(QStringLiteral("cleanerSkippedRoots"));
    skippedLayout->addWidget(m_skippedText);
    column->addWidget(m_skippedBanner);

    m_emptyState = new QWidget(page);
    m_emptyState->setObjectName(QStringLiteral("cleanerEmptyState"));
    auto *emptyLayout = new QVBoxLayout(m_emptyState);
    QLabel *emptyTitle = heading(text("cleaner.empty.title"), m_emptyState);
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyTitle);
    QLabel *emptyBody = caption(text("cleaner.empty.body"), m_emptyState, 1.0);
    emptyBody->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyBody);
    column->addWidget(m_emptyState);

    m_cardsBox = new QWidget(page);
    auto *cardsLayout = new QVBoxLayout(m_cardsBox);
    cardsLayout->setContentsMargins(0, 0, 0, 0);
    cardsLayout->setSpacing(12);
    // The cards read the time through a pointer to `clock`, so the clock has to outlive them.
    const Clock *time = &clock;
    for (CleanerCategory category : kAllCleanerCategories) {
        auto *card = new CleanerCategoryCard(
            category, m_engine, m_locale, [time] { return time->now(); }, m_cardsBox);
        m_cards.append(card);
        cardsLayout->addWidget(card);
    }
    column->addWidget(m_cardsBox);

    QFrame *options = ScreenParts::card(page);
    auto *optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(heading(text("cleaner.options.title"), options));
    auto *ageRow = new QHBoxLayout;
    QLabel *ageLabel = new QLabel(text("cleaner.options.tempAge"), options);
    ageLabel->setWordWrap(true);
    ageRow->addWidget(ageLabel, 1);
    m_tempAge = new QSpinBox(options);
    m_tempAge->setObjectName(QStringLiteral("cleanerTempAge"));
    // The range is 0 to one year in hours (8760); the stored value, or the engine's default when
    // none is stored, is clamped to the same range before it is shown.
    m_tempAge->setRange(0, 24 * 365);
    m_tempAge->setSuffix(text("cleaner.options.hoursSuffix"));
    m_tempAge->setValue(int(std::clamp<qint64>(
        m_preferences.intValue(QString::fromLatin1(CleanerEngine::tempMinAgeHoursKey))
            .value_or(CleanerEngine::defaultTempMinAgeHours),
        0, 24 * 365)));
    ageLabel->setBuddy(m_tempAge);
    // The handler is connected after setValue, so showing the stored value does not write it back;
    // each later change is saved at once.
    connect(m_tempAge, &QSpinBox::valueChanged, this, [this](int hours) {
        m_preferences.setInteger(QString::fromLatin1(CleanerEngine::tempMinAgeHoursKey), hours);
    });
    ageRow->addWidget(m_tempAge, 0, Qt::AlignTop);
    optionsLayout->addLayout(ageRow);
    optionsLayout->addWidget(caption(text("cleaner.options.tempAgeHint"), options, 0.85));
    column->addWidget(options);

    QFrame *kept = ScreenParts::card(page);
    kept->setObjectName(QStringLiteral("cleanerExclusions"));
    auto *keptLayout = new QVBoxLayout(kept);
    keptLayout->addWidget(heading(text("cleaner.kept.title"), kept));
    keptLayout->addWidget(caption(text("cleaner.kept.hint"), kept));
    m_exclusionRows = new QVBoxLayout;
    keptLayout->addLayout(m_exclusionRows);
    column->addWidget(kept);

    QFrame *customPanel = ScreenParts::card(page);
    auto *customLayout = new QVBoxLayout(customPanel);
    customLayout->addWidget(heading(text("cleaner.custom.title"), customPanel));
    customLayout->addWidget(caption(text("cleaner.custom.hint"), customPanel));
    m_customRows = new QVBoxLayout;
    customLayout->addLayout(m_customRows);
    auto *addButton = new QPushButton(text("cleaner.custom.add"), customPanel);
    addButton->setObjectName(QStringLiteral("cleanerAddFolder"));
    connect(addButton, &QPushButton::clicked, this, &CleanerView::addFolder);
    customLayout->addWidget(addButton, 0, Qt::AlignLeft);
    m_customProblem = new QLabel(customPanel);
    m_customProblem->setObjectName(QStringLiteral("cleanerCustomProblem"));
    m_customProblem->setWordWrap(true);
    setTextColor(m_customProblem, NorvTheme::danger());
    m_customProblem->hide();
    customLayout->addWidget(m_customProblem);
    column->addWidget(customPanel);

    QFrame *historyPanel = ScreenParts::card(page);
    auto *historyLayout = new QVBoxLayout(historyPanel);
    historyLayout->addWidget(heading(text("cleaner.history"), historyPanel));
    m_historyTotal = new QLabel(historyPanel);
    m_historyTotal->setObjectName(QStringLiteral("cleanerHistoryTotal"));
    historyLayout->addWidget(m_historyTotal);
    m_historyLast = caption(QString(), historyPanel);
    m_historyLast->setObjectName(QStringLiteral("cleanerHistoryLast"));
    historyLayout->addWidget(m_historyLast);
    column->addWidget(historyPanel);
    column->addStretch();

    connect(&m_engine, &CleanerEngine::phaseChanged, this, &CleanerView::onPhaseChanged);
    // Both signals run a full rebuild, so the buttons and progress reflect the scan's end only
    // after the results and phase have arrived.
    connect(&m_engine, &CleanerEngine::categoryResultsChanged, this, &CleanerView::rebuild);
    // A scan's end reaches the results and the phase before the scan is let go.
    connect(&m_engine, &CleanerEngine::activeScanTaskChanged, this, &CleanerView::rebuild);
    connect(&m_engine, &CleanerEngine::scanningCategoryChanged, this, [this] {
        updateCards();
        updateProgress();
    });
    connect(&m_engine, &CleanerEngine::scanRefused, this, [this] {
        m_scanRefused = true;
        updateStatus();
    });
    // A change of custom roots rebuilds their rows first, then the cards, since the
    // custom-locations card is shown only while roots exist.
    connect(&m_engine, &CleanerEngine::customRootsChanged, this, [this] {
        rebuildCustomRoots();
        rebuild();
    });
    connect(&m_engine, &CleanerEngine::exclusionsChanged, this, &CleanerView::rebuildExclusions);
    connect(&m_history, &CleanerHistoryStore::recordChanged, this, [this] {
        updateSummary();
        updateCards(); // the empty state gives way to the last scan's summary
    });
    // The shown phase starts as the engine's current one, so the first phase signal is compared
    // with real state.
    m_shownPhase = m_engine.phase().kind;
    // The lists and banners are filled once here; after that only the engine's change signals
    // rebuild them.
    rebuildCustomRoots();
    rebuildExclusions();
    updateBanners();
    rebuild();
}

QString CleanerView::text(const char *key) const
{
    return L10n::tr(QString::fromLatin1(key), m_locale);
}

QString CleanerView::formatBytes(qint64 bytes) const
{
    return CleanerText::bytes(bytes, m_locale);
}

// A linear search over the cards; null when no card has that category.
CleanerCategoryCard *CleanerView::card(CleanerCategory category) const
{
    for (CleanerCategoryCard *card : m_cards) {
        if (card->category() == category)
            return card;
    }
    return nullptr;
}

// While a clean runs, each progress step repeats the cleaning phase; those signals only move the
// progress row instead of rebuilding everything.
void CleanerView::onPhaseChanged()
{
    const CleanerPhase::Kind kind = m_engine.phase().kind;
    if (kind == m_shownPhase && kind == CleanerPhase::Kind::cleaning) {
        updateProgress(); // the many progress steps of a clean touch nothing else
        return;
    }
    // A new scan clears an earlier refusal, and any phase other than cleaning ends a pending stop.
    if (kind == CleanerPhase::Kind::scanning)
        m_scanRefused = false;
    if (kind != CleanerPhase::Kind::cleaning)
        m_stopping = false;
    m_shownPhase = kind;
    rebuild();
}

void CleanerView::rebuild()
{
    updateCards();
    updateSummary();
    updateActions();
    updateProgress();
    updateStatus();
}

// Each row captures its index, and removal goes to the engine by that index; the engine's change
// signal then rebuilds the rows, so indices match the list shown. An empty list gets a placeholder
// line.
void CleanerView::rebuildCustomRoots()
{
    clearLayout(m_customRows);
    const QStringList roots = m_engine.customRoots();
    if (roots.isEmpty()) {
        QLabel *empty = caption(text("cleaner.custom.empty"), this);
        empty->setObjectName(QStringLiteral("cleanerCustomEmpty"));
        m_customRows->addWidget(empty);
    }
    for (qsizetype i = 0; i < roots.size(); ++i) {
        m_customRows->addWidget(pathRow(
            roots.at(i), "cleanerCustomRow", "cleanerRemoveFolder",
            [this, i] { m_engine.removeCustomRoot(i); }, this));
    }
    updateBanners();
}

// Kept paths are shown with the home written as "~" and removed from the engine by index, the same
// way as custom roots.
void CleanerView::rebuildExclusions()
{
    clearLayout(m_exclusionRows);
    const QStringList paths = m_engine.exclusions();
    if (paths.isEmpty()) {
        QLabel *empty = caption(text("cleaner.kept.empty"), this, 0.85);
        empty->setObjectName(QStringLiteral("cleanerExclusionsEmpty"));
        m_exclusionRows->addWidget(empty);
    }
    for (qsizetype i = 0; i < paths.size(); ++i) {
        m_exclusionRows->addWidget(pathRow(
            CleanerText::withTilde(paths.at(i), QDir::homePath()), "cleanerExclusionRow",
            "cleanerRemoveExclusion", [this, i] { m_engine.removeExclusion(i); }, this));
    }
}

// The root banner follows whether the engine runs as root. Each skipped root becomes one bullet
// line: with a source the variable pattern is used and the source becomes its first argument, then
// come the path, the reason and the categories joined by ", ". The path passes through encodeName
// and displayName so it stays one bounded line.
void CleanerView::updateBanners()
{
    m_rootBanner->setVisible(m_engine.runsAsRoot());
    QStringList lines;
    const QString home = QDir::homePath();
    for (const CleanerSkippedRoot &root : m_engine.skippedRoots()) {
        QStringList categories;
        for (CleanerCategory category : root.categories)
            categories.append(L10n::tr(cleaner::localizationKey(category), m_locale));
        const QString reason = L10n::tr(cleaner::localizationKey(root.problem), m_locale);
        const QString where =
            CleanerText::displayName(QFile::encodeName(CleanerText::withTilde(root.path, home)));
        const QString pattern = root.source.isEmpty() ? text("cleaner.banner.skippedFolder")
                                                      : text("cleaner.banner.skippedVariable");
        QVariantList arguments;
        if (!root.source.isEmpty())
            arguments << root.source;
        arguments << where << reason << categories.join(QStringLiteral(", "));
        lines.append(QStringLiteral("• ") + L10n::format(pattern, arguments, m_locale));
    }
    m_skippedText->setText(lines.join(u'\n'));
    m_skippedBanner->setVisible(!lines.isEmpty());
}

// Cards show while there are results or a scan runs. The empty state shows only when no cards show
// and the history holds no last scan. The custom-locations card is hidden without custom roots,
// and only cards that are shown are refreshed, and only while the card box is visible.
void CleanerView::updateCards()
{
    const bool hasResults = !m_engine.categoryResults().isEmpty();
    const bool scanning = m_engine.isScanActive();
    const bool showCards = hasResults || scanning;
    m_emptyState->setVisible(!showCards && !m_history.record().lastScanDate.has_value());
    m_cardsBox->setVisible(showCards);
    const bool custom = !m_engine.customRoots().isEmpty();
    for (CleanerCategoryCard *card : std::as_const(m_cards)) {
        const bool shown = card->category() != CleanerCategory::customLocations || custom;
        card->setVisible(shown);
        if (shown && showCards)
            card->refresh();
    }
}

// The date is turned to local time and written with the locale's month names, followed by the
// locale's short time.
QString CleanerView::formatDate(const QDateTime &date) const
{
    const QDateTime local = date.toLocalTime();
    return m_locale.toString(local.date(), QStringLiteral("d MMM yyyy")) + QStringLiteral(", ") +
           m_locale.toString(local.time(), QLocale::ShortFormat);
}

// Empty when the history has no scan.
QString CleanerView::lastScanDate() const
{
    const CleanerHistoryRecord &record = m_history.record();
    return record.lastScanDate ? formatDate(*record.lastScanDate) : QString();
}

// With results, the header shows the selected bytes and the total found over all results; with
// none but a recorded scan, it shows that scan's date and found bytes instead; with neither, both
// are hidden. History figures are always refreshed.
void CleanerView::updateSummary()
{
    const CleanerHistoryRecord &record = m_history.record();
    const QList<CleanerCategoryResult> &results = m_engine.categoryResults();
    const bool hasResults = !results.isEmpty();
    // After a restart the results are gone but the history remembers the last scan: that scan
    // is what the header speaks of, and nothing claims a figure for files not in view.
    const bool restored = !hasResults && record.lastScanDate.has_value();
    m_potentialBox->setVisible(hasResults);
    m_lastScanBox->setVisible(hasResults && record.lastScanDate.has_value());
    m_lastScanSummary->setVisible(restored);
    if (restored)
        m_lastScanSummary->setText(
            L10n::format(text("cleaner.lastScan.summary"),
                         {lastScanDate(), formatBytes(record.lastScanFoundBytes)}, m_locale));
    if (hasResults) {
        m_potential->setText(formatBytes(m_engine.selectedBytes()));
        qsizetype files = 0;
        qint64 total = 0;
        // Files and bytes are summed over every category; zero files overall gives the "nothing
        // left" text instead of a count.
        for (const CleanerCategoryResult &result : results) {
            files += result.items.size();
            total += result.totalBytes();
        }
        m_found->setText(
            files == 0 ? text("cleaner.nothingLeft")
                       : L10n::format(text("cleaner.found"),
                                      {formatBytes(total), CleanerText::files(files, m_locale)},
                                      m_locale));
        m_lastScan->setText(lastScanDate());
    }
    m_historyTotal->setText(text("cleaner.history.total") + QStringLiteral(": ") +
                            formatBytes(record.totalFreedBytes));
    // The last-clean line shows only when a clean has been recorded.
    m_historyLast->setVisible(record.lastCleanDate.has_value());
    if (record.lastCleanDate) {
        m_historyLast->setText(text("cleaner.history.last") + QStringLiteral(": ") +
                               formatDate(*record.lastCleanDate) + QStringLiteral(" · ") +
                               formatBytes(record.lastFreedBytes));
    }
}

// Scanning is blocked while a scan or clean runs. The clean button names the selected size when
// anything is selected and is enabled only with a selection and nothing running.
void CleanerView::updateActions()
{
    const bool busy = m_engine.isScanActive() || m_engine.isCleaning();
    const qsizetype selected = m_engine.selectedCount();
    m_scanButton->setEnabled(!busy);
    m_cleanButton->setText(selected > 0
                               ? L10n::format(text("cleaner.cleanSelected.size"),
                                              {formatBytes(m_engine.selectedBytes())}, m_locale)
                               : text("cleaner.cleanSelected"));
    m_cleanButton->setEnabled(selected > 0 && !busy);
}

// The row and its cancel buttons show only while scanning or cleaning, each cancel button for its
// own phase. The progress fraction is clamped to 0..1, scaled and rounded: 0.4567 gives 457 of
// 1000.
void CleanerView::updateProgress()
{
    const CleanerPhase &phase = m_engine.phase();
    const bool scanning = phase.kind == CleanerPhase::Kind::scanning;
    const bool cleaning = phase.kind == CleanerPhase::Kind::cleaning;
    m_progressRow->setVisible(scanning || cleaning);
    m_cancelButton->setVisible(scanning);
    m_cancelCleanButton->setVisible(cleaning);
    if (scanning) {
        const auto category = m_engine.scanningCategory();
        m_progressLabel->setText(
            category
                ? L10n::format(text("cleaner.scanning.category"),
                               {L10n::tr(cleaner::localizationKey(*category), m_locale)}, m_locale)
                : text("cleaner.scanning"));
    } else if (cleaning) {
        m_progressLabel->setText(m_stopping
                                     ? text("cleaner.stopping")
                                     : L10n::format(text("cleaner.cleaning.progress"),
                                                    {CleanerText::number(phase.done, m_locale),
                                                     CleanerText::number(phase.total, m_locale)},
                                                    m_locale));
        m_cancelCleanButton->setEnabled(!m_stopping);
    }
    if (scanning || cleaning)
        m_progress->setValue(int(std::lround(std::clamp(phase.progress, 0.0, 1.0) * 1000)));
}

// A refused scan takes precedence unless a scan is running; then a completed phase; then a failed
// one with its message. Any other phase leaves the message empty and the label hidden.
void CleanerView::updateStatus()
{
    const CleanerPhase &phase = m_engine.phase();
    QString message;
    QColor color;
    if (m_scanRefused && phase.kind != CleanerPhase::Kind::scanning) {
        message = text("cleaner.refused");
    } else if (phase.kind == CleanerPhase::Kind::completed) {
        // Parts are joined with spaces: a stopped clean that deleted 3 files and failed none reads
        // "stopped" then the deletion count, with no colour.
        QStringList parts;
        if (phase.cancelled)
            parts << text("cleaner.done.stopped");
        if (phase.done > 0)
            parts << CleanerText::counted(QStringLiteral("cleaner.done.deleted."), phase.done,
                                          m_locale, {formatBytes(phase.freedBytes)});
        else
            parts << text("cleaner.done.nothing");
        if (phase.failedCount > 0)
            parts << CleanerText::counted(QStringLiteral("cleaner.done.failed."), phase.failedCount,
                                          m_locale);
        message = parts.join(u' ');
        // Failures colour the line as danger; success colour, and the check mark with it, need
        // deleted files, freed bytes and no cancel.
        if (phase.failedCount > 0)
            color = NorvTheme::danger();
        else if (phase.done > 0 && phase.freedBytes > 0 && !phase.cancelled)
            color = NorvTheme::success();
        if (color == NorvTheme::success())
            message = QStringLiteral("✔ ") + message;
    } else if (phase.kind == CleanerPhase::Kind::failed) {
        message = phase.message;
        color = NorvTheme::danger();
    }
    setTextColor(m_status, color);
    m_status->setText(message);
    m_status->setVisible(!message.isEmpty());
}

// An empty choice returns before anything changes, so an earlier refusal message stays as it was.
// Otherwise the engine judges the folder, and a problem other than none shows the folder and the
// localized reason.
void CleanerView::addFolder()
{
    const QString folder = m_chooseFolder ? m_chooseFolder(this) : QString();
    if (folder.isEmpty())
        return;
    const CleanerRootProblem problem = m_engine.addCustomRoot(folder);
    m_customProblem->setVisible(problem != CleanerRootProblem::none);
    if (problem != CleanerRootProblem::none) {
        m_customProblem->setText(
            L10n::format(text("cleaner.custom.refused"),
                         {CleanerText::displayName(
                              QFile::encodeName(CleanerText::withTilde(folder, QDir::homePath()))),
                          L10n::tr(cleaner::localizationKey(problem), m_locale)},
                         m_locale));
    }
}

// Nothing opens while m_confirm holds a box, with no selection, or during a clean. Cancel is both
// the default and the escape button and the delete button is not auto-default, so Enter and Escape
// never delete. The count and size are taken when the box opens; open() returns at once, the box
// deletes itself on close, and cleaning starts only when the delete button is clicked.
void CleanerView::confirmClean()
{
    const qsizetype count = m_engine.selectedCount();
    if (m_confirm || count == 0 || m_engine.isCleaning())
        return;
    auto *box = new QMessageBox(QMessageBox::Warning, text("cleaner.confirm.windowTitle"),
                                QString(), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("cleanerConfirm"));
    box->setTextFormat(Qt::PlainText);
    box->setText(CleanerText::counted(QStringLiteral("cleaner.confirm.question."), count, m_locale,
                                      {formatBytes(m_engine.selectedBytes())}));
    box->setInformativeText(text("cleaner.confirm.message"));
    QPushButton *confirm =
        box->addButton(text("cleaner.confirm.delete"), QMessageBox::DestructiveRole);
    confirm->setObjectName(QStringLiteral("cleanerConfirmButton"));
    confirm->setAutoDefault(false);
    QPushButton *cancel = box->addButton(text("action.cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cleanerConfirmCancel"));
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::buttonClicked, this, [this, confirm](QAbstractButton *button) {
        if (button == confirm)
            m_engine.cleanSelected();
    });
    m_confirm = box;
    box->open();
}

} // namespace norv
