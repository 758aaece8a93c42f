#pragma once

#include <QString>

#include <array>
#include <optional>

namespace norv {

/** The log categories; the raw value names the category in the journal and the in-app log. */
enum class NorvLogCategory { app, cleaner, monitor, device, island, permissions, settings };

inline constexpr std::array kAllLogCategories{
    NorvLogCategory::app,     NorvLogCategory::cleaner, NorvLogCategory::monitor,
    NorvLogCategory::device,  NorvLogCategory::island,  NorvLogCategory::permissions,
    NorvLogCategory::settings};

/** The raw value: the case name, for example "cleaner". */
QString toString(NorvLogCategory category);
/** No fallback: an unknown (or differently cased) raw value is no category. */
std::optional<NorvLogCategory> logCategoryFromString(const QString &raw);

} // namespace norv
