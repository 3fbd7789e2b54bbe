// The link's logging categories against vexo-camsim: switched on, they show the exchange on the
// wire, and the login password appears in no category, neither as text nor as hex bytes.
#include "CamsimProcess.h"

#include "LinkDiagnostics.h"
#include "LinkSettings.h"
#include "NetworkResourceExchange.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// Held by both sides: SetUp puts it in the link settings and GetAfterLogin gives it to the
// simulator. It has nine characters, which the masked login line below counts on.
constexpr const char* kPassword = "s3cret-Pw";
// The first six bytes are enough: a dump of the whole password would contain them, and so would
// one cut short after them.
constexpr const char* kPasswordHex = "73 33 63 72 65 74";  // "s3cret"

// Guards the list because Qt calls the message handler on whichever thread logs.
std::mutex messagesLock;
std::vector<std::string> messages;

void Collect(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    std::lock_guard lock(messagesLock);
    // The category goes in front so that a test can search for "vexo.link.bytes: send". It may be
    // null, and a std::string must not be built from null.
    messages.push_back(std::string(context.category ? context.category : "") + ": " + text.toStdString());
}

class LinkLogging : public testing::Test {
protected:
    void SetUp() override
    {
        messages.clear();
        previous = qInstallMessageHandler(Collect);
        LinkSettings settings;
        settings.password = kPassword;
        // NetworkResourceGet takes no password, so the login can only find it in these shared
        // settings.
        SetLinkSettings(settings);
    }
    void TearDown() override
    {
        // A failed ASSERT leaves the test before its own switching off, so both switches are reset
        // here too.
        SetLinkDebug(false);
        QLoggingCategory::setFilterRules({});
        qInstallMessageHandler(previous);
        SetLinkSettings(LinkSettings{});
    }
    // Reads a resource from a camera that asks for the login first; true when the value came.
    bool GetAfterLogin(int headerLength)
    {
        std::vector<std::string> options{"--require-login", "--password", kPassword};
        if (headerLength > 0)
            options.push_back("--header");
        CamsimProcess camera(options);
        EXPECT_TRUE(camera.Ready()) << camera.Errors();
        ResourceValuePtr value;
        return NetworkResourceGet(camera.Address(), headerLength, ".version.product.name", value) == 0 && value;
    }
    static std::string All()
    {
        std::lock_guard lock(messagesLock);
        std::string all;
        for (const auto& line : messages)
            all += line + "\n";
        return all;
    }
    QtMessageHandler previous = nullptr;
};

TEST_F(LinkLogging, BytesCategoryShowsTheExchangeButNeverThePassword)
{
    for (const char* how : {"rules", "switch"}) {
        for (int headerLength : {0, 8}) {
            messages.clear();
            if (std::string(how) == "rules")
                QLoggingCategory::setFilterRules(QStringLiteral("vexo.link.bytes.debug=true"));
            else
                SetLinkDebug(true);
            ASSERT_TRUE(GetAfterLogin(headerLength)) << how << " header " << headerLength;
            const std::string all = All();
            const std::string context = std::string(how) + " header " + std::to_string(headerLength) + ":\n" + all;
            EXPECT_NE(all.find("vexo.link.bytes: send"), std::string::npos) << context;
            EXPECT_NE(all.find("vexo.link.bytes: received"), std::string::npos) << context;
            // The length byte 09 matches the nine masked bytes, one for each password character.
            EXPECT_NE(all.find(" d0 04 72 6f 6f 74 09 ** ** ** ** ** ** ** ** **"), std::string::npos)
                << "the login request with its length byte, the password masked\n" << context;
            EXPECT_EQ(all.find(kPassword), std::string::npos) << context;
            EXPECT_EQ(all.find(kPasswordHex), std::string::npos) << context;
            // With both switches off again, the "switch" passes cannot succeed on filter rules
            // left by the "rules" passes.
            SetLinkDebug(false);
            QLoggingCategory::setFilterRules({});
        }
    }
}

TEST_F(LinkLogging, CategoriesAreQuietUnlessSwitchedOn)
{
    ASSERT_TRUE(GetAfterLogin(0));
    // Collect takes messages of every category, so a stray warning during the login would fail
    // this as well.
    EXPECT_EQ(All(), "");
}

}  // namespace
