#pragma once

#include "core/monitor/SystemMonitorModels.h"

#include <QAbstractTableModel>
#include <QLocale>

namespace norv {

/** The process table's four columns (name, CPU, RAM, PID) over rows given whole. */
class ProcessTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { nameColumn, cpuColumn, memoryColumn, pidColumn, columnCount_ };

    ProcessTableModel(const QLocale &locale, QObject *parent = nullptr);

    /** Replaces the rows; does nothing when they are equal. */
    void setRows(const QList<ProcessUsage> &rows);
    const QList<ProcessUsage> &rows() const { return m_rows; }
    /** The row of a pid, or -1. */
    int rowOf(qint32 pid) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QLocale m_locale;
    QList<ProcessUsage> m_rows;
};

} // namespace norv
