#pragma once

#include "core/cleaner/CleanerCategoryResult.h"

#include <QList>
#include <QString>

namespace norv {

/** The engine's visible state: a case and its payload; equal when both are. */
struct CleanerPhase
{
    enum class Kind { idle, scanning, preview, cleaning, completed, failed };

    Kind kind = Kind::idle;
    /** 0..1 while scanning or cleaning. */
    double progress = 0;
    /** The results under review, in preview. */
    QList<CleanerCategoryResult> results;
    /** Bytes freed, when completed; so far, while cleaning. */
    qint64 freedBytes = 0;
    /** The failure text, when failed (no engine operation enters it). */
    QString message;
    /** While cleaning: files handled so far and in all. When completed: files deleted. */
    qsizetype done = 0;
    qsizetype total = 0;
    /** When completed: files that could not be deleted, and whether the user stopped the clean. */
    qsizetype failedCount = 0;
    bool cancelled = false;

    static CleanerPhase idle() { return {}; }
    static CleanerPhase scanning(double progress) { return {Kind::scanning, progress, {}, 0, {}}; }
    static CleanerPhase preview(QList<CleanerCategoryResult> results)
    {
        return {Kind::preview, 0, std::move(results), 0, {}};
    }
    static CleanerPhase cleaning(double progress, qsizetype done = 0, qsizetype total = 0)
    {
        return {Kind::cleaning, progress, {}, 0, {}, done, total};
    }
    static CleanerPhase completed(qint64 freedBytes, qsizetype deleted = 0, qsizetype failed = 0,
                                  bool cancelled = false)
    {
        return {Kind::completed,  0,      {},       freedBytes, {}, deleted,
                deleted + failed, failed, cancelled};
    }
    static CleanerPhase failed(QString message)
    {
        return {Kind::failed, 0, {}, 0, std::move(message)};
    }

    bool operator==(const CleanerPhase &) const = default;
};

} // namespace norv
