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
    /** Bytes freed, when completed. */
    qint64 freedBytes = 0;
    /** The failure text, when failed (no engine operation enters it). */
    QString message;

    static CleanerPhase idle() { return {}; }
    static CleanerPhase scanning(double progress) { return {Kind::scanning, progress, {}, 0, {}}; }
    static CleanerPhase preview(QList<CleanerCategoryResult> results)
    {
        return {Kind::preview, 0, std::move(results), 0, {}};
    }
    static CleanerPhase cleaning(double progress) { return {Kind::cleaning, progress, {}, 0, {}}; }
    static CleanerPhase completed(qint64 freedBytes)
    {
        return {Kind::completed, 0, {}, freedBytes, {}};
    }
    static CleanerPhase failed(QString message)
    {
        return {Kind::failed, 0, {}, 0, std::move(message)};
    }

    bool operator==(const CleanerPhase &) const = default;
};

} // namespace norv
