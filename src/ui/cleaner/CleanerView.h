#pragma once

#include "core/cleaner/CleanerCategory.h"

#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace norv {

class CleanerEngine;
class CleanerHistoryStore;

/**
 * The smart cleaner's page: what the last scan found, what earlier cleans freed, the custom
 * folders, one card per category, Scan / Stop scan / Clean selected, and the progress of the
 * running operation. It keeps no cleaner state of its own: it follows the engine and the
 * history and calls the engine's operations, which do their disk work off the UI thread.
 */
class CleanerView : public QWidget
{
    Q_OBJECT

public:
    /** Asks for a folder to add; an empty answer means the user cancelled. */
    using FolderChooser = std::function<QString(QWidget *parent)>;

    CleanerView(CleanerEngine &engine, CleanerHistoryStore &history, const QLocale &locale,
                QWidget *parent = nullptr);

    /** Replaces the directory-only file dialog (tests inject a fixed answer). */
    void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }

    /** The open confirmation dialog, or null when none is showing. */
    QMessageBox *confirmationDialog() const { return m_confirm; }

    /** Opens the folder chooser and adds the chosen folder. */
    void addFolder();
    /** Shows the confirmation; confirming starts the clean. */
    void confirmClean();

private:
    void rebuild();
    void rebuildCustomRoots();
    void rebuildCards();
    void updateSummary();
    void updateActions();
    void updateProgress();
    QString formatBytes(qint64 bytes) const;
    QList<CleanerCategory> displayedCategories() const;

    CleanerEngine &m_engine;
    CleanerHistoryStore &m_history;
    QLocale m_locale;
    FolderChooser m_chooseFolder;
    QPointer<QMessageBox> m_confirm;

    QLabel *m_potential = nullptr;
    QWidget *m_lastScanBox = nullptr;
    QLabel *m_lastScan = nullptr;
    QLabel *m_historyTotal = nullptr;
    QLabel *m_historyLast = nullptr;
    QVBoxLayout *m_customRows = nullptr;
    QWidget *m_emptyState = nullptr;
    QVBoxLayout *m_cards = nullptr;
    QPushButton *m_scanButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_cleanButton = nullptr;
    QLabel *m_scanningCategory = nullptr;
    QLabel *m_progressLabel = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_completed = nullptr;
    QLabel *m_failed = nullptr;
};

} // namespace norv
