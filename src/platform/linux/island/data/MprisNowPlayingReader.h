#pragma once

#include "core/island/data/NowPlayingReader.h"

#include <QDBusConnection>
#include <QTimer>

namespace norv {

/**
 * The in-process now-playing poll over MPRIS: asynchronous QtDBus calls on the session bus,
 * bounded by 0.25 s for the players and their playback status and 0.35 s for the chosen
 * player's metadata (no metadata in time: "Now Playing", playing). Player appearances and
 * property changes emit changed(), coalesced over 50 ms. Main thread.
 */
class MprisNowPlayingReader final : public NowPlayingReader
{
    Q_OBJECT

public:
    explicit MprisNowPlayingReader(QDBusConnection bus, QObject *parent = nullptr);

    static constexpr int kStatusTimeoutMs = 250;
    static constexpr int kMetadataTimeoutMs = 350;

    void read(std::function<void(NowPlayingSnapshot)> done) override;

private slots:
    void nameOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);
    void propertiesChanged(const QString &interface, const QVariantMap &changed,
                           const QStringList &invalidated);

private:
    QDBusConnection m_bus;
    QTimer m_coalesce;
};

} // namespace norv
