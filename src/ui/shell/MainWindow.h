#pragma once

#include "ui/shell/ScreenFactory.h"

#include <QMainWindow>
#include <QVariantList>

namespace norv {

class AppConfiguration;
class DetailRouter;
class NavigationState;
class SidebarView;

/**
 * The main window: the sidebar and the detail router side by side. Its content is rebuilt from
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

    SidebarView *sidebar() const { return m_sidebar; }
    DetailRouter *detailRouter() const { return m_router; }

Q_SIGNALS:
    /** The content was rebuilt, for example after a language change. */
    void contentRebuilt();

private:
    void rebuildContent();

    AppConfiguration &m_config;
    NavigationState &m_navigation;
    ScreenFactory m_factory;
    QString m_noticeKey;
    QVariantList m_noticeArguments;
    SidebarView *m_sidebar = nullptr;
    DetailRouter *m_router = nullptr;
};

} // namespace norv
