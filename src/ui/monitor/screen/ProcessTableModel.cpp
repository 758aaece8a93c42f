/*
 * A flat table model over a list of processes that is always replaced whole. Each real change
 * resets the model, which drops a view's selection. Cells are formatted with the model's locale,
 * and Qt::UserRole gives the pid in any column.
 */
#include "ui/monitor/screen/ProcessTableModel.h"

#include "core/base/ByteCountFormat.h"
#include "core/common/L10n.h"

namespace norv {

ProcessTableModel::ProcessTableModel(const QLocale &locale, QObject *parent)
    : QAbstractTableModel(parent)
    , m_locale(locale)
{}

// Skipping the reset for identical rows keeps the view's selection and scroll position when a
// refresh brings nothing new.
void ProcessTableModel::setRows(const QList<ProcessUsage> &rows)
{
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

// A linear scan that returns the first row with this pid.
int ProcessTableModel::rowOf(qint32 pid) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id == pid)
            return i;
    }
    return -1;
}

// A valid parent means a child of a cell; a flat table reports none.
int ProcessTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ProcessTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant ProcessTableModel::data(const QModelIndex &index, int role) const
{
    // Guards against a row index from a view that has not yet caught up with a reset.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ProcessUsage &process = m_rows.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case nameColumn:
            return process.name;
        case cpuColumn:
            // CPU is shown with one decimal, for example 3.25 as "3.3%" or "3.2%" depending on the
            // locale's rounding.
            return L10n::format(QStringLiteral("%.1f%%"), {process.cpuPercent}, m_locale);
        case memoryColumn:
            return ByteCountFormat::string(process.memoryBytes, m_locale);
        case pidColumn:
            return QString::number(process.id);
        default:
            return {};
        }
    }
    // The full name is also offered as a tooltip.
    if (role == Qt::ToolTipRole && index.column() == nameColumn)
        return process.name;
    // Every column except the name is right-aligned and vertically centred.
    if (role == Qt::TextAlignmentRole && index.column() != nameColumn)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    // The pid is returned for any column.
    if (role == Qt::UserRole)
        return process.id;
    return {};
}

QVariant ProcessTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the horizontal header has titles.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case nameColumn:
        return L10n::tr(QStringLiteral("monitor.column.process"), m_locale);
    case cpuColumn:
        return L10n::tr(QStringLiteral("monitor.abbr.cpu"), m_locale);
    case memoryColumn:
        return L10n::tr(QStringLiteral("monitor.abbr.ram"), m_locale);
    case pidColumn:
        return L10n::tr(QStringLiteral("monitor.abbr.pid"), m_locale);
    default:
        return {};
    }
}

} // namespace norv
