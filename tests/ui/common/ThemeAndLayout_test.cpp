/*
 * Checks that ThemeController applies the palette for the chosen theme and, under the system
 * theme, the desktop's scheme, and that widgets built by ScreenParts and SettingsView take their
 * colours again after each switch. ThemeFixture saves the application's palette and style before
 * every test and puts them back in its destructor, because the controller changes application-wide
 * state. It also builds an in-memory configuration and a fake desktop scheme that the tests switch
 * directly. Widgets receive a new palette only through posted events, so each switch is followed
 * by deliverPaletteChange before any colour is read. The last two tests resize AdaptiveGrid and
 * DetailRouter and check the column count and column geometry that result.
 */
#include "core/common/ColorSchemeSource.h"
#include "core/common/NavigationState.h"
#include "core/settings/AppConfiguration.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"
#include "ui/common/AdaptiveGrid.h"
#include "ui/common/NorvTheme.h"
#include "ui/common/ScreenParts.h"
#include "ui/settings/SettingsView.h"
#include "ui/shell/DetailRouter.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using namespace norv;

namespace {

/** The desktop's colour scheme, switched by the test. */
class FakeColorScheme : public ColorSchemeSource
{
public:
    // Starts at noPreference, so under the system theme a controller built before any set() call
    // keeps the platform palette, as the first check relies on.
    DesktopColorScheme scheme = DesktopColorScheme::noPreference;
    DesktopColorScheme colorScheme() const override { return scheme; }
    // Assigns before emitting, so a slot that calls colorScheme() reads the new value; writing
    // scheme directly instead changes the answer without notifying anyone.
    void set(DesktopColorScheme next)
    {
        scheme = next;
        emit colorSchemeChanged();
    }
};

/** Puts the application's palette and style back: the theme changes them for every test. */
struct ThemeFixture : ::testing::Test
{
    // Captured while members are initialised, before any test body creates a ThemeController, so
    // the destructor puts back the state from before the test.
    QPalette palette = QApplication::palette();
    QString style = QApplication::style()->name();
    // Restores the style first, since setting a style resets the application palette; the reverse
    // order would lose the saved palette.
    ~ThemeFixture() override
    {
        QApplication::setStyle(style);
        QApplication::setPalette(palette);
    }

    // Declared in this order because island reads store and config reads both; members are built
    // top to bottom and destroyed in reverse, so none outlives what it refers to.
    std::unique_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    DynamicIslandConfiguration island{*store};
    // The configuration receives a getter for the island settings; the lambda captures this, so it
    // stays valid only while the fixture lives.
    AppConfiguration config{*store, [this]() -> DynamicIslandConfiguration & { return island; }};
    FakeColorScheme desktop;
};

/** Widgets take a new application palette from events Qt posts to their windows. */
void deliverPaletteChange()
{
    // Flushes already posted events synchronously, so palette-change events reach widgets without
    // the test running a full event loop.
    QCoreApplication::sendPostedEvents();
}

// WindowText is the role a label paints its text with, so this is the colour a reader actually
// sees.
QColor textOf(const QWidget &w)
{
    return w.palette().color(QPalette::WindowText);
}

} // namespace

// Dark and light map to NorvTheme's palettes, and noPreference goes back to the platform palette
// captured before the controller existed.
TEST_F(ThemeFixture, SystemThemeFollowsTheDesktopLiveAndOnlyWhileChosen)
{
    config.setTheme(AppTheme::system);
    // Taken after setTheme but before the controller exists, so it is the platform palette that
    // noPreference must return to.
    const QPalette platform = QApplication::palette();
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    ThemeController theme(*app, config, &desktop);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), platform.color(QPalette::Window));

    desktop.set(DesktopColorScheme::dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              NorvTheme::darkPalette().color(QPalette::Window));
    desktop.set(DesktopColorScheme::light);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              NorvTheme::lightPalette().color(QPalette::Window));
    desktop.set(DesktopColorScheme::noPreference);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), platform.color(QPalette::Window));

    // A theme of its own: the desktop's switches no longer matter.
    config.setTheme(AppTheme::dark);
    desktop.set(DesktopColorScheme::light);
    EXPECT_TRUE(NorvTheme::isDark(QApplication::palette()));
    // Back to "system": the desktop's current answer applies at once.
    config.setTheme(AppTheme::system);
    // The desktop is still light from the step above, so going back to system gives a light
    // palette without any new desktop signal.
    EXPECT_FALSE(NorvTheme::isDark(QApplication::palette()));
}

TEST_F(ThemeFixture, PaletteDerivedColoursAreTakenAgainAfterASwitch)
{
    config.setTheme(AppTheme::light);
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    ThemeController theme(*app, config, &desktop);

    QWidget screen;
    auto *layout = new QVBoxLayout(&screen);
    QFrame *card = ScreenParts::card(&screen);
    auto *cardLayout = new QVBoxLayout(card);
    QLabel *caption = ScreenParts::caption(QStringLiteral("hint"), card);
    cardLayout->addWidget(caption);
    layout->addWidget(card);
    screen.show();

    // Dark, light, dark covers both directions and a second dark after a light, so a colour fixed
    // at the first switch fails the third pass.
    for (AppTheme next : {AppTheme::dark, AppTheme::light, AppTheme::dark}) {
        config.setTheme(next);
        deliverPaletteChange();
        const QPalette now = QApplication::palette();
        // Before, the caption kept the text colour of the theme it was made in: dark grey on a
        // dark card after switching to dark.
        EXPECT_EQ(textOf(*caption), NorvTheme::secondaryText(now)) << int(next);
        EXPECT_EQ(card->palette().color(QPalette::Window), NorvTheme::cardBackground(now))
            << int(next);
        // Light text (lightness 128 or more) must go with a dark palette and dark text with a
        // light one; for example, isDark true with lightness 200 gives true != false.
        EXPECT_NE(NorvTheme::isDark(now), textOf(*caption).lightness() < 128) << int(next);
    }
}

TEST_F(ThemeFixture, SettingsModulesHintIsReadableAfterTheDesktopTurnsDark)
{
    config.setTheme(AppTheme::system);
    // Written directly rather than through set(), so no signal fires; the controller reads this
    // value when constructed and starts light.
    desktop.scheme = DesktopColorScheme::light;
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    ThemeController theme(*app, config, &desktop);
    SettingsView::Services services;
    services.config = &config;
    SettingsView view(services, QLocale(QStringLiteral("ru_RU")));
    view.resize(700, 900);
    view.show();
    auto *hint = view.findChild<QLabel *>(QStringLiteral("settingsMovedHint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(textOf(*hint), NorvTheme::secondaryText(NorvTheme::lightPalette()));

    // It used to keep the light theme's dark grey: unreadable on the dark window.
    desktop.set(DesktopColorScheme::dark);
    deliverPaletteChange();
    EXPECT_EQ(textOf(*hint), NorvTheme::secondaryText(NorvTheme::darkPalette()));
    // Compared with the label's own Window colour, so contrast is judged on the palette the label
    // actually holds.
    EXPECT_GT(textOf(*hint).lightness(), hint->palette().color(QPalette::Window).lightness());
    desktop.set(DesktopColorScheme::light);
    deliverPaletteChange();
    EXPECT_EQ(textOf(*hint), NorvTheme::secondaryText(NorvTheme::lightPalette()));
}

TEST(AdaptiveGrid, OneColumnBelowTheBreakpointAndAllColumnsFromIt)
{
    AdaptiveGrid grid(2);
    QList<QWidget *> cells;
    for (int i = 0; i < 4; ++i) {
        auto *cell = new QLabel(QStringLiteral("card %1").arg(i));
        cell->setMinimumHeight(40);
        cells << cell;
        grid.addWidget(cell);
    }
    grid.show();
    struct Case
    {
        int width;
        int columns;
    };
    // Covers both sides of the breakpoint, where kSingleColumnBelow itself already gives two
    // columns, and ends on 600 after 1300 to check the return to one column after a wide layout.
    const Case cases[] = {{500, 1},
                          {AdaptiveGrid::kSingleColumnBelow - 1, 1},
                          {AdaptiveGrid::kSingleColumnBelow, 2},
                          {1300, 2},
                          {600, 1}};
    for (const Case &c : cases) {
        grid.resize(c.width, 600);
        // Lets the layout run, so the cell geometries reflect the new width before they are
        // compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.columnCount(), c.columns) << c.width;
        // The pure calculation and the laid-out grid must agree for each width.
        EXPECT_EQ(grid.columnsFor(c.width), c.columns) << c.width;
        // Cards in order, row by row, side by side only in the wide arrangement; none overlap.
        for (int i = 1; i < cells.size(); ++i) {
            const QRect previous = cells[i - 1]->geometry();
            const QRect current = cells[i]->geometry();
            EXPECT_FALSE(previous.intersects(current)) << c.width << " card " << i;
            if (c.columns == 1) {
                EXPECT_GT(current.top(), previous.top()) << c.width << " card " << i;
            }
        }
        if (c.columns == 2) {
            // In two columns the first two cards share a row, so their tops match.
            EXPECT_EQ(cells[0]->geometry().top(), cells[1]->geometry().top()) << c.width;
        }
    }
    // The grid can shrink to one card's width.
    EXPECT_LT(grid.minimumSizeHint().width(), AdaptiveGrid::kSingleColumnBelow / 2);
}

TEST(DetailRouter, ColumnIsCappedAndCentredOnAWideWindowAndFillsANarrowOne)
{
    NavigationState navigation;
    DetailRouter router(navigation, {}, QLocale(QStringLiteral("en_US")));
    router.QWidget::show();
    const int max = DetailRouter::kMaxColumnWidth;
    // 560 is below the cap, max equals it and 1670 is above it; at 1670 the column is max wide and
    // starts at (1670 - max) / 2.
    for (int width : {560, max, 1670}) {
        router.resize(width, 700);
        QCoreApplication::processEvents();
        const QRect column = router.column()->geometry();
        EXPECT_EQ(column.width(), std::min(width, max)) << width;
        // Integer division, so an odd leftover pixel goes to the right side.
        EXPECT_EQ(column.left(), (width - column.width()) / 2) << width;
        EXPECT_EQ(column.height(), 700) << width;
    }
}
