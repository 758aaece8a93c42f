#pragma once

#include "core/island/data/camera/CameraDeviceWatch.h"

#include <QHash>
#include <QString>

#include <sys/types.h>

class QSocketNotifier;

namespace norv {

/**
 * Video capture devices watched with inotify, without opening them: IN_OPEN and IN_CLOSE on
 * every video* node of the device directory, and the directory itself for nodes that appear.
 * holderCount() scans /proc/<pid>/fd of this user's processes (this one excluded) for
 * descriptors whose device number is a watched node's. Main thread; no cost while nothing
 * happens.
 */
class InotifyCameraWatch final : public CameraDeviceWatch
{
    Q_OBJECT

public:
    /** `deviceDir`: where the video* nodes live; `procRoot`: the proc file system. */
    explicit InotifyCameraWatch(QString deviceDir = QStringLiteral("/dev"),
                                QString procRoot = QStringLiteral("/proc"),
                                QObject *parent = nullptr);
    ~InotifyCameraWatch() override;

    bool start() override;
    void stop() override;
    bool isAvailable() const override;
    int holderCount() const override;

private:
    void readEvents();
    void watchNode(const QString &name);

    QString m_deviceDir;
    QString m_procRoot;
    int m_fd = -1;
    int m_dirWatch = -1;
    QSocketNotifier *m_notifier = nullptr;
    /** Watch descriptor to node name. */
    QHash<int, QString> m_nodes;
};

} // namespace norv
