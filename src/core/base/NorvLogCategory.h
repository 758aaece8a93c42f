#pragma once

#include "core/base/EnumNames.h"
#include <QString>

#include <array>
#include <optional>

namespace norv {

inline namespace NorvLogCategoryNames {
Q_NAMESPACE

/** The log categories; the raw value names the category in the journal and the in-app log. */
enum class NorvLogCategory { app, cleaner, monitor, device, island, permissions, settings };
Q_ENUM_NS(NorvLogCategory)
} // namespace NorvLogCategoryNames

inline constexpr std::array kAllLogCategories{
    NorvLogCategory::app,     NorvLogCategory::cleaner, NorvLogCategory::monitor,
    NorvLogCategory::device,  NorvLogCategory::island,  NorvLogCategory::permissions,
    NorvLogCategory::settings};

} // namespace norv
