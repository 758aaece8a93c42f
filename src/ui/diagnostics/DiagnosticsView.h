#pragma once

#include "core/common/MachineSummary.h"
#include "core/diagnostics/DiagnosticsReport.h"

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
 * in-app log newest first, Clear, and Export of the text report. The machine summary is read off
 * the UI thread every time the screen is shown, and for a report made before that read ended.
 * After an export the screen says where the report went, or that it could not be saved.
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
        /** The report's modules, settings and log as they are now (main thread); unset: only
         *  the log. */
        std::function<DiagnosticsReport()> reportState;
        /** Reads the machine summary; called on a worker thread. */
        std::function<MachineSummary()> machineSummary;
        /** Asks where to save the report, given the proposed path (a folder and a file name);
         *  an empty answer cancels. Defaults to a save dialog. */
        std::function<QString(QWidget *parent, const QString &proposedPath)> chooseSavePath;
        /** The folder the save dialog starts in; defaults to defaultReportFolder(). */
        std::function<QString()> reportFolder;
    };

    DiagnosticsView(Services services, const QLocale &locale, QWidget *parent = nullptr);

    /** The user's documents folder when it exists, else the home folder. */
    static QString defaultReportFolder();

    /** Saves the report: asks for a path, then writes it atomically off the UI thread. */
    void exportReport();

    /** What the screen said about the last export; empty before one. */
    QString exportStatus() const;

Q_SIGNALS:
    /** An export ended: written (true) or failed (false). Not emitted on cancel. */
    void exportFinished(bool written, const QString &path);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeCard(const QString &title, QLabel **valueLabel);
    void refreshStatus();
    void refreshEntries();
    void showExportResult(const QString &path, bool written);

    Services m_services;
    QLocale m_locale;
    std::optional<MachineSummary> m_summary;
    QLabel *m_monitorStatus = nullptr;
    QLabel *m_islandStatus = nullptr;
    QListWidget *m_entries = nullptr;
    QLabel *m_emptyHint = nullptr;
    QLabel *m_exportStatus = nullptr;
};

} // namespace norv
