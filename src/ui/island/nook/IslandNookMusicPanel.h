#pragma once

#include "core/island/IslandContentMetrics.h"
#include "core/island/data/audio/AudioOutputDevice.h"
#include "core/island/presentation/IslandChromeColors.h"
#include "ui/island/nook/IslandNookActions.h"

#include <QImage>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace norv {

/** The tabs of the music panel's audio extras, in this order. */
enum class IslandMusicPanelTab { output, applications };

/** The media and audio calls of the music panel, bound by the panel host to the services. */
struct IslandMusicControls
{
    std::function<void()> skipBackward;
    std::function<void()> togglePlayPause;
    std::function<void()> skipForward;
    /** IslandAudioOutputService::refresh(). */
    std::function<void()> refreshOutputs;
    /** IslandAudioOutputService::setDefaultOutput(id). */
    std::function<void(quint32)> setDefaultOutput;
};

/**
 * The nook's music panel: the cover (48 or 64 points × clamp(body width / 420, 0.7, 1), a
 * "audio-x-generic" placeholder without one), title and artist (the preview texts when absent), the
 * control row ("view-list", "media-playlist-shuffle", "media-skip-backward", play/pause,
 * "media-skip-forward", "computer-laptop") and, toggled by "computer-laptop", the audio extras with
 * the output and applications tabs. Every control acts only with actions enabled.
 */
class IslandNookMusicPanel : public QWidget
{
    Q_OBJECT

public:
    IslandNookMusicPanel(IslandMusicControls controls, IslandNookActions actions,
                         QWidget *parent = nullptr);

    void setNowPlaying(const std::optional<QString> &title, const std::optional<QString> &artist,
                       bool isPlaying);
    /** The cover, already scaled off the paint path (IslandArtworkProcessor); null for none. */
    void setArtwork(const QImage &artwork);
    void setOutputs(const QList<AudioOutputDevice> &devices, std::optional<quint32> defaultID);
    void setChrome(const IslandChromeColors &chrome);
    void setActionsEnabled(bool enabled);
    void setContentMetrics(const IslandContentMetrics &metrics);

    double artSide() const;
    QString titleText() const;
    QString artistText() const;
    /** The control of a symbol of the control row, or null. */
    QToolButton *controlButton(const QString &symbol) const;
    /** The play button (its symbol changes with the playing state). */
    QToolButton *playButton() const { return m_play; }
    QString playSymbol() const;
    bool showsAudioExtras() const { return m_showExtras; }
    IslandMusicPanelTab tab() const { return m_tab; }
    QPushButton *tabButton(IslandMusicPanelTab tab) const;
    /** One row per output device, in service order. */
    QList<QPushButton *> outputRows() const { return m_outputRows; }
    /** The applications tab's second line. */
    QString applicationsText() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void rebuildOutputs();
    void applyStyle();

    IslandMusicControls m_controls;
    IslandNookActions m_actions;
    std::optional<QString> m_title;
    std::optional<QString> m_artist;
    bool m_playing = false;
    QImage m_artwork;
    QList<AudioOutputDevice> m_devices;
    std::optional<quint32> m_defaultID;
    IslandChromeColors m_chrome;
    IslandContentMetrics m_metrics;
    bool m_actionsEnabled = true;
    bool m_showExtras = false;
    IslandMusicPanelTab m_tab = IslandMusicPanelTab::output;

    QLabel *m_art;
    QLabel *m_titleLabel;
    QLabel *m_artistLabel;
    QList<QToolButton *> m_controlButtons;
    QToolButton *m_play = nullptr;
    QWidget *m_extras;
    QPushButton *m_outputTab;
    QPushButton *m_applicationsTab;
    QWidget *m_outputBody;
    QVBoxLayout *m_outputLayout;
    QList<QPushButton *> m_outputRows;
    QWidget *m_applicationsBody;
    QLabel *m_applicationsIcon;
    QLabel *m_applicationsTitle;
    QLabel *m_applicationsDetail;
};

} // namespace norv
