#pragma once

#include "ui/shell/ScreenFactory.h"

#include <QMainWindow>
#include <QVariantList>

namespace norv {

class AppConfiguration;
class DetailRouter;
class NavigationState;
class PreferencesStore;
class SidebarView;

/**
 * The main window: the sidebar and the detail router side by side. It opens at kMinimumSize at
 * least, small enough to tile beside another window on a 1600 px screen; the screens adapt
 * their layouts to the width they get. Its content is rebuilt from
 * scratch when the language changes, so every screen re-reads its texts; the window itself is
 * neither reopened nor moved.
 */
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow(AppConfiguration &config, NavigationState &navigation, ScreenFactory factory,
               QWidget *parent = nullptr);

    /** Shows a line above the content with the text of `key` filled with `arguments` (plain
     *  text, in the window's language); an empty key hides it. Kept across rebuilds. */
    void setNotice(const QString &key, const QVariantList &arguments = {});

    /** The smallest the window gets. */
    static constexpr QSize kMinimumSize{800, 560};

    /** Restores the size, position and maximized state kept in `store` (when there are any)
     *  and keeps them and the sidebar row there from now on: the row on every change, the
     *  geometry when the window closes and on savePlacement(). Call before the first show. */
    void keepPlacementIn(PreferencesStore &store);
    /** Writes the current geometry to the store given to keepPlacementIn() (no-op without). */
    void savePlacement();

    SidebarView *sidebar() const { return m_sidebar; }
    DetailRouter *detailRouter() const { return m_router; }

Q_SIGNALS:
    /** The content was rebuilt, for example after a language change. */
    void contentRebuilt();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void rebuildContent();

    AppConfiguration &m_config;
    NavigationState &m_navigation;
    ScreenFactory m_factory;
    QString m_noticeKey;
    QVariantList m_noticeArguments;
    PreferencesStore *m_placementStore = nullptr;
    SidebarView *m_sidebar = nullptr;
    DetailRouter *m_router = nullptr;
};

} // namespace norv
