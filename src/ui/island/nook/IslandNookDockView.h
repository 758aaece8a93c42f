#pragma once

#include "core/island/data/nook/IslandNookSection.h"
#include "core/island/presentation/IslandChromeColors.h"
#include "ui/island/nook/IslandNookActions.h"

#include <QList>
#include <QWidget>

namespace norv {

class IslandNookStore;

/**
 * The row of section buttons under the island card: music (with the media events on), monitor
 * (with the system metrics on), focus and calendar, never tasks. The selected section shows its
 * title and the accent; a tap brings the island forward and selects the section in the store
 * (which persists it). Drawn on a capsule: with glass, black at clamp(tint, 0.05, 0.75) outlined
 * in white at 0.12; without, black at min(opacity, 0.96) outlined in white at 0.1.
 */
class IslandNookDockView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 42;
    static constexpr double kSpacing = 6;

    IslandNookDockView(IslandNookStore &store, IslandNookActions actions,
                       QWidget *parent = nullptr);

    void setSettings(const DynamicIslandSettingsSnapshot &settings);
    void setChrome(const IslandChromeColors &chrome);
    void setActionsEnabled(bool enabled);

    QList<IslandNookSection> sections() const;
    /** Where a section's button is, empty when it is not offered. */
    QRectF itemRect(IslandNookSection section) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    double itemWidth(IslandNookSection section) const;

    IslandNookStore &m_store;
    IslandNookActions m_actions;
    DynamicIslandSettingsSnapshot m_settings;
    IslandChromeColors m_chrome;
    bool m_actionsEnabled = true;
};

} // namespace norv
