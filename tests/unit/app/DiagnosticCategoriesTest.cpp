// Diagnostics stay quiet unless asked for: every category shows warnings by default and nothing
// below, and --verbose opens them.

#include "ControlLog.h"
#include "DiscoveryLog.h"
#include "LinkLog.h"
#include "UiLog.h"
#include "VerboseLogging.h"
#include "VideoLog.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

namespace {

// Held by address, because the verbose test recognises lcLinkBytes by comparing pointers. A
// category left out of this list is checked by neither test.
const QLoggingCategory* const kCategories[] = {&lcUi(),      &lcThermal(), &lcVideo(),    &lcControl(),
                                               &lcDiscovery(), &lcLink(),  &lcLinkBytes()};

TEST(DiagnosticCategories, ShowWarningsOnlyUnlessAskedFor)
{
    // Rules from this variable would change the defaults tested here, so the test stops at once
    // instead of reporting misleading failures per category.
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"));
    for (const QLoggingCategory* category : kCategories) {
        EXPECT_FALSE(category->isDebugEnabled()) << category->categoryName();
        EXPECT_FALSE(category->isInfoEnabled()) << category->categoryName();
        EXPECT_TRUE(category->isWarningEnabled()) << category->categoryName();
    }
}

TEST(DiagnosticCategories, VerboseOpensAllButTheWireBytes)
{
    EnableVerboseLogging();
    for (const QLoggingCategory* category : kCategories)
        EXPECT_EQ(category->isDebugEnabled(), category != &lcLinkBytes()) << category->categoryName();
    // Filter rules belong to the whole process; clearing them keeps the verbose setting from
    // leaking into tests that run later.
    QLoggingCategory::setFilterRules({});
}

}  // namespace
