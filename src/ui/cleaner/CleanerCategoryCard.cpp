/*
 * Builds and updates one category's card on the cleaner screen, reading everything from the
 * CleanerEngine and writing the user's choices straight back to it. The check box, the review
 * list's ticks and the keep actions all call the engine, and the card does not change its own
 * state from them; refresh() pulls the engine's state back into the widgets, with signals blocked
 * where a write would echo. The review panel starts hidden: opening it through setReviewOpen()
 * fills the CleanerReviewModel from the current result, and closing it empties the model. The
 * list's height follows its visible rows through fitListHeight(), which runs again on every
 * expand, collapse and model reset.
 */
#include "ui/cleaner/CleanerCategoryCard.h"

#include "core/cleaner/CleanerEngine.h"
#include "core/common/L10n.h"
#include "ui/cleaner/CleanerText.h"
#include "ui/common/NorvTheme.h"
#include "ui/common/ScreenParts.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace norv {

CleanerCategoryCard::CleanerCategoryCard(CleanerCategory category, CleanerEngine &engine,
                                         const QLocale &locale, CleanerReviewModel::Now now,
                                         QWidget *parent)
    : QFrame(parent)
    , m_category(category)
    , m_engine(engine)
    , m_locale(locale)
{
    setObjectName(QStringLiteral("cleanerCard_") + toString(category));
    setAutoFillBackground(true);
    {
        // Only the palette of a standard card is needed, so a temporary card is built, its palette
        // is copied and the frame is deleted at once.
        QFrame *model = ScreenParts::card(this);
        setPalette(model->palette());
        delete model;
    }
    // Translates a Latin-1 key in this card's locale; used for the fixed review texts.
    const auto tr = [this](const char *key) {
        return L10n::tr(QString::fromLatin1(key), m_locale);
    };

    auto *layout = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    m_check = new QCheckBox(L10n::tr(cleaner::localizationKey(category), m_locale), this);
    m_check->setObjectName(QStringLiteral("cleanerCardCheck"));
    QFont bold = m_check->font();
    bold.setBold(true);
    m_check->setFont(bold);
    // The box only reports the user's choice to the engine; refresh() sets it back from the result
    // under a QSignalBlocker so that mirroring does not toggle the category again.
    connect(m_check, &QCheckBox::toggled, this,
            [this](bool on) { m_engine.toggleCategory(m_category, on); });
    header->addWidget(m_check);
    header->addStretch();
    m_counts = new QLabel(this);
    m_counts->setObjectName(QStringLiteral("cleanerCardCounts"));
    header->addWidget(m_counts);
    m_disclosure = new QToolButton(this);
    m_disclosure->setObjectName(QStringLiteral("cleanerCardReview"));
    m_disclosure->setCheckable(true);
    m_disclosure->setAutoRaise(true);
    m_disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_disclosure->setArrowType(Qt::RightArrow);
    m_disclosure->setText(tr("cleaner.review.show"));
    connect(m_disclosure, &QToolButton::toggled, this, &CleanerCategoryCard::setReviewOpen);
    // Cards without files keep the button's room, so every card's figures line up.
    QSizePolicy keepRoom = m_disclosure->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_disclosure->setSizePolicy(keepRoom);
    header->addWidget(m_disclosure);
    layout->addLayout(header);
    layout->addWidget(
        ScreenParts::caption(L10n::tr(cleaner::summaryKey(category), m_locale), this));

    m_failuresRow = new QWidget(this);
    auto *failuresLayout = new QHBoxLayout(m_failuresRow);
    failuresLayout->setContentsMargins(0, 0, 0, 0);
    m_failures = new QLabel(m_failuresRow);
    m_failures->setObjectName(QStringLiteral("cleanerCardFailures"));
    QPalette red = m_failures->palette();
    red.setColor(QPalette::WindowText, NorvTheme::danger());
    m_failures->setPalette(red);
    failuresLayout->addWidget(m_failures);
    // Opens the review sorted by the note column in ascending order, where failed files sort
    // before the rest and folders with more failures come first, then expands each folder that
    // holds a failure.
    auto *why = new QPushButton(tr("cleaner.review.showFailures"), m_failuresRow);
    why->setObjectName(QStringLiteral("cleanerCardShowFailures"));
    why->setFlat(true);
    connect(why, &QPushButton::clicked, this, [this] {
        setReviewOpen(true);
        m_list->sortByColumn(CleanerReviewModel::noteColumn, Qt::AscendingOrder);
        for (int row = 0; row < m_model->rowCount(); ++row) {
            const QModelIndex folder = m_model->index(row, 0);
            if (folder.data(CleanerReviewModel::failedRole).toBool())
                m_list->expand(folder);
        }
    });
    failuresLayout->addWidget(why);
    failuresLayout->addStretch();
    layout->addWidget(m_failuresRow);

    m_review = new QWidget(this);
    m_review->setObjectName(QStringLiteral("cleanerReviewPanel"));
    auto *reviewLayout = new QVBoxLayout(m_review);
    reviewLayout->setContentsMargins(0, 4, 0, 0);
    auto *tools = new QHBoxLayout;
    tools->addWidget(ScreenParts::caption(tr("cleaner.review.hint"), m_review, 0.85), 1);
    m_keep = new QPushButton(tr("cleaner.review.keep"), m_review);
    m_keep->setObjectName(QStringLiteral("cleanerAlwaysKeep"));
    m_keep->setToolTip(tr("cleaner.review.keepHint"));
    connect(m_keep, &QPushButton::clicked, this, &CleanerCategoryCard::keepSelected);
    tools->addWidget(m_keep, 0, Qt::AlignTop);
    reviewLayout->addLayout(tools);

    // The model gets the clock it uses for ages; ticks made in the list go to the engine as lists
    // of entry indexes rather than being stored in the model.
    m_model = new CleanerReviewModel(m_locale, std::move(now), this);
    m_model->setTickHandler([this](const QList<qsizetype> &entries, bool ticked) {
        m_engine.setTicked(m_category, entries, ticked);
    });
    m_list = new QTreeView(m_review);
    m_list->setObjectName(QStringLiteral("cleanerReviewList"));
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setModel(m_model);
    QHeaderView *columns = m_list->header();
    // Only the name column stretches; the others get the fixed widths set below.
    columns->setStretchLastSection(false);
    columns->setSectionResizeMode(CleanerReviewModel::nameColumn, QHeaderView::Stretch);
    // Fixed widths: measuring contents would visit every row of a large list.
    const QFontMetrics metrics(m_list->font());
    columns->resizeSection(CleanerReviewModel::sizeColumn,
                           metrics.horizontalAdvance(QStringLiteral("000.0 MB__")) + 16);
    // The age column is as wide as the widest of its header and a few sample age texts, plus 28
    // pixels.
    int ageWidth = metrics.horizontalAdvance(
        m_model->headerData(CleanerReviewModel::ageColumn, Qt::Horizontal).toString());
    for (const QString &sample :
         {L10n::tr(QStringLiteral("cleaner.age.now"), m_locale),
          CleanerText::counted(QStringLiteral("cleaner.age.hours."), 23, m_locale),
          CleanerText::counted(QStringLiteral("cleaner.age.months."), 11, m_locale),
          CleanerText::counted(QStringLiteral("cleaner.age.days."), 59, m_locale)})
        ageWidth = std::max(ageWidth, metrics.horizontalAdvance(sample));
    columns->resizeSection(CleanerReviewModel::ageColumn, ageWidth + 28);
    columns->resizeSection(CleanerReviewModel::noteColumn, 220);
    // The indicator is set before sorting is enabled, so the view sorts once by size, largest
    // first, when sorting is switched on.
    columns->setSortIndicator(CleanerReviewModel::sizeColumn, Qt::DescendingOrder);
    m_list->setSortingEnabled(true);
    connect(m_list, &QWidget::customContextMenuRequested, this,
            &CleanerCategoryCard::showContextMenu);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CleanerCategoryCard::updateKeepButton);
    // A reset clears the selection, so the button is checked again here too.
    connect(m_model, &QAbstractItemModel::modelReset, this, &CleanerCategoryCard::updateKeepButton);
    // The list is as tall as its rows, up to a screenful; it scrolls beyond that.
    for (auto changed : {&QTreeView::expanded, &QTreeView::collapsed})
        connect(m_list, changed, this, &CleanerCategoryCard::fitListHeight);
    connect(m_model, &QAbstractItemModel::modelReset, this, &CleanerCategoryCard::fitListHeight);
    reviewLayout->addWidget(m_list);
    layout->addWidget(m_review);
    // Hidden means closed: isReviewOpen() reads this state, so the card starts with the review
    // closed and the keep button disabled.
    m_review->hide();
    updateKeepButton();
}

// Searches the engine's results on each call for this card's category; nullptr means the engine
// holds no result for it.
const CleanerCategoryResult *CleanerCategoryCard::result() const
{
    for (const CleanerCategoryResult &candidate : m_engine.categoryResults()) {
        if (candidate.category == m_category)
            return &candidate;
    }
    return nullptr;
}

void CleanerCategoryCard::refresh()
{
    const CleanerCategoryResult *found = result();
    const bool cleaning = m_engine.isCleaning();
    {
        // Blocked so that mirroring the engine's selection does not call toggleCategory() back.
        const QSignalBlocker blocker(m_check);
        m_check->setChecked(found != nullptr ? found->isSelected
                                             : cleaner::defaultSelected(m_category));
    }
    // Without a result the engine has nothing to select; during a clean the selection is fixed.
    m_check->setEnabled(found != nullptr && !cleaning);

    const bool scanningThis = m_engine.scanningCategory() == m_category;
    // A category whose every root was left out found nothing because it looked nowhere.
    bool leftOut = false;
    if (found != nullptr && found->items.isEmpty() && m_engine.plans(m_category).isEmpty()) {
        for (const CleanerSkippedRoot &root : m_engine.skippedRoots())
            leftOut = leftOut || root.categories.contains(m_category);
    }
    // Left out takes precedence over the counts, which would read zero files. Without a result,
    // the label shows the scanning text only while this category is being scanned, and otherwise
    // stays hidden.
    if (leftOut) {
        m_counts->setText(L10n::tr(QStringLiteral("cleaner.card.leftOut"), m_locale));
    } else if (found != nullptr) {
        m_counts->setText(CleanerText::files(found->items.size(), m_locale) +
                          QStringLiteral(" · ") +
                          CleanerText::bytes(found->totalBytes(), m_locale));
    } else if (scanningThis) {
        m_counts->setText(L10n::tr(QStringLiteral("cleaner.scanning"), m_locale));
    }
    m_counts->setVisible(found != nullptr || scanningThis);

    const qsizetype failed = found != nullptr ? found->failures.size() : 0;
    m_failuresRow->setVisible(failed > 0);
    if (failed > 0)
        m_failures->setText(
            CleanerText::counted(QStringLiteral("cleaner.card.failed."), failed, m_locale));

    const bool reviewable = found != nullptr && !found->items.isEmpty();
    m_disclosure->setVisible(reviewable);
    // Closing clears the model, so a list never stays open on a result that has no files.
    if (!reviewable && isReviewOpen())
        setReviewOpen(false);
    // Only an open list is refilled, and found is non-null here because an open list without files
    // was closed just above. The roots are passed so that folders can be named relative to the
    // scan root that holds them.
    if (isReviewOpen()) {
        QStringList roots;
        for (const CleanerScanPlan &plan : m_engine.plans(m_category))
            roots.append(plan.root);
        m_model->setRoots(roots, QDir::homePath());
        m_model->setResult(*found);
    }
    // During a clean the list takes no ticks and no selection changes.
    m_list->setEnabled(!cleaning);
    updateKeepButton();
}

bool CleanerCategoryCard::isReviewOpen() const
{
    return !m_review->isHidden();
}

void CleanerCategoryCard::setReviewOpen(bool open)
{
    if (open == isReviewOpen())
        return;
    {
        // Blocked so that the button's toggled signal does not call this method again.
        const QSignalBlocker blocker(m_disclosure);
        m_disclosure->setChecked(open);
    }
    m_disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    m_disclosure->setText(L10n::tr(open ? QStringLiteral("cleaner.review.hide")
                                        : QStringLiteral("cleaner.review.show"),
                                   m_locale));
    // The panel is shown before refresh(), which fills the model only when isReviewOpen() is
    // already true.
    m_review->setVisible(open);
    if (open)
        refresh();
    else
        m_model->setResult({}); // a closed list holds no copy of the files
}

void CleanerCategoryCard::keepSelected()
{
    // Collects distinct, non-empty paths from the selected rows; a folder row whose stored path is
    // empty gives an empty path here and is skipped.
    QStringList paths;
    for (const QModelIndex &row : m_list->selectionModel()->selectedRows()) {
        const QString path = m_model->path(row);
        if (!path.isEmpty() && !paths.contains(path))
            paths.append(path);
    }
    // Each exclusion changes the results at once (and resets this list): paths first.
    for (const QString &path : std::as_const(paths))
        m_engine.addExclusion(path);
}

void CleanerCategoryCard::showContextMenu(const QPoint &at)
{
    const QModelIndex row = m_list->indexAt(at);
    if (!row.isValid())
        return;
    // A right-click outside the selection replaces the selection with the clicked row, so keep
    // acts on what was clicked; a right-click inside the selection keeps the whole selection.
    if (!m_list->selectionModel()->isRowSelected(row.row(), row.parent()))
        m_list->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
    QMenu menu(this);
    QAction *keep = menu.addAction(L10n::tr(QStringLiteral("cleaner.review.keep"), m_locale));
    keep->setEnabled(!m_engine.isCleaning());
    // Positions from customContextMenuRequested are in viewport coordinates, hence the mapping
    // from the viewport.
    if (menu.exec(m_list->viewport()->mapToGlobal(at)) == keep)
        keepSelected();
}

void CleanerCategoryCard::fitListHeight()
{
    // Counts folder rows plus the files of expanded folders, stopping once 14 is reached, then
    // clamps the count to 3–14. For example, if the first folder is expanded over 20 files, the
    // count is 1 + 20 = 21 after one row and is clamped to 14.
    constexpr int kMostRows = 14;
    int rows = 0;
    for (int row = 0; row < m_model->rowCount() && rows < kMostRows; ++row) {
        ++rows;
        const QModelIndex folder = m_model->index(row, 0);
        if (m_list->isExpanded(folder))
            rows += m_model->rowCount(folder);
    }
    rows = std::clamp(rows, 3, kMostRows);
    // A row is at least the font height plus 4, which covers an empty list or a small hint for row
    // 0.
    const int rowHeight = std::max(m_list->sizeHintForRow(0), m_list->fontMetrics().height() + 4);
    m_list->setFixedHeight(m_list->header()->sizeHint().height() + rows * rowHeight +
                           2 * m_list->frameWidth() + 2);
}

void CleanerCategoryCard::updateKeepButton()
{
    // The button needs a selection and no clean in progress; the null check covers a list that has
    // no selection model.
    m_keep->setEnabled(!m_engine.isCleaning() && m_list->selectionModel() &&
                       m_list->selectionModel()->hasSelection());
}

} // namespace norv
