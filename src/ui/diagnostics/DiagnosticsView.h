#pragma once

#include "core/common/MachineSummary.h"

#include <QLocale>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

namespace norv {

class DiagnosticsStore;
class ModuleStates;

/**
 * The diagnostics screen: the monitor and island status cards (following ModuleStates), the
 * in-app log newest first, Clear, and Export of the text report. Every time it is shown it reads
 * the machine summary off the UI thread.
 */
class DiagnosticsView : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        DiagnosticsStore *store = nullptr;
        /** The modules' states the cards show; without it both cards read inactive. */
        ModuleStates *states = nullptr;
        /** Reads the machine summary; called on a worker thread. */
        std::function<MachineSummary()> machineSummary;
        /** Asks where to save the report; an empty answer cancels. Defaults to a save dialog. */
        std::function<QString(QWidget *parent, const QString &proposedName)> chooseSavePath;
    };

    DiagnosticsView(Services services, const QLocale &locale, QWidget *parent = nullptr);

    /** "model · OS version" of the summary, as the report's summary line. */
    static QString summaryLine(const MachineSummary &summary);

    /** Saves the report: asks for a path, then writes it atomically off the UI thread. */
    void exportReport();

Q_SIGNALS:
    /** An export ended: written (true) or failed (false). Not emitted on cancel. */
    void exportFinished(bool written, const QString &path);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeCard(const QString &title, QLabel **valueLabel);
    void refreshStatus();
    void refreshEntries();
    MachineSummary currentSummary();

    Services m_services;
    QLocale m_locale;
    std::optional<MachineSummary> m_summary;
    QLabel *m_monitorStatus = nullptr;
    QLabel *m_islandStatus = nullptr;
    QListWidget *m_entries = nullptr;
};

} // namespace norv
