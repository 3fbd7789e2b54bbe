// The simulator's own parsers: requests as a client sends them, telnet input, the resource table.
#include "CameraTextComments.h"
#include "CamsimLog.h"
#include "CamsimOptions.h"
#include "ICameraTexts.h"
#include "NetBiosAnswer.h"
#include "NetBiosNodeStatus.h"
#include "ResourceCodec.h"
#include "ResourceRequest.h"
#include "ResourceTable.h"
#include "TelnetServerParser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <QTemporaryDir>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Tries every proper prefix, the empty one included: 0 means that more bytes are needed. With two
// requests in the buffer the result must be the length of the first alone, so a reader can cut it
// off and go on with the rest.
TEST(CamsimRequest, EveryClientRequestIsWholeOnlyWithItsLastByte)
{
    // In the wide form shown in the table test (four bytes per character, lowest first), U+0100 is
    // 00 01 00 00. A zero byte inside the value must therefore not be taken for its end.
    const ResourceValuePtr wide(MakeWideStringValue(u"\u0100a"));
    const ResourceValuePtr real(MakeDoubleValue(2.0));
    const ResourceValuePtr text(MakeStringValue("bt -u"));
    const Bytes requests[] = {
        EncodeLoginRequest(0, "root", "7qumz"),
        EncodeGetRequest(0, ".version.product.name"),
        *EncodeSetRequest(0, *wide, ".image.sysimg.textComments.description"),
        *EncodeSetRequest(0, *real, ".r"),
        *EncodeSetRequest(0, *text, ".gui.button"),
        *EncodeSetRequest(8, *text, ".gui.button"),
    };
    for (const auto& request : requests) {
        // Requests come with and without the frame header, and the length is found differently for
        // each; a first byte of 0xFE marks the framed form here.
        const bool header = request[0] == 0xFE;
        for (std::size_t cut = 0; cut < request.size(); ++cut)
            EXPECT_EQ(CompleteRequestLength(std::span(request).first(cut), header), 0u) << "cut at " << cut;
        Bytes twoRequests = request;
        twoRequests.insert(twoRequests.end(), request.begin(), request.end());
        EXPECT_EQ(CompleteRequestLength(twoRequests, header), request.size());
    }
}

TEST(CamsimRequest, DecodesWhatTheClientEncodes)
{
    const auto login = DecodeResourceRequest(EncodeLoginRequest(0, "root", "pw"));
    EXPECT_EQ(login.kind, ResourceRequest::Kind::Login);
    EXPECT_EQ(login.user, "root");
    EXPECT_EQ(login.password, "pw");

    const auto get = DecodeResourceRequest(EncodeGetRequest(0, ".a.b"));
    EXPECT_EQ(get.kind, ResourceRequest::Kind::Get);
    EXPECT_EQ(get.path, ".a.b");

    // 22136 is 0x5678, so the four value bytes, highest first, are 00 00 56 78. The different
    // digits would reveal a swapped byte order.
    const ResourceValuePtr integer(MakeIntValue(22136));
    const auto set = DecodeResourceRequest(*EncodeSetRequest(0, *integer, ".i"));
    EXPECT_EQ(set.kind, ResourceRequest::Kind::Set);
    EXPECT_EQ(set.path, ".i");
    EXPECT_EQ(set.type, kResourceTypeInt);
    EXPECT_EQ(set.value, (Bytes{0x00, 0x00, 0x56, 0x78}));

    // Unusable input must give Unknown: a lone unrecognised byte, a path without its terminating
    // zero, and nothing at all.
    EXPECT_EQ(DecodeResourceRequest(Bytes{0x42}).kind, ResourceRequest::Kind::Unknown);
    EXPECT_EQ(DecodeResourceRequest(Bytes{0x01, '.', 'a'}).kind, ResourceRequest::Kind::Unknown);
    EXPECT_EQ(DecodeResourceRequest(Bytes{}).kind, ResourceRequest::Kind::Unknown);
}

TEST(CamsimTelnet, SplitsCommandsAndLinesAcrossPieces)
{
    TelnetServerParser parser;
    // The first piece holds a whole WILL command and the start of a subnegotiation. Only the
    // command comes out as an event; the parser has to keep the rest until the next Feed.
    const Bytes first{0xFF, 0xFB, 0x18, 0xFF, 0xFA, 0x18, 0x00, 'x', 't'};
    // FF F0 completes the subnegotiation begun in the first piece, and a line follows. The closing
    // FF FD lacks its option byte, so it must give no event yet.
    const Bytes second{0xFF, 0xF0, 'b', 't', ' ', '-', 'u', '\r', '\n', 0xFF, 0xFD};
    auto events = parser.Feed(first);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].bytes, "\xFF\xFB\x18");
    events = parser.Feed(second);
    ASSERT_EQ(events.size(), 2u);
    // The length is given because the bytes contain a zero, at which a string built from the
    // literal alone would end. The event joins six bytes of the first piece with two of the
    // second.
    EXPECT_EQ(events[0].bytes, std::string("\xFF\xFA\x18\x00xt\xFF\xF0", 8));
    EXPECT_EQ(events[1].kind, TelnetServerParser::Event::Kind::Line);
    // The line comes without its CR LF.
    EXPECT_EQ(events[1].bytes, "bt -u");
}

TEST(CamsimTelnet, AnswersTheClientAsAServerThatOfferedEchoAndGoAhead)
{
    EXPECT_EQ(TelnetServerReply("\xFF\xFB\x18"), "\xFF\xFA\x18\x01\xFF\xF0") << "asks for the terminal type";
    EXPECT_EQ(TelnetServerReply("\xFF\xFD\x01"), "") << "echo was offered";
    // Options the server does not support are refused in kind: DO gets WONT (FF FC) and WILL gets
    // DONT (FF FE), each with the same option byte.
    EXPECT_EQ(TelnetServerReply("\xFF\xFD\x1F"), "\xFF\xFC\x1F");
    EXPECT_EQ(TelnetServerReply("\xFF\xFB\x05"), "\xFF\xFE\x05");
    // DONT asks for no reply. Answering such confirmations could make two telnet ends reply to
    // each other without end.
    EXPECT_EQ(TelnetServerReply("\xFF\xFE\x01"), "");
}

TEST(CamsimTable, ParsesEachTypeAndRejectsBadValues)
{
    EXPECT_EQ(ResourceTable::ParseEntry("byte", "255")->wireValue, (Bytes{0xFF}));
    // An int goes out highest byte first in two's complement, whereas the wide text below has its
    // lowest byte first: é, UTF-8 C3 A9, is U+00E9 and becomes E9 00 00 00.
    EXPECT_EQ(ResourceTable::ParseEntry("int", "-2")->wireValue, (Bytes{0xFF, 0xFF, 0xFF, 0xFE}));
    // The bar separates items only in the entry text; on the wire each item, the last one too,
    // ends with a zero byte.
    EXPECT_EQ(ResourceTable::ParseEntry("list", "a|b")->wireValue, (Bytes{'a', 0, 'b', 0}));
    EXPECT_EQ(ResourceTable::ParseEntry("list", "a|b")->type, kResourceTypeList);
    EXPECT_EQ(ResourceTable::ParseEntry("wide", "\xC3\xA9")->wireValue, (Bytes{0xE9, 0x00, 0x00, 0x00}));
    // Each pair fails for its own reason: above the byte range, no number, beyond 32 bits,
    // characters left after the number, and a type name that does not exist.
    for (const auto& [type, value] : std::vector<std::pair<std::string, std::string>>{
             {"byte", "256"}, {"int", "x"}, {"int", "99999999999"}, {"real", "1.0z"}, {"float", "1"}})
        EXPECT_FALSE(ResourceTable::ParseEntry(type, value)) << type << " " << value;
}

// The built-in table as the player's text-comment dialog reads it (from index 0 on).
class TableTexts : public ICameraTexts {
public:
    // Keeps only a reference, so the table must outlive this object.
    explicit TableTexts(const ResourceTable& table) : table(table) {}
    std::optional<std::string> ReadTextResource(const std::string& path) override
    {
        // Takes the value through its wire bytes and the client's decoder, so a default entry that
        // is badly encoded shows up here too. A missing path, a failed decode or a type other than
        // text all give nullopt.
        const auto entry = table.Get(path);
        const ResourceValuePtr value = entry ? DecodeResourceValue(entry->type, entry->wireValue) : nullptr;
        if (!value || value->type != kResourceTypeText)
            return std::nullopt;
        return value->payload.text;
    }
    // Reports failure for each write, since the table is const here.
    bool WriteWideTextResource(const std::string&, const std::string&) override { return false; }

private:
    const ResourceTable& table;
};

TEST(CamsimTable, DefaultCommentsReadAsThePlayerCountsThem)
{
    const ResourceTable table = ResourceTable::Defaults();
    TableTexts texts(table);
    const std::vector<TextComment> comments = ReadTextComments(texts);
    ASSERT_EQ(comments.size(), 2u);
    EXPECT_EQ(comments[0].label, "Site");
    EXPECT_EQ(comments[0].value, "Hall 3");
    // A comment with an empty value still counts and appears in the list.
    EXPECT_EQ(comments[1].label, "Operator");
    EXPECT_EQ(comments[1].value, "");
}

TEST(CamsimTable, LoadsAFileAndNamesTheBadLine)
{
    QTemporaryDir folder;
    const std::string good = folder.filePath("good.txt").toStdString();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // LoadFile opens it. Comment and empty lines are skipped, and a value runs to the end of its
    // line, spaces included.
    std::ofstream(good) << "# comment\n\n.version.product.name text Camera Two\n.tlut.format int 2\n";
    std::string error;
    const auto table = ResourceTable::LoadFile(good, error);
    ASSERT_TRUE(table) << error;
    // "Camera Two" has 10 characters, and the terminating zero makes 11.
    EXPECT_EQ(table->Get(".version.product.name")->wireValue.size(), 11u);
    EXPECT_FALSE(table->Get(".system.rtp.frequency")) << "a file replaces the defaults";

    const std::string bad = folder.filePath("bad.txt").toStdString();
    // The first line is valid, but one bad line must reject the whole file. Line numbers in the
    // message start at 1.
    std::ofstream(bad) << ".a int 1\n.b int one\n";
    EXPECT_FALSE(ResourceTable::LoadFile(bad, error));
    EXPECT_NE(error.find("bad.txt:2"), std::string::npos) << error;
}

TEST(CamsimOptionsParsing, ReadsEveryOptionAndRejectsNonsense)
{
    const char* argv[] = {"vexo-camsim", "--address", "127.0.0.9", "--port", "0", "--header", "--require-login",
                          "--refuse-button", "--telnet-port", "2323", "--misbehave", "slow", "--slow-ms", "20"};
    // The parser takes arguments in the form main receives them, hence the cast on an array of
    // literals.
    const auto parsed = ParseCamsimOptions(std::size(argv), const_cast<char**>(argv));
    ASSERT_TRUE(parsed.options) << parsed.message;
    const auto& options = *parsed.options;
    EXPECT_EQ(options.address, "127.0.0.9");
    EXPECT_EQ(options.port, 0);
    EXPECT_TRUE(options.frameHeader && options.requireLogin && options.refuseButton);
    EXPECT_EQ(options.telnetPort, 2323);
    EXPECT_EQ(options.misbehaviour, Misbehaviour::Slow);
    EXPECT_EQ(options.slowMilliseconds, 20);

    const char* noTelnet[] = {"vexo-camsim", "--no-telnet"};
    // The port is optional, and --no-telnet leaves it empty rather than 0.
    EXPECT_FALSE(ParseCamsimOptions(2, const_cast<char**>(noTelnet)).options->telnetPort);
    // An unknown choice, a port above 65535, an unknown option and a stray argument must all end
    // in the usage error.
    for (const char* wrong : {"--misbehave=rude", "--port=70000", "--bogus", "extra"}) {
        const char* args[] = {"vexo-camsim", wrong};
        const auto result = ParseCamsimOptions(2, const_cast<char**>(args));
        EXPECT_FALSE(result.options) << wrong;
        EXPECT_EQ(result.exitCode, kCamsimUsageError) << wrong;
    }
}

// Several simulators are several cameras: each its serial and its picture.
TEST(CamsimOptionsParsing, SerialAndSceneVariantMakeAnotherCamera)
{
    const char* plain[] = {"vexo-camsim"};
    const auto defaults = ParseCamsimOptions(1, const_cast<char**>(plain));
    ASSERT_TRUE(defaults.options);
    EXPECT_EQ(defaults.options->sceneVariant, 0);
    EXPECT_FALSE(defaults.options->serial) << "without --serial the table's serial stays";

    const char* another[] = {"vexo-camsim", "--serial", "SIM0000007", "--scene-variant", "3", "--video"};
    const auto parsed = ParseCamsimOptions(std::size(another), const_cast<char**>(another));
    ASSERT_TRUE(parsed.options) << parsed.message;
    EXPECT_EQ(parsed.options->serial, "SIM0000007");
    EXPECT_EQ(parsed.options->sceneVariant, 3);

    // A negative, a non-numeric and an empty variant are refused, and so is an empty serial. The
    // form with "=" passes an empty value or one starting with a dash within a single argument.
    for (const char* wrong : {"--scene-variant=-1", "--scene-variant=two", "--scene-variant=", "--serial="}) {
        const char* args[] = {"vexo-camsim", wrong};
        const auto result = ParseCamsimOptions(2, const_cast<char**>(args));
        EXPECT_FALSE(result.options) << wrong;
        EXPECT_EQ(result.exitCode, kCamsimUsageError) << wrong;
    }
}

TEST(CamsimOptionsParsing, HelpNamesTheProgramItWasStartedAs)
{
    const struct {
        const char* startedAs;
        const char* usage;
    } cases[] = {{"/usr/bin/vexo-camsim", "Usage: vexo-camsim [options]"}, {"./camsim-copy", "Usage: camsim-copy [options]"}};
    for (const auto& c : cases) {
        const char* argv[] = {c.startedAs, "--help"};
        const auto parsed = ParseCamsimOptions(2, const_cast<char**>(argv));
        EXPECT_EQ(parsed.exitCode, 0);
        // rfind with position 0 matches only at the very start, so this checks that the message
        // begins with the usage line. The directory in argv[0] must not appear in it.
        EXPECT_EQ(parsed.message.rfind(c.usage, 0), 0u) << parsed.message.substr(0, 60);
    }
}

// One line per event: the kind, then the fields by name; texts quoted so that a camera's control
// characters stay escaped.
TEST(CamsimLogLines, KindThenFieldsTextsQuoted)
{
    // QJsonObject keeps its keys sorted, so fields come out by name whatever the order written
    // here: header before value. The kind stands first without its key, and a record with nothing
    // else gives no trailing space.
    const struct {
        QJsonObject record;
        const char* line;
    } cases[] = {
        {{{"kind", "get"}, {"conn", 3}, {"path", ".a.b"}, {"result", 0}}, "get conn=3 path=\".a.b\" result=0"},
        {{{"kind", "set"}, {"value", "bt \x1b[2J"}, {"header", true}}, "set header=true value=\"bt \\u001b[2J\""},
        {{{"kind", "dnssd-withdrawn"}}, "dnssd-withdrawn"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CamsimLogLine(c.record).toStdString(), c.line);
}

TEST(CamsimNetBios, AnswersTheScanQueryAsTheScanReadsIt)
{
    const NodeStatusQuery query = BuildNodeStatusQuery("INFRARED");
    const Bytes answer = BuildNodeStatusAnswer(query.data(), query.size(), "CAM-7");
    ASSERT_FALSE(answer.empty());
    // The parsed name is still padded with spaces to 15 characters; trimming happens later, when
    // the scan makes its records.
    EXPECT_EQ(ParseNodeStatusAnswer(answer.data(), answer.size()), std::optional<std::string>("CAM-7          "));

    const NodeStatusQuery other = BuildNodeStatusQuery("WORKSTATION");
    EXPECT_TRUE(BuildNodeStatusAnswer(other.data(), other.size(), "CAM-7").empty()) << "only INFRARED is answered";
    EXPECT_TRUE(BuildNodeStatusAnswer(query.data(), 49, "CAM-7").empty()) << "a cut query";
    NodeStatusQuery reply = query;
    // The top bit of this header byte marks a response. All else equals the query answered above,
    // so this bit alone must keep the responder silent; otherwise two of them could answer each
    // other.
    reply[2] |= 0x80;
    EXPECT_TRUE(BuildNodeStatusAnswer(reply.data(), reply.size(), "CAM-7").empty()) << "an answer is no query";
}

TEST(CamsimNetBios, NameIsOptionalAfterTheSwitch)
{
    // The argument after --netbios is taken as the name unless it is another option or there is
    // none, in which case INFRARED is used. Without the switch the name stays empty.
    struct Case {
        std::vector<const char*> arguments;
        std::optional<std::string> name;
    } cases[] = {
        {{"camsim"}, std::nullopt},
        {{"camsim", "--netbios"}, "INFRARED"},
        {{"camsim", "--netbios", "CAM1", "--header"}, "CAM1"},
        {{"camsim", "--netbios", "--header"}, "INFRARED"},
    };
    for (Case& c : cases) {
        const auto parsed = ParseCamsimOptions(static_cast<int>(c.arguments.size()), const_cast<char**>(c.arguments.data()));
        ASSERT_TRUE(parsed.options.has_value()) << parsed.message;
        EXPECT_EQ(parsed.options->netbiosName, c.name);
    }
    // 16 characters, one more than a NetBIOS name can hold.
    const char* tooLong[] = {"camsim", "--netbios", "SIXTEEN-LETTERS!"};
    EXPECT_FALSE(ParseCamsimOptions(3, const_cast<char**>(tooLong)).options.has_value());
}

}  // namespace
