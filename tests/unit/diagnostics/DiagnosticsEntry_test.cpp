/*
 * Checks the JSON form of a diagnostics entry in both directions. Encoding writes exactly five
 * keys, with the date as UTC ISO text to the millisecond, and decoding that object gives back an
 * equal entry. Decoding returns nullopt for any object that lacks a field, holds a field of the
 * wrong JSON type, or holds text that does not parse.
 */
#include "core/diagnostics/DiagnosticsEntry.h"

#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace norv;

namespace {
// Built fresh on each call, so the tests compare two separately made values rather than one object
// with itself.
DiagnosticsEntry sampleEntry()
{
    return {QUuid::fromString(QStringLiteral("6f1c9a4e-2b8d-4c3f-9e5a-7d2b1c0f4a83")),
            QDateTime(QDate(2025, 1, 31), QTime(9, 5, 0, 123), QTimeZone::utc()),
            QStringLiteral("INFO"), QStringLiteral("app"), QStringLiteral("Diagnostics open")};
}
} // namespace

TEST(DiagnosticsEntry, EncodesExactlyTheFiveFieldsAndDecodesThemBack)
{
    const QJsonObject json = sampleEntry().toJson();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical, and any extra or
    // missing key fails this check.
    EXPECT_EQ(json.keys(),
              (QStringList{QStringLiteral("category"), QStringLiteral("date"), QStringLiteral("id"),
                           QStringLiteral("level"), QStringLiteral("message")}));
    EXPECT_EQ(json.value(QStringLiteral("date")).toString(),
              QStringLiteral("2025-01-31T09:05:00.123Z"));
    EXPECT_EQ(DiagnosticsEntry::fromJson(json), sampleEntry());
}

TEST(DiagnosticsEntry, DecodingRejectsMissingWrongOrInvalidFields)
{
    const auto decode = [](const char *text) {
        return DiagnosticsEntry::fromJson(QJsonDocument::fromJson(text).object());
    };
    // A local time with an offset is a valid moment too.
    const auto withOffset = decode(R"({"id":"6f1c9a4e-2b8d-4c3f-9e5a-7d2b1c0f4a83",
        "date":"2025-01-31T12:05:00.123+03:00","level":"INFO","category":"app","message":"m"})");
    ASSERT_TRUE(withOffset.has_value());
    // 12:05 at +03:00 is 09:05 UTC, so this equality shows the offset is applied rather than
    // dropped.
    EXPECT_EQ(withOffset->date, sampleEntry().date);

    // In order: no id, no date, no message, an id that is not a UUID, a date that does not parse,
    // and a numeric level.
    const char *invalid[] = {
        R"({"date":"2025-01-31T09:05:00Z","level":"INFO","category":"app","message":"m"})",
        R"({"id":"6f1c9a4e-2b8d-4c3f-9e5a-7d2b1c0f4a83","level":"INFO","category":"app","message":"m"})",
        R"({"id":"6f1c9a4e-2b8d-4c3f-9e5a-7d2b1c0f4a83","date":"2025-01-31T09:05:00Z","level":"INFO","category":"app"})",
        R"({"id":"not-a-uuid","date":"2025-01-31T09:05:00Z","level":"INFO","category":"app","message":"m"})",
        R"({"id":"6f1c9a4e-2b8d-4c3f-9e5a-7d2b1c0f4a83","date":"yesterday","level":"INFO","category":"app","message":"m"})",
        R"({"id":"6f1c9a4e-2b8d-4c3f-9e5a-7d2b1c0f4a83","date":"2025-01-31T09:05:00Z","level":3,"category":"app","message":"m"})",
    };
    for (const char *text : invalid)
        EXPECT_EQ(decode(text), std::nullopt) << text;
}
