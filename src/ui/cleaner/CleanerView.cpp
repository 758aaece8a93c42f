#include "ui/cleaner/CleanerView.h"

#include "core/cleaner/CleanerEngine.h"
#include "core/cleaner/CleanerHistoryStore.h"
#include "core/common/ByteCountFormat.h"
#include "core/common/L10n.h"
#include "ui/common/Icons.h"
#include "ui/common/NorvTheme.h"
#include "ui/common/PlainTextLabels.h"
#include "ui/common/ScreenParts.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace norv {

namespace {

const QColor kSuccessGreen(0x34, 0xc7, 0x59);

using ScreenParts::caption;
using ScreenParts::card;

// The rows are rebuilt from inside their own buttons' signals (a checkbox's toggle changes the
// results, a remove button changes the folders), so they are retired later, never deleted there.
void clearLayout(QVBoxLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->setObjectName(QString());
            for (QObject *child : widget->findChildren<QObject *>())
                child->setObjectName(QString());
            widget->deleteLater();
        }
        delete item;
    }
}

/** A path shortened in the middle to fit the label's width. */
class ElidedLabel : public QLabel
{
public:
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
        setText(fontMetrics().elidedText(m_text, Qt::ElideMiddle, width()));
    }

private:
    QString m_text;
};

} // namespace

CleanerView::CleanerView(CleanerEngine &engine, CleanerHistoryStore &history, const QLocale &locale,
                         QWidget *parent)
    : QWidget(parent)
    , m_engine(engine)
    , m_history(history)
    , m_locale(locale)
{
    setObjectName(QStringLiteral("cleanerView"));
    m_chooseFolder = [this](QWidget *owner) {
        QFileDialog dialog(owner);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setOption(QFileDialog::ReadOnly); // choosing only: no new or renamed folders
        dialog.setLabelText(QFileDialog::Accept,
                            L10n::tr(QStringLiteral("cleaner.custom.add"), m_locale));
        dialog.setWindowTitle(L10n::tr(QStringLiteral("cleaner.custom.add"), m_locale));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };
    const auto tr = [this](const char *key) {
        return L10n::tr(QString::fromLatin1(key), m_locale);
    };

    auto *page = ScreenParts::scrollingPage(this);
    auto *column = new QVBoxLayout(page);
    column->setSpacing(14);

    // 1. Header.
    column->addWidget(ScreenParts::title(tr("cleaner.title"), page));
    column->addWidget(caption(tr("cleaner.subtitle"), page, 1.0));

    // 2. Summary row.
    auto *summary = new QHBoxLayout;
    auto *potentialBox = new QVBoxLayout;
    potentialBox->addWidget(caption(tr("cleaner.potential"), page));
    m_potential = new QLabel(page);
    m_potential->setObjectName(QStringLiteral("cleanerPotential"));
    QFont large = m_potential->font();
    large.setPointSizeF(large.pointSizeF() * 2);
    large.setBold(true);
    m_potential->setFont(large);
    potentialBox->addWidget(m_potential);
    summary->addLayout(potentialBox);
    summary->addStretch();
    m_lastScanBox = new QWidget(page);
    auto *lastScanLayout = new QVBoxLayout(m_lastScanBox);
    lastScanLayout->setContentsMargins(0, 0, 0, 0);
    lastScanLayout->addWidget(caption(tr("cleaner.lastScan"), m_lastScanBox));
    m_lastScan = new QLabel(m_lastScanBox);
    m_lastScan->setObjectName(QStringLiteral("cleanerLastScan"));
    lastScanLayout->addWidget(m_lastScan);
    summary->addWidget(m_lastScanBox);
    column->addLayout(summary);

    // 3. History panel.
    QFrame *historyPanel = card(page);
    auto *historyLayout = new QVBoxLayout(historyPanel);
    auto *historyHeading = new QLabel(tr("cleaner.history"), historyPanel);
    QFont headline = historyHeading->font();
    headline.setBold(true);
    historyHeading->setFont(headline);
    historyLayout->addWidget(historyHeading);
    m_historyTotal = new QLabel(historyPanel);
    m_historyTotal->setObjectName(QStringLiteral("cleanerHistoryTotal"));
    historyLayout->addWidget(m_historyTotal);
    m_historyLast = caption(QString(), historyPanel);
    m_historyLast->setObjectName(QStringLiteral("cleanerHistoryLast"));
    historyLayout->addWidget(m_historyLast);
    column->addWidget(historyPanel);

    // 4. Custom folders.
    QFrame *customPanel = card(page);
    auto *customLayout = new QVBoxLayout(customPanel);
    auto *customHeading = new QLabel(tr("cleaner.custom.title"), customPanel);
    customHeading->setFont(headline);
    customLayout->addWidget(customHeading);
    customLayout->addWidget(caption(tr("cleaner.custom.hint"), customPanel));
    m_customRows = new QVBoxLayout;
    customLayout->addLayout(m_customRows);
    auto *addButton = new QPushButton(tr("cleaner.custom.add"), customPanel);
    addButton->setObjectName(QStringLiteral("cleanerAddFolder"));
    connect(addButton, &QPushButton::clicked, this, &CleanerView::addFolder);
    customLayout->addWidget(addButton, 0, Qt::AlignLeft);
    column->addWidget(customPanel);

    // 5. Categories or the empty state.
    m_emptyState = new QWidget(page);
    m_emptyState->setObjectName(QStringLiteral("cleanerEmptyState"));
    auto *emptyLayout = new QVBoxLayout(m_emptyState);
    auto *emptyTitle = new QLabel(tr("cleaner.empty.title"), m_emptyState);
    emptyTitle->setFont(headline);
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyTitle);
    QLabel *emptyBody = caption(tr("cleaner.empty.body"), m_emptyState, 1.0);
    emptyBody->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyBody);
    column->addWidget(m_emptyState);
    m_cards = new QVBoxLayout;
    column->addLayout(m_cards);

    // 6. Action bar.
    auto *actions = new QHBoxLayout;
    m_scanButton = new QPushButton(tr("cleaner.scan"), page);
    m_scanButton->setObjectName(QStringLiteral("cleanerScanButton"));
    m_scanButton->setDefault(true);
    QPalette accent = m_scanButton->palette();
    accent.setColor(QPalette::Button, NorvTheme::sidebarSelection());
    accent.setColor(QPalette::ButtonText, Qt::white);
    m_scanButton->setPalette(accent);
    connect(m_scanButton, &QPushButton::clicked, this, [this] {
        const QList<CleanerCategory> categories = displayedCategories();
        m_engine.scan({categories.begin(), categories.end()});
    });
    actions->addWidget(m_scanButton);
    m_cancelButton = new QPushButton(tr("cleaner.cancelScan"), page);
    m_cancelButton->setObjectName(QStringLiteral("cleanerCancelButton"));
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { m_engine.cancelScan(); });
    actions->addWidget(m_cancelButton);
    m_cleanButton = new QPushButton(tr("cleaner.cleanSelected"), page);
    m_cleanButton->setObjectName(QStringLiteral("cleanerCleanButton"));
    connect(m_cleanButton, &QPushButton::clicked, this, &CleanerView::confirmClean);
    actions->addWidget(m_cleanButton);
    actions->addStretch();
    column->addLayout(actions);

    // 7. Progress.
    m_scanningCategory = caption(QString(), page);
    m_scanningCategory->setObjectName(QStringLiteral("cleanerScanningCategory"));
    column->addWidget(m_scanningCategory);
    m_progressLabel = new QLabel(page);
    m_progressLabel->setObjectName(QStringLiteral("cleanerProgressLabel"));
    column->addWidget(m_progressLabel);
    m_progress = new QProgressBar(page);
    m_progress->setObjectName(QStringLiteral("cleanerProgress"));
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    column->addWidget(m_progress);
    m_completed = new QLabel(page);
    m_completed->setObjectName(QStringLiteral("cleanerCompleted"));
    QPalette green = m_completed->palette();
    green.setColor(QPalette::WindowText, kSuccessGreen);
    m_completed->setPalette(green);
    column->addWidget(m_completed);
    m_failed = new QLabel(page);
    m_failed->setObjectName(QStringLiteral("cleanerFailed"));
    QPalette red = m_failed->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_failed->setPalette(red);
    column->addWidget(m_failed);
    column->addStretch();

    connect(&m_engine, &CleanerEngine::phaseChanged, this, &CleanerView::rebuild);
    connect(&m_engine, &CleanerEngine::categoryResultsChanged, this, &CleanerView::rebuild);
    connect(&m_engine, &CleanerEngine::scanningCategoryChanged, this, &CleanerView::updateProgress);
    connect(&m_engine, &CleanerEngine::customRootsChanged, this, [this] {
        rebuildCustomRoots();
        rebuild();
    });
    connect(&m_history, &CleanerHistoryStore::recordChanged, this, &CleanerView::updateSummary);
    rebuildCustomRoots();
    rebuild();
}

QString CleanerView::formatBytes(qint64 bytes) const
{
    return ByteCountFormat::string(bytes, m_locale);
}

QList<CleanerCategory> CleanerView::displayedCategories() const
{
    QList<CleanerCategory> categories = cleaner::standardScanCategories();
    if (!m_engine.customRoots().isEmpty())
        categories.append(CleanerCategory::customLocations);
    return categories;
}

void CleanerView::rebuild()
{
    rebuildCards();
    updateSummary();
    updateActions();
    updateProgress();
}

void CleanerView::rebuildCustomRoots()
{
    clearLayout(m_customRows);
    const QStringList roots = m_engine.customRoots();
    if (roots.isEmpty()) {
        QLabel *empty = caption(L10n::tr(QStringLiteral("cleaner.custom.empty"), m_locale), this);
        empty->setObjectName(QStringLiteral("cleanerCustomEmpty"));
        m_customRows->addWidget(empty);
        return;
    }
    for (qsizetype i = 0; i < roots.size(); ++i) {
        auto *row = new QWidget(this);
        row->setObjectName(QStringLiteral("cleanerCustomRow"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *icon = new QLabel(row);
        icon->setPixmap(Icons::tinted(QStringLiteral("folder"), NorvTheme::sidebarSelection(), 16)
                            .pixmap(16, 16));
        layout->addWidget(icon);
        auto *path = new ElidedLabel(roots.at(i), row);
        QFont font = path->font();
        font.setPointSizeF(font.pointSizeF() * 0.9);
        path->setFont(font);
        layout->addWidget(path, 1);
        auto *remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("cleanerRemoveFolder"));
        remove->setIcon(Icons::tinted(QStringLiteral("list-remove"),
                                      palette().color(QPalette::WindowText), 16));
        remove->setText(QStringLiteral("−"));
        remove->setAutoRaise(true);
        connect(remove, &QToolButton::clicked, this, [this, i] { m_engine.removeCustomRoot(i); });
        layout->addWidget(remove);
        m_customRows->addWidget(row);
    }
}

void CleanerView::rebuildCards()
{
    clearLayout(m_cards);
    const QList<CleanerCategoryResult> &results = m_engine.categoryResults();
    const bool scanning = m_engine.phase().kind == CleanerPhase::Kind::scanning;
    const bool empty = results.isEmpty() && !scanning;
    m_emptyState->setVisible(empty);
    if (empty)
        return;
    for (CleanerCategory category : displayedCategories()) {
        const CleanerCategoryResult *result = nullptr;
        for (const CleanerCategoryResult &candidate : results) {
            if (candidate.category == category) {
                result = &candidate;
                break;
            }
        }
        QFrame *frame = card(this);
        frame->setObjectName(QStringLiteral("cleanerCard_") + toString(category));
        auto *layout = new QVBoxLayout(frame);
        auto *check = new QCheckBox(L10n::tr(cleaner::localizationKey(category), m_locale), frame);
        check->setObjectName(QStringLiteral("cleanerCardCheck"));
        QFont headline = check->font();
        headline.setBold(true);
        check->setFont(headline);
        check->setChecked(result != nullptr ? result->isSelected
                                            : cleaner::defaultSelected(category));
        connect(check, &QCheckBox::toggled, this,
                [this, category](bool on) { m_engine.toggleCategory(category, on); });
        layout->addWidget(check);
        layout->addWidget(caption(L10n::tr(cleaner::summaryKey(category), m_locale), frame));
        if (result != nullptr) {
            QLabel *counts = caption(QString::number(result->items.size()) + QStringLiteral(" · ") +
                                         formatBytes(result->totalBytes()),
                                     frame, 0.8);
            counts->setObjectName(QStringLiteral("cleanerCardCounts"));
            layout->addWidget(counts);
        }
        m_cards->addWidget(frame);
    }
}

void CleanerView::updateSummary()
{
    qint64 total = 0;
    for (const CleanerCategoryResult &result : m_engine.categoryResults())
        total += result.totalBytes();
    m_potential->setText(formatBytes(total));
    const CleanerHistoryRecord &record = m_history.record();
    m_lastScanBox->setVisible(record.lastScanDate.has_value());
    if (record.lastScanDate) {
        const QDateTime local = record.lastScanDate->toLocalTime();
        m_lastScan->setText(m_locale.toString(local.date(), QStringLiteral("d MMM yyyy")) +
                            QStringLiteral(", ") +
                            m_locale.toString(local.time(), QLocale::ShortFormat));
    }
    m_historyTotal->setText(L10n::tr(QStringLiteral("cleaner.history.total"), m_locale) +
                            QStringLiteral(": ") + formatBytes(record.totalFreedBytes));
    m_historyLast->setVisible(record.lastCleanDate.has_value());
    if (record.lastCleanDate) {
        m_historyLast->setText(
            L10n::tr(QStringLiteral("cleaner.history.last"), m_locale) + QStringLiteral(": ") +
            m_locale.toString(record.lastCleanDate->toLocalTime(), QLocale::ShortFormat) +
            QStringLiteral(" · ") + formatBytes(record.lastFreedBytes));
    }
}

void CleanerView::updateActions()
{
    const CleanerPhase &phase = m_engine.phase();
    const bool scanning = phase.kind == CleanerPhase::Kind::scanning;
    qint64 selected = 0;
    for (const CleanerCategoryResult &result : m_engine.categoryResults()) {
        if (result.isSelected)
            selected += result.totalBytes();
    }
    m_scanButton->setEnabled(!scanning);
    m_cancelButton->setVisible(scanning);
    m_cleanButton->setEnabled(selected > 0 && !scanning);
}

void CleanerView::updateProgress()
{
    const CleanerPhase &phase = m_engine.phase();
    const bool scanning = phase.kind == CleanerPhase::Kind::scanning;
    const bool cleaning = phase.kind == CleanerPhase::Kind::cleaning;
    const auto category = m_engine.scanningCategory();
    m_scanningCategory->setVisible(scanning && category.has_value());
    if (category)
        m_scanningCategory->setText(L10n::tr(cleaner::localizationKey(*category), m_locale));
    m_progressLabel->setVisible(scanning || cleaning);
    m_progress->setVisible(scanning || cleaning);
    if (scanning || cleaning) {
        m_progressLabel->setText(L10n::tr(scanning ? QStringLiteral("cleaner.scanning")
                                                   : QStringLiteral("cleaner.cleaning"),
                                          m_locale));
        m_progress->setValue(int(std::lround(std::clamp(phase.progress, 0.0, 1.0) * 1000)));
    }
    m_completed->setVisible(phase.kind == CleanerPhase::Kind::completed);
    if (phase.kind == CleanerPhase::Kind::completed)
        m_completed->setText(QStringLiteral("✔ ") +
                             L10n::tr(QStringLiteral("cleaner.freed"), m_locale) +
                             QLatin1Char(' ') + formatBytes(phase.freedBytes));
    m_failed->setVisible(phase.kind == CleanerPhase::Kind::failed);
    m_failed->setText(phase.message);
}

void CleanerView::addFolder()
{
    const QString folder = m_chooseFolder ? m_chooseFolder(this) : QString();
    if (!folder.isEmpty())
        m_engine.addCustomRoot(folder);
}

void CleanerView::confirmClean()
{
    if (m_confirm)
        return;
    auto *box = new QMessageBox(
        QMessageBox::Warning, L10n::tr(QStringLiteral("cleaner.confirm.title"), m_locale),
        L10n::tr(QStringLiteral("cleaner.confirm.message"), m_locale), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("cleanerConfirm"));
    box->setText(L10n::tr(QStringLiteral("cleaner.confirm.title"), m_locale));
    box->setInformativeText(L10n::tr(QStringLiteral("cleaner.confirm.message"), m_locale));
    QPushButton *confirm = box->addButton(L10n::tr(QStringLiteral("action.confirm"), m_locale),
                                          QMessageBox::DestructiveRole);
    confirm->setObjectName(QStringLiteral("cleanerConfirmButton"));
    QPushButton *cancel = box->addButton(L10n::tr(QStringLiteral("action.cancel"), m_locale),
                                         QMessageBox::RejectRole);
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
