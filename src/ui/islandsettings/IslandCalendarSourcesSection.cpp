/*
 * Shows two lists of calendar paths, the found ones and the added ones, above an Add button, and
 * keeps them current. refresh is the single way in: it runs at construction, after Add or a remove
 * button is clicked, and through the watch callback after each reader reload. It reads the found
 * list off the main thread, then showLists rebuilds both lists from scratch and emits refreshed. A
 * generation counter drops reads that a newer refresh has overtaken, and remove buttons are found
 * again by object name and path rather than kept as pointers.
 */
#include "ui/islandsettings/IslandCalendarSourcesSection.h"

#include "core/common/L10n.h"
#include "ui/common/BackgroundWork.h"
#include "ui/common/ScreenParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace norv {

IslandCalendarSourcesSection::IslandCalendarSourcesSection(Sources sources, const QLocale &locale,
                                                           QWidget *parent)
    : QWidget(parent)
    , m_sources(std::move(sources))
    , m_locale(locale)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(ScreenParts::caption(
        L10n::tr(QStringLiteral("island.calendars.found"), m_locale), this, 0.9, false));
    m_foundList = new QVBoxLayout;
    m_foundList->setSpacing(2);
    layout->addLayout(m_foundList);
    layout->addWidget(ScreenParts::caption(
        L10n::tr(QStringLiteral("island.calendars.added"), m_locale), this, 0.9, false));
    m_addedList = new QVBoxLayout;
    m_addedList->setSpacing(2);
    layout->addLayout(m_addedList);

    m_add = new QPushButton(L10n::tr(QStringLiteral("island.calendars.add"), m_locale), this);
    m_add->setObjectName(QStringLiteral("islandCalendarAdd"));
    // Add stays disabled when no chooser was supplied.
    m_add->setEnabled(bool(m_sources.choose));
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (m_sources.choose)
            m_sources.choose();
        // The chooser may have added without a reload to report (a path that was already
        // there, or nothing readable).
        refresh();
    });
    auto *addRow = new QHBoxLayout;
    addRow->addWidget(m_add);
    addRow->addStretch(1);
    layout->addLayout(addRow);

    // The section passes itself as receiver, so the callback runs in its context; the first
    // refresh below does not wait for a reload.
    if (m_sources.watch)
        m_sources.watch(this, [this] { refresh(); });
    refresh();
}

void IslandCalendarSourcesSection::refresh()
{
    // Each call takes a new number: two quick refreshes get 1 and 2, and if read 1 finishes last
    // its result is dropped because m_generation is then 2.
    const int generation = ++m_generation;
    // With no found function both lists are shown at once with an empty found list, and refreshed
    // is still emitted.
    if (!m_sources.found) {
        showLists({});
        return;
    }
    runInBackground(this, m_sources.found, [this, generation](const QStringList &found) {
        // Only the latest read is shown: an older one may finish after it.
        if (generation == m_generation)
            showLists(found);
    });
}

void IslandCalendarSourcesSection::clear(QVBoxLayout *layout)
{
    // Takes items from the front until the layout is empty; each nested row layout (one per added
    // path) is emptied one level deep and its widgets discarded too.
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Later: a remove button that is being clicked clears its own list.
        const auto discard = [](QWidget *widget) {
            widget->hide();
            // A widget handed to deleteLater stays a child until the event loop deletes it; this
            // mark lets removeButton pass it over.
            widget->setProperty("gone", true);
            widget->deleteLater();
        };
        if (QWidget *widget = item->widget()) {
            discard(widget);
        } else if (QLayout *inner = item->layout()) {
            while (QLayoutItem *innerItem = inner->takeAt(0)) {
                if (QWidget *widget = innerItem->widget())
                    discard(widget);
                delete innerItem;
            }
        }
        delete item;
    }
}

void IslandCalendarSourcesSection::showLists(const QStringList &found)
{
    m_found = found;
    // The added list is read at once on the main thread, unlike the found one.
    m_added = m_sources.added ? m_sources.added() : QStringList{};
    clear(m_foundList);
    clear(m_addedList);
    const QString none = L10n::tr(QStringLiteral("island.calendars.none"), m_locale);

    // An empty list still shows one line, the translated none text.
    if (m_found.isEmpty())
        m_foundList->addWidget(ScreenParts::caption(none, this, 0.85));
    for (const QString &path : std::as_const(m_found)) {
        QLabel *line = ScreenParts::caption(path, this, 0.85);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_foundList->addWidget(line);
    }

    if (m_added.isEmpty())
        m_addedList->addWidget(ScreenParts::caption(none, this, 0.85));
    for (const QString &path : std::as_const(m_added)) {
        auto *row = new QHBoxLayout;
        QLabel *line = ScreenParts::caption(path, this, 0.85, false);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(line, 1);
        auto *remove =
            new QPushButton(L10n::tr(QStringLiteral("island.calendars.remove"), m_locale), this);
        remove->setObjectName(QStringLiteral("islandCalendarRemove"));
        remove->setProperty("path", path);
        remove->setEnabled(bool(m_sources.remove));
        // path is captured by value, so the handler keeps its own copy after the row is cleared;
        // refresh runs whatever remove did.
        connect(remove, &QPushButton::clicked, this, [this, path] {
            if (m_sources.remove)
                m_sources.remove(path);
            refresh();
        });
        row->addWidget(remove);
        m_addedList->addLayout(row);
    }
    emit refreshed();
}

QPushButton *IslandCalendarSourcesSection::removeButton(const QString &path) const
{
    for (QPushButton *button :
         findChildren<QPushButton *>(QStringLiteral("islandCalendarRemove"))) {
        // Matches the property set in showLists and skips buttons already discarded by clear, so
        // after a refresh this gives the new row's button or null.
        if (button->property("path").toString() == path && !button->property("gone").toBool())
            return button;
    }
    return nullptr;
}

} // namespace norv
