#include "ui/diagnostics/DiagnosticsView.h"
#include "ui/common/BackgroundWork.h"

#include "core/common/L10n.h"
#include "core/diagnostics/DiagnosticsStore.h"
#include "core/overview/ModuleStates.h"
#include "ui/common/NorvTheme.h"
#include "ui/common/ScreenParts.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace norv {

namespace {

constexpr int kDateRole = Qt::UserRole + 1;

// Two lines per entry: the message in caption size over its date, smaller and secondary.
class EntryDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), option.fontMetrics.height() * 2 + 14};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        painter->save();
        const QRect area = option.rect.adjusted(10, 5, -10, -5);
        QFont caption = option.font;
        caption.setPointSizeF(caption.pointSizeF() * 0.92);
        painter->setFont(caption);
        painter->setPen(option.palette.color(QPalette::Text));
        const QFontMetrics captionMetrics(caption);
        painter->drawText(area.left(), area.top() + captionMetrics.ascent(),
                          captionMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                    Qt::ElideRight, area.width()));
        QFont small = option.font;
        small.setPointSizeF(small.pointSizeF() * 0.8);
        painter->setFont(small);
        painter->setPen(NorvTheme::secondaryText(option.palette));
        painter->drawText(area.left(), area.bottom() - QFontMetrics(small).descent(),
                          index.data(kDateRole).toString());
        painter->restore();
    }
};

QString statusText(const ModuleStates *states, NorvModuleID id, const QLocale &locale)
{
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

    auto *cards = new QGridLayout;
    cards->setHorizontalSpacing(12);
    cards->addWidget(
        makeCard(L10n::tr(QStringLiteral("module.systemMonitor"), m_locale), &m_monitorStatus), 0,
        0);
    cards->addWidget(
        makeCard(L10n::tr(QStringLiteral("module.dynamicIsland"), m_locale), &m_islandStatus), 0,
        1);
    cards->setColumnStretch(0, 1);
    cards->setColumnStretch(1, 1);
    layout->addLayout(cards);

    m_entries = new QListWidget(this);
    m_entries->setObjectName(QStringLiteral("diagnosticsEntries"));
    m_entries->setItemDelegate(new EntryDelegate(m_entries));
    m_entries->setUniformItemSizes(true);
    m_entries->setSelectionMode(QAbstractItemView::NoSelection);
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

    connect(exportButton, &QPushButton::clicked, this, &DiagnosticsView::exportReport);
    connect(clearButton, &QPushButton::clicked, this, [this] { m_services.store->clear(); });
    connect(m_services.store, &DiagnosticsStore::entriesChanged, this,
            &DiagnosticsView::refreshEntries);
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
    m_entries->clear();
    const QLocale system = QLocale::system();
    for (const DiagnosticsEntry &entry : entries) {
        auto *item = new QListWidgetItem(entry.message, m_entries);
        item->setData(kDateRole, system.toString(entry.date.toLocalTime(), QLocale::ShortFormat));
        item->setToolTip(QStringLiteral("[%1] %2").arg(entry.level, entry.category));
    }
}

QString DiagnosticsView::summaryLine(const MachineSummary &summary)
{
    return summary.modelName + QStringLiteral(" \u00B7 ") + summary.osVersionString;
}

MachineSummary DiagnosticsView::currentSummary()
{
    // The summary is normally read when the screen appears; an export right after that waits for
    // nothing but a few small /proc reads.
    if (!m_summary && m_services.machineSummary)
        m_summary = m_services.machineSummary();
    return m_summary.value_or(MachineSummary{});
}

void DiagnosticsView::exportReport()
{
    const QString report = m_services.store->exportReport(summaryLine(currentSummary()));
    const QString proposed = QStringLiteral("norv-diagnostics.txt");
    QString path;
    if (m_services.chooseSavePath) {
        path = m_services.chooseSavePath(this, proposed);
    } else {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        path = QFileDialog::getSaveFileName(this, L10n::tr(QStringLiteral("diag.export"), m_locale),
                                            folder + QLatin1Char('/') + proposed,
                                            QStringLiteral("Text (*.txt);;All files (*)"));
    }
    if (path.isEmpty())
        return;

    auto write = [path, data = report.toUtf8()]() -> QString {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return file.errorString();
        if (file.write(data) != data.size())
            return file.errorString();
        if (!file.commit())
            return file.errorString();
        return {};
    };
    runInBackground(this, write, [this, path](const QString &error) {
        if (!error.isEmpty()) {
            // Say so: a report the user believes saved but that is missing helps nobody.
            auto *box =
                new QMessageBox(QMessageBox::Warning, QStringLiteral("Norv"),
                                L10n::tr(QStringLiteral("diag.export.failed"), m_locale) +
                                    QStringLiteral("\n\n") + path + QStringLiteral("\n") + error,
                                QMessageBox::Ok, this);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        }
        Q_EMIT exportFinished(error.isEmpty(), path);
    });
}

} // namespace norv
