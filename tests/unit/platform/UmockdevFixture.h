#pragma once

#include <umockdev.h>

#include <gtest/gtest.h>

// A fixture with a umockdev test bed: a fake sysfs that libudev reads inside umockdev-wrapper.
// Tests outside the wrapper are skipped, since they would read the machine's own devices.
class UmockdevFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The check answers only once a test bed exists.
        testbed_ = umockdev_testbed_new();
        if (!umockdev_in_mock_environment())
            GTEST_SKIP() << "needs umockdev-wrapper (the test is registered to run under it)";
    }
    void TearDown() override
    {
        if (testbed_ != nullptr)
            g_object_unref(testbed_);
    }

    UMockdevTestbed* testbed_ = nullptr;
};
