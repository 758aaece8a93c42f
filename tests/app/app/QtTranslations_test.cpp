/*
 * Checks that QtTranslations follows AppConfiguration's language. Switching to Russian installs
 * Qt's own catalogue so stock dialog buttons are translated, and switching back to English removes
 * it. A catalogue folder without Qt's files leaves English in place and reports exactly one
 * diagnostics key. Each test runs on an in-memory store, with the island configuration supplied
 * through a callback.
 */
#include "app/QtTranslations.h"
#include "core/diagnostics/DiagnosticsSink.h"
#include "core/settings/AppConfiguration.h"
#include "core/settings/DynamicIslandConfiguration.h"
#include "core/settings/PreferencesStore.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace norv;

namespace {

struct RecordingSink : DiagnosticsSink
{
    // Only the keys are kept, in the order they arrive, so the test can compare the whole
    // sequence.
    QStringList keys;
    void report(DiagnosticsLevel, NorvLogCategory, const QString &key,
                const QVariantList &) override
    {
        keys << key;
    }
};

struct QtTranslationsTest : ::testing::Test
{
    std::unique_ptr<PreferencesStore> store = PreferencesStore::inMemory();
    DynamicIslandConfiguration island{*store};
    AppConfiguration config{*store, [this]() -> DynamicIslandConfiguration & { return island; },
                            nullptr, AppLanguage::en};

    static QString cancelText()
    {
        // A fresh button box on each call, so its text reflects the translators installed at that
        // moment.
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        return box.button(QDialogButtonBox::Cancel)->text();
    }
};

TEST_F(QtTranslationsTest, QtsOwnButtonsFollowTheInterfaceLanguage)
{
    QtTranslations translations(config);
    EXPECT_FALSE(translations.installed());
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));

    // The language changes after construction, so the installed state has to follow later changes,
    // not only the initial language.
    config.setLanguage(AppLanguage::ru);
    ASSERT_TRUE(translations.installed())
        << "Qt's Russian catalogue (qt6-translations-l10n) is missing";
    EXPECT_EQ(cancelText(), QStringLiteral("Отмена"));

    config.setLanguage(AppLanguage::en);
    EXPECT_FALSE(translations.installed());
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
}

TEST_F(QtTranslationsTest, AMissingCatalogueLeavesQtsEnglishAndNothingInstalled)
{
    config.setLanguage(AppLanguage::ru);
    QTemporaryDir empty;
    RecordingSink sink;
    // An empty folder stands where the catalogues are looked for, so the Russian catalogue cannot
    // be found.
    QtTranslations translations(config, &sink, empty.path());
    EXPECT_FALSE(translations.installed());
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
    EXPECT_EQ(sink.keys, QStringList{QStringLiteral("diag.event.qtTranslationsMissing")})
        << "the in-app log says why the dialogs stay English";
}

} // namespace
