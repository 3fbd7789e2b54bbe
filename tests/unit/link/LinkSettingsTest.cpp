/*
 * Checks that link settings load from an ini file with defaults for missing or unusable values,
 * that the process-wide settings can be replaced, and that diagnostic lines appear only when
 * switched on.
 */
#include "LinkSettings.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class LinkSettingsStore : public testing::Test {
protected:
    // A QSettings cannot be copied; returning it unnamed builds it directly in the caller. Each
    // call opens the same file anew.
    QSettings Store() { return QSettings(directory.filePath("link.ini"), QSettings::IniFormat); }
    void Write(const QString& key, const QVariant& value)
    {
        auto store = Store();
        // Load looks for its keys in the "link" group, so the prefix has to match.
        store.setValue("link/" + key, value);
    }
    QTemporaryDir directory;
};

TEST_F(LinkSettingsStore, MissingKeysGiveTheDefaults)
{
    auto store = Store();
    const auto settings = LinkSettings::Load(store);
    EXPECT_EQ(settings.password, "7qumz");
    EXPECT_EQ(settings.rtspPort, 554);
}

TEST_F(LinkSettingsStore, StoredValuesAreRead)
{
    Write("password", "s3cret");
    Write("rtspport", 8554);
    auto store = Store();
    const auto settings = LinkSettings::Load(store);
    EXPECT_EQ(settings.password, "s3cret");
    EXPECT_EQ(settings.rtspPort, 8554);
}

TEST_F(LinkSettingsStore, ValuesThatCannotBeUsedFallBackToTheDefaults)
{
    // Each value is just unusable in its own way: 256 characters is one over the longest password,
    // and 70000 is above the highest port, 65535.
    Write("password", QString(256, 'p'));
    Write("rtspport", 70000);
    auto store = Store();
    const auto settings = LinkSettings::Load(store);
    EXPECT_EQ(settings.password, "7qumz");
    EXPECT_EQ(settings.rtspPort, 554);

    Write("password", QString(255, 'p'));
    auto again = Store();
    EXPECT_EQ(LinkSettings::Load(again).password, std::string(255, 'p'));
}

TEST(LinkSettingsProcess, DefaultsApplyUntilSet)
{
    EXPECT_EQ(CurrentLinkSettings().password, "7qumz");
    LinkSettings changed;
    changed.password = "other";
    SetLinkSettings(changed);
    EXPECT_EQ(CurrentLinkSettings().password, "other");
    // The settings outlive this test, so the defaults are put back for tests that run later in the
    // process.
    SetLinkSettings(LinkSettings{});
}

}  // namespace

#include "LinkDiagnostics.h"
#include "LinkResult.h"
#include "ResourceClient.h"

#include <QLoggingCategory>

#include <string>

namespace {

// A plain function serves as the Qt message handler and cannot capture anything, so the lines are
// gathered here.
std::string diagnosticLines;

void CollectDiagnostic(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    diagnosticLines += std::string(context.category) + ": " + text.toStdString() + "\n";
}

// The specified lines go into the vexo.link category, only when it is switched on, and never
// onto standard output (where vexo-ctl prints its results).
TEST(LinkDiagnostics, LinesAppearOnlyWithTheDebugSwitch)
{
    const QtMessageHandler previous = qInstallMessageHandler(CollectDiagnostic);
    diagnosticLines.clear();
    SetLinkDebug(false);
    testing::internal::CaptureStdout();
    // An empty host name makes the connection fail while resolving, the step that writes the
    // diagnostic line.
    EXPECT_EQ(ResourceConnect(""), kLinkResolveFailure);
    EXPECT_EQ(diagnosticLines, "");

    SetLinkDebug(true);
    EXPECT_EQ(ResourceConnect(""), kLinkResolveFailure);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(diagnosticLines, "vexo.link: gethostbyname: can't resolve host\n");
    SetLinkDebug(false);
    // The handler is process-wide, so the earlier one has to return.
    qInstallMessageHandler(previous);
}

}  // namespace
