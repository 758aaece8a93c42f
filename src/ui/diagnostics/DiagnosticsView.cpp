/*
 * A diagnostics screen with two module status cards, a log list read from the diagnostics store,
 * and buttons to export or clear it. Services supplies the store, optional module states and
 * optional hooks (machine summary, report state, report folder, save path chooser) that replace
 * built-in defaults when set. The list is rebuilt on each entriesChanged, and the cards are
 * re-read on module changes and on every show. Showing the screen also reads the machine summary
 * on a worker and caches it for export. Export writes the report on a worker, logs a failure into
 * the store, shows the outcome and emits exportFinished.
 */
#include "ui/diagnostics/DiagnosticsView.h"
#include "ui/common/BackgroundWork.h"

#include "core/common/L10n.h"
#include "core/diagnostics/DiagnosticsStore.h"
#include "core/overview/ModuleStates.h"
#include "ui/common/AdaptiveGrid.h"
#include "ui/common/NorvTheme.h"
#include "ui/common/ScreenParts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace norv {

namespace {

// Role that carries each item's localised date text, which the delegate draws as the second line.
constexpr int kDateRole = Qt::UserRole + 1;

// Two lines per entry: the message in caption size over its date, smaller and secondary.
class EntryDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // Two font lines plus 14 px of padding; with a 16 px font a row is 46 px. Uniform item
        // sizes let the list use this one hint for every row.
        return {option.rect.width(), option.fontMetrics.height() * 2 + 14};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // Saving and restoring keeps the font and pen changes below from leaking into the painting
        // of other items.
        painter->save();
        // The 5 px insets top and bottom use 10 of the 14 padding pixels, leaving 4 px between the
        // two lines.
        const QRect area = option.rect.adjusted(10, 5, -10, -5);
        QFont caption = option.font;
        caption.setPointSizeF(caption.pointSizeF() * 0.92);
        painter->setFont(caption);
        painter->setPen(option.palette.color(QPalette::Text));
        const QFontMetrics captionMetrics(caption);
        // The message baseline sits one ascent below the top, and the text is elided on the right
        // so a long message stays on one line.
        painter->drawText(area.left(), area.top() + captionMetrics.ascent(),
                          captionMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                    Qt::ElideRight, area.width()));
        QFont small = option.font;
        small.setPointSizeF(small.pointSizeF() * 0.8);
        painter->setFont(small);
        painter->setPen(NorvTheme::secondaryText(option.palette));
        // The date baseline sits one descent above the bottom of the area; the date is not elided.
        painter->drawText(area.left(), area.bottom() - QFontMetrics(small).descent(),
                          index.data(kDateRole).toString());
        painter->restore();
    }
};

QString statusText(const ModuleStates *states, NorvModuleID id, const QLocale &locale)
{
    // With no module states, both cards read inactive.
    const bool active = states && states->isActive(id);
    return L10n::tr(active ? QStringLiteral("status.active") : QStringLiteral("status.inactive"),
                    locale);
}

} // namespace

DiagnosticsView::DiagnosticsView(Services services, const QLocale &locale, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_locale(locale)
{
    setObjectName(QStringLiteral("diagnosticsView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *cards = new AdaptiveGrid(2, this);
    cards->addWidget(
        makeCard(L10n::tr(QStringLiteral("module.systemMonitor"), m_locale), &m_monitorStatus));
    cards->addWidget(
        makeCard(L10n::tr(QStringLiteral("module.dynamicIsland"), m_locale), &m_islandStatus));
    layout->addWidget(cards);

    m_entries = new QListWidget(this);
    m_entries->setObjectName(QStringLiteral("diagnosticsEntries"));
    // The delegate is parented to the list, so it is deleted with it.
    m_entries->setItemDelegate(new EntryDelegate(m_entries));
    m_entries->setUniformItemSizes(true);
    m_entries->setSelectionMode(QAbstractItemView::NoSelection);
    // An empty log says what will appear in it instead of showing a blank box.
    auto *emptyLayout = new QVBoxLayout(m_entries->viewport());
    m_emptyHint = ScreenParts::caption(L10n::tr(QStringLiteral("diag.log.empty"), m_locale),
                                       m_entries->viewport(), 1.0);
    m_emptyHint->setObjectName(QStringLiteral("diagnosticsEmptyHint"));
    m_emptyHint->setAlignment(Qt::AlignCenter);
    m_emptyHint->setWordWrap(true);
    emptyLayout->addWidget(m_emptyHint, 0, Qt::AlignCenter);
    layout->addWidget(m_entries, 1);

    auto *buttons = new QHBoxLayout;
    auto *exportButton = new QPushButton(L10n::tr(QStringLiteral("diag.export"), m_locale), this);
    exportButton->setObjectName(QStringLiteral("diagnosticsExport"));
    auto *clearButton = new QPushButton(L10n::tr(QStringLiteral("diag.clear"), m_locale), this);
    clearButton->setObjectName(QStringLiteral("diagnosticsClear"));
    buttons->addWidget(exportButton);
    buttons->addWidget(clearButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_exportStatus = ScreenParts::caption(QString(), this);
    m_exportStatus->setObjectName(QStringLiteral("diagnosticsExportStatus"));
    m_exportStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_exportStatus->setVisible(false);
    layout->addWidget(m_exportStatus);

    connect(exportButton, &QPushButton::clicked, this, &DiagnosticsView::exportReport);
    // Clearing only empties the store; the list follows through entriesChanged and
    // refreshEntries().
    connect(clearButton, &QPushButton::clicked, this, [this] { m_services.store->clear(); });
    connect(m_services.store, &DiagnosticsStore::entriesChanged, this,
            &DiagnosticsView::refreshEntries);
    // Module states are optional; without them the cards never update and stay inactive.
    if (m_services.states) {
        connect(m_services.states, &ModuleStates::changed, this, &DiagnosticsView::refreshStatus);
    }
    refreshStatus();
    refreshEntries();
}

QWidget *DiagnosticsView::makeCard(const QString &title, QLabel **valueLabel)
{
    QFrame *card = ScreenParts::card(this);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(14, 10, 14, 10);
    cardLayout->addWidget(ScreenParts::caption(title, card, 1.0));
    *valueLabel = ScreenParts::title(QString(), card, 1.15);
    cardLayout->addWidget(*valueLabel);
    return card;
}

void DiagnosticsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshStatus();
    if (m_services.machineSummary) {
        // Each show starts a new read; its result replaces m_summary, which exportReport() hands
        // to its writer.
        runInBackground(this, m_services.machineSummary,
                        [this](MachineSummary summary) { m_summary = std::move(summary); });
    }
}

void DiagnosticsView::refreshStatus()
{
    m_monitorStatus->setText(statusText(m_services.states, NorvModuleID::systemMonitor, m_locale));
    m_islandStatus->setText(statusText(m_services.states, NorvModuleID::dynamicIsland, m_locale));
}

void DiagnosticsView::refreshEntries()
{
    const QList<DiagnosticsEntry> entries = m_services.store->entries();
    // The whole list is rebuilt on every change rather than updated item by item.
    m_entries->clear();
    m_emptyHint->setVisible(entries.isEmpty());
    for (const DiagnosticsEntry &entry : entries) {
        auto *item = new QListWidgetItem(entry.message, m_entries);
        // Dates are converted to local time and shown in the locale's short format.
        item->setData(kDateRole, m_locale.toString(entry.date.toLocalTime(), QLocale::ShortFormat));
        item->setToolTip(QStringLiteral("[%1] %2").arg(entry.level, entry.category));
    }
}

QString DiagnosticsView::defaultReportFolder()
{
    // The documents folder is often only a name nobody created; the dialog would then start in
    // the working directory.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the documents path is empty or is not an existing
    // directory.
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void DiagnosticsView::exportReport()
{
    DiagnosticsReport report;
    // The reportState hook supplies the whole report; without it the report holds only the current
    // UTC time and the store's present entries.
    if (m_services.reportState) {
        report = m_services.reportState();
    } else {
        report.generated = QDateTime::currentDateTimeUtc();
        report.entries = m_services.store->entries();
    }
    const QString folder =
        m_services.reportFolder ? m_services.reportFolder() : defaultReportFolder();
    // The proposed name comes from the report itself, using the system time zone, and is joined to
    // the chosen folder.
    const QString proposed = QDir(folder).filePath(report.fileName(QTimeZone::systemTimeZone()));
    QString path;
    if (m_services.chooseSavePath) {
        path = m_services.chooseSavePath(this, proposed);
    } else {
        path = QFileDialog::getSaveFileName(
            this, L10n::tr(QStringLiteral("diag.export"), m_locale), proposed,
            L10n::tr(QStringLiteral("diag.export.filter"), m_locale));
    }
    // An empty path means the choice was cancelled: nothing is written and no status is shown.
    if (path.isEmpty())
        return;

    // The summary is normally read when the screen appears; a report made before that read ended
    // reads it on the worker, with the writing.
    auto write = [path, report, known = m_summary, read = m_services.machineSummary,
                  locale = m_locale]() mutable -> QString {
        // The lambda works only on its by-value captures, never on the view. A summary already
        // cached is used; otherwise it is read here on the worker. With neither available,
        // report.machine keeps its default.
        if (known)
            report.machine = *known;
        else if (read)
            report.machine = read();
        const QByteArray data = report.text(locale, QTimeZone::systemTimeZone()).toUtf8();
        QSaveFile file(path);
        // QSaveFile writes to a temporary file and replaces the target only on commit(), so a
        // failed write leaves any earlier file untouched. Each failure returns the file's error
        // text.
        if (!file.open(QIODevice::WriteOnly))
            return file.errorString();
        // A short write counts as a failure, just like a failed open.
        if (file.write(data) != data.size())
            return file.errorString();
        if (!file.commit())
            return file.errorString();
        // An empty string means the report was written.
        return {};
    };
    // The result callback receives the writer's error text, where empty means success, and uses it
    // for the journal entry, the status line and the signal.
    runInBackground(this, write, [this, path](const QString &error) {
        if (!error.isEmpty()) {
            // The journal keeps the system's reason; the screen says it in the user's language.
            m_services.store->report(DiagnosticsLevel::error, NorvLogCategory::app,
                                     QStringLiteral("diag.event.reportFailed"), {path, error});
        }
        showExportResult(path, error.isEmpty());
        Q_EMIT exportFinished(error.isEmpty(), path);
    });
}

void DiagnosticsView::showExportResult(const QString &path, bool written)
{
    // The path is shown with the platform's own separators.
    const QString shownPath = QDir::toNativeSeparators(path);
    m_exportStatus->setText(L10n::format(L10n::tr(written ? QStringLiteral("diag.export.saved")
                                                          : QStringLiteral("diag.export.failed"),
                                                  m_locale),
                                         {shownPath}, m_locale));
    QPalette palette = m_exportStatus->palette();
    // Success is shown in the secondary text colour and failure in the danger colour.
    palette.setColor(QPalette::WindowText,
                     written ? NorvTheme::secondaryText(palette) : NorvTheme::danger());
    m_exportStatus->setPalette(palette);
    m_exportStatus->setVisible(true);
}

QString DiagnosticsView::exportStatus() const
{
    // While the status line is still hidden, no export has finished, so an empty string is
    // returned.
    return m_exportStatus->isHidden() ? QString() : m_exportStatus->text();
}

} // namespace norv
