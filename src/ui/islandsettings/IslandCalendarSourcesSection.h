#pragma once

#include <QLocale>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace norv {

/**
 * The island settings screen's calendars: the calendar files the reader finds by itself (read
 * only), the files the user added, each with a remove button, and "Add..." opening the calendar
 * chooser, which is where calendar access is granted on Linux. The lists are read again when
 * the section is built and whenever the reader reports a reload; the reader's own search touches
 * the disk and runs on a worker thread. Main thread only.
 */
class IslandCalendarSourcesSection : public QWidget
{
    Q_OBJECT

public:
    /** What the section reads and does; every member may be empty. */
    struct Sources
    {
        /** The calendar files the reader finds by itself; called on a worker thread. */
        std::function<QStringList()> found;
        /** The files and folders the user added, in the order added. */
        std::function<QStringList()> added;
        /** Opens the calendar chooser; what the user picks is added and the reader reloads. */
        std::function<void()> choose;
        /** Removes one added file or folder; the reader reloads. */
        std::function<void(const QString &path)> remove;
        /** Calls `changed` (in the context of `receiver`) after every reload of the reader. */
        std::function<void(QObject *receiver, std::function<void()> changed)> watch;
    };

    IslandCalendarSourcesSection(Sources sources, const QLocale &locale, QWidget *parent = nullptr);

    /** The lists as last shown. */
    QStringList foundShown() const { return m_found; }
    QStringList addedShown() const { return m_added; }
    /** The remove button of an added path, or null. */
    QPushButton *removeButton(const QString &path) const;
    QPushButton *addButton() const { return m_add; }

    /** Reads both lists again (the found one off the UI thread). */
    void refresh();

Q_SIGNALS:
    /** Both lists were read again and shown. */
    void refreshed();

private:
    void showLists(const QStringList &found);
    void clear(QVBoxLayout *layout);

    Sources m_sources;
    QLocale m_locale;
    QStringList m_found;
    QStringList m_added;
    QVBoxLayout *m_foundList = nullptr;
    QVBoxLayout *m_addedList = nullptr;
    QPushButton *m_add = nullptr;
    int m_generation = 0;
};

} // namespace norv
