#pragma once

#include "core/cleaner/CleanerCategory.h"
#include "ui/cleaner/CleanerReviewModel.h"

#include <QFrame>
#include <QLocale>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeView;

namespace norv {

class CleanerEngine;
struct CleanerCategoryResult;

/**
 * One category on the cleaner screen: its check box (whether a clean deletes it), what it
 * cleans, what the current results hold ("1,234 files · 38.2 MB"), how many files the last
 * clean could not delete, and a disclosure into the review list of its files, where files and
 * folders are ticked or kept for good. Follows the engine; refresh() after each change.
 */
class CleanerCategoryCard : public QFrame
{
    Q_OBJECT

public:
    CleanerCategoryCard(CleanerCategory category, CleanerEngine &engine, const QLocale &locale,
                        CleanerReviewModel::Now now, QWidget *parent = nullptr);

    CleanerCategory category() const { return m_category; }
    /** Reads the category's result, the scan and the clean from the engine again. */
    void refresh();

    bool isReviewOpen() const;
    void setReviewOpen(bool open);
    /** The review list's model; it follows the result only while the list is open. */
    CleanerReviewModel *reviewModel() const { return m_model; }
    QTreeView *reviewList() const { return m_list; }
    /** Keeps the files and folders selected in the review list for good. */
    void keepSelected();

private:
    const CleanerCategoryResult *result() const;
    void showContextMenu(const QPoint &at);
    void updateKeepButton();
    void fitListHeight();

    CleanerCategory m_category;
    CleanerEngine &m_engine;
    QLocale m_locale;
    CleanerReviewModel *m_model = nullptr;

    QCheckBox *m_check = nullptr;
    QLabel *m_counts = nullptr;
    QToolButton *m_disclosure = nullptr;
    QWidget *m_failuresRow = nullptr;
    QLabel *m_failures = nullptr;
    QWidget *m_review = nullptr;
    QTreeView *m_list = nullptr;
    QPushButton *m_keep = nullptr;
};

} // namespace norv
