#pragma once

#include "core/cleaner/CleanerCategory.h"
#include "core/cleaner/SafetyValidator.h"

#include <QByteArray>
#include <QFile>
#include <QUuid>

namespace norv {

/**
 * One deletable file as the scan saw it. The path is kept as the file system's own bytes, so a
 * name that is not valid UTF-8 is still deleted exactly, never a look-alike. Device and inode
 * identify the reviewed file: a clean deletes that file only, never whatever took its name.
 */
struct CleanerItem
{
    QUuid id;
    QByteArray nativePath;
    CleanerCategory category = CleanerCategory::userTempFiles;
    /** Size at scan time; at least 1. */
    qint64 sizeBytes = 0;
    quint64 device = 0;
    quint64 inode = 0;
    /** Last modification at scan time, seconds since the epoch. */
    qint64 modifiedSeconds = 0;
    /** Other hard links keep the data: deleting this name frees nothing. */
    bool sharedData = false;

    /** What deleting the file frees. */
    qint64 freeableBytes() const { return sharedData ? 0 : sizeBytes; }

    /** The path as text. */
    QString path() const { return QFile::decodeName(nativePath); }
    /** The validator's reason at scan time: every listed file was allowed. */
    static QString reason() { return SafetyValidator::reasonAllowed(); }

    bool operator==(const CleanerItem &) const = default;
};

} // namespace norv
