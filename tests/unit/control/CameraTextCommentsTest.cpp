/*
 * Checks reading and writing the numbered label and value texts that a camera stores as comments.
 * A fake camera answers reads from a map, counts them, and records writes while refusing chosen
 * paths. Reading has no count to go by: it walks the indexes from 0 until a text is missing or the
 * cap is reached.
 */
#include "CameraTextComments.h"
#include "ICameraTexts.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// A camera's text resources by path; writes are recorded, and the paths in `refuse` refused.
class FakeCameraTexts : public ICameraTexts {
public:
    // A path absent from the map gives nullopt, which is different from a stored empty text. With
    // answerEverything set, the map is not consulted at all and no index is ever missing.
    std::optional<std::string> ReadTextResource(const std::string& path) override
    {
        ++reads;
        if (answerEverything)
            return "x";
        const auto found = texts.find(path);
        return found == texts.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    bool WriteWideTextResource(const std::string& path, const std::string& text) override
    {
        // Recorded before the refusal is decided, so a refused write still shows up in the list.
        writes.push_back(path + "=" + text);
        return refuse.count(path) == 0;
    }
    std::map<std::string, std::string> texts;
    std::set<std::string> refuse;
    std::vector<std::string> writes;
    bool answerEverything = false;
    int reads = 0;
};

using Comments = std::vector<std::pair<std::string, std::string>>;

// Turns the comments into pairs, which can be compared with == and written briefly in the tables.
Comments Pairs(const std::vector<TextComment>& comments)
{
    Comments pairs;
    for (const auto& comment : comments)
        pairs.emplace_back(comment.label, comment.value);
    return pairs;
}

}  // namespace

TEST(ReadTextComments, CountsConsecutiveIndexesWithLabelAndValue)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> texts;
        Comments expected;
    };
    const std::string l0 = CameraTextPath::Label(0), v0 = CameraTextPath::Value(0);
    const std::string l1 = CameraTextPath::Label(1), v1 = CameraTextPath::Value(1);
    const std::string l2 = CameraTextPath::Label(2), v2 = CameraTextPath::Value(2);
    const std::string l3 = CameraTextPath::Label(3), v3 = CameraTextPath::Value(3);
    // A comment counts only when both its texts are present: with label 2 but no value 2, the
    // result stops after two comments. A gap at index 1 likewise hides the complete comment at
    // index 2, whereas empty texts at index 0 still make one comment.
    const Case cases[] = {
        {"none", {}, {}},
        {"four", {{l0, "a"}, {v0, "1"}, {l1, "b"}, {v1, "2"}, {l2, "c"}, {v2, "3"}, {l3, "d"}, {v3, "4"}},
         {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}},
        {"label without value ends the list", {{l0, "a"}, {v0, "1"}, {l1, "b"}, {v1, "2"}, {l2, "c"}},
         {{"a", "1"}, {"b", "2"}}},
        {"gap in the indexes ends the list", {{l0, "a"}, {v0, "1"}, {l2, "c"}, {v2, "3"}}, {{"a", "1"}}},
        {"empty texts are comments", {{l0, ""}, {v0, ""}}, {{"", ""}}},
    };
    for (const Case& c : cases) {
        FakeCameraTexts camera;
        camera.texts = c.texts;
        EXPECT_EQ(Pairs(ReadTextComments(camera)), c.expected) << c.name;
    }
    EXPECT_EQ(CameraTextPath::Label(12), ".image.sysimg.textComments.curr.12.label");
    EXPECT_EQ(CameraTextPath::Value(0), ".image.sysimg.textComments.curr.0.value");
}

TEST(ReadTextComments, ACameraAnsweringEveryIndexStopsAtTheCap)
{
    FakeCameraTexts camera;
    camera.answerEverything = true;
    EXPECT_EQ(ReadTextComments(camera).size(), kMaxTextComments);
    // Two reads per comment and none beyond the cap. Without the cap this camera would keep the
    // loop going for ever.
    EXPECT_EQ(camera.reads, static_cast<int>(2 * kMaxTextComments));
}

TEST(WriteTextComments, WritesEveryCommentInOrderAndReportsTheRefused)
{
    FakeCameraTexts camera;
    // Only the value of the second comment is refused. The third must still be written, and the
    // result holds the comment's index, 1, not the position of the write, which is 3.
    camera.refuse = {CameraTextPath::Value(1)};
    const auto refused = WriteTextComments(camera, {{"a", "1"}, {"b", "2"}, {"c", "3"}});
    EXPECT_EQ(camera.writes,
              (std::vector<std::string>{CameraTextPath::Label(0) + "=a", CameraTextPath::Value(0) + "=1",
                                        CameraTextPath::Label(1) + "=b", CameraTextPath::Value(1) + "=2",
                                        CameraTextPath::Label(2) + "=c", CameraTextPath::Value(2) + "=3"}));
    EXPECT_EQ(refused, (std::vector<std::size_t>{1}));
}
