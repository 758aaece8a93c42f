#pragma once

#include "core/cleaner/CleanerCategory.h"
#include "core/cleaner/CleanerPhase.h"

#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace norv {

class CleanerCategoryCard;
class CleanerEngine;
class CleanerHistoryStore;
class Clock;
class PreferencesStore;

/**
 * The smart cleaner's page. At the top, always in view: what a clean of the selection frees,
 * the last scan, Scan and "Clean selected (size)", the progress of a scan or a clean with its
 * Stop or Cancel, and how the last clean ended. Below, scrolling: banners about folders the
 * cleaner leaves out, one card per category (with its review list), the temp files' minimum
 * age, the always-kept files, the custom folders and the history.
 *
 * It keeps no cleaner state of its own: it follows the engine and the history and calls the
 * engine's operations, which do their disk work off the UI thread.
 */
class CleanerView : public QWidget
{
    Q_OBJECT

public:
    /** Asks for a folder to add; an empty answer means the user cancelled. */
    using FolderChooser = std::function<QString(QWidget *parent)>;

    /** `preferences` holds the temp files' minimum age the engine reads at each scan; `clock`
     *  gives the files' ages. */
    CleanerView(CleanerEngine &engine, CleanerHistoryStore &history, PreferencesStore &preferences,
                const QLocale &locale, const Clock &clock, QWidget *parent = nullptr);

    /** Replaces the directory-only file dialog (tests inject a fixed answer). */
    void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }

    /** The open confirmation dialog, or null when none is showing. */
    QMessageBox *confirmationDialog() const { return m_confirm; }
    /** The card of a category. */
    CleanerCategoryCard *card(CleanerCategory category) const;

    /** Opens the folder chooser and adds the chosen folder, or says why it was refused. */
    void addFolder();
    /** Shows the confirmation naming the files and their size; confirming starts the clean. */
    void confirmClean();

private:
    void onPhaseChanged();
    void rebuild();
    void rebuildCustomRoots();
    void rebuildExclusions();
    void updateBanners();
    void updateCards();
    void updateSummary();
    void updateActions();
    void updateProgress();
    void updateStatus();
    QString formatBytes(qint64 bytes) const;
    QString text(const char *key) const;
    QString formatDate(const QDateTime &date) const;
    QString lastScanDate() const;

    CleanerEngine &m_engine;
    CleanerHistoryStore &m_history;
    PreferencesStore &m_preferences;
    QLocale m_locale;
    FolderChooser m_chooseFolder;
    QPointer<QMessageBox> m_confirm;
    CleanerPhase::Kind m_shownPhase = CleanerPhase::Kind::idle;
    bool m_scanRefused = false;
    bool m_stopping = false;

    QWidget *m_potentialBox = nullptr;
    QLabel *m_potential = nullptr;
    QLabel *m_found = nullptr;
    QWidget *m_lastScanBox = nullptr;
    QLabel *m_lastScan = nullptr;
    QLabel *m_lastScanSummary = nullptr;
    QPushButton *m_scanButton = nullptr;
    QPushButton *m_cleanButton = nullptr;
    QWidget *m_progressRow = nullptr;
    QLabel *m_progressLabel = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_cancelCleanButton = nullptr;
    QLabel *m_status = nullptr;

    QWidget *m_rootBanner = nullptr;
    QWidget *m_skippedBanner = nullptr;
    QLabel *m_skippedText = nullptr;
    QWidget *m_emptyState = nullptr;
    QWidget *m_cardsBox = nullptr;
    QList<CleanerCategoryCard *> m_cards;
    QSpinBox *m_tempAge = nullptr;
    QVBoxLayout *m_exclusionRows = nullptr;
    QVBoxLayout *m_customRows = nullptr;
    QLabel *m_customProblem = nullptr;
    QLabel *m_historyTotal = nullptr;
    QLabel *m_historyLast = nullptr;
};

} // namespace norv
