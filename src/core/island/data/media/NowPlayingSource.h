#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace norv {

/** What the media activity reads from the now-playing monitor. */
class NowPlayingSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual std::optional<QString> title() const = 0;
    virtual std::optional<QString> artist() const = 0;
    virtual bool isPlaying() const = 0;
    /** Asks for one poll without waiting for it. */
    virtual void refresh() = 0;

signals:
    /** Posted on the main thread after every accepted change. */
    void islandNowPlayingDidChange();
};

} // namespace norv
