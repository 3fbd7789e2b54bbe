// Two processes use one node's extension unit at the same time: the node's advisory lock keeps
// every answer with the process that asked. The "node" is a file shared by the two processes and
// the camera behind it a fake that keeps its state in that file.
#include "LocalCaptureDriver.h"
#include "LocalRequestBlock.h"
#include "LocalResourceChannel.h"
#include "LockedDeviceNode.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using std::chrono::milliseconds;
constexpr std::size_t kStateSize = 257;  // the last request, then "answered once already"

// Answers like a camera that takes a moment: the first read after a write is "not yet", the
// next gives the path of the request written last as a text value.
class FileBackedUnit : public IExtensionUnit {
public:
    explicit FileBackedUnit(LockedDeviceNode node) : node_(std::move(node)) {}

    int Query(std::uint8_t request, std::uint8_t, std::span<std::uint8_t> data) override
    {
        std::uint8_t state[kStateSize]{};
        const int fd = node_.Descriptor();
        if (request == kSetCurrent) {
            std::copy(data.begin(), data.end(), state);
            return ::pwrite(fd, state, kStateSize, 0) == static_cast<ssize_t>(kStateSize) ? 0 : -EIO;
        }
        if (::pread(fd, state, kStateSize, 0) != static_cast<ssize_t>(kStateSize))
            return -EIO;
        std::fill(data.begin(), data.end(), 0);
        if (state[256] == 0) {
            state[256] = 1;
            return ::pwrite(fd, state, kStateSize, 0) == static_cast<ssize_t>(kStateSize) ? 0 : -EIO;
        }
        data[0] = 0x02;
        data[1] = 0x04;
        std::copy(state + 1, state + 200, data.begin() + 2);  // the path and its NUL
        return 0;
    }

private:
    LockedDeviceNode node_;
};

class SharedFileDriver : public ILocalCaptureDriver {
public:
    explicit SharedFileDriver(std::string path) : path_(std::move(path)) {}
    bool HasGraph() const override { return true; }
    bool HasExtensionUnit() const override { return true; }
    int OpenExtensionUnit(std::unique_ptr<IExtensionUnit>& unit) override
    {
        int status = 0;
        auto node = LockedDeviceNode::Open(path_, status);
        if (node)
            unit = std::make_unique<FileBackedUnit>(std::move(*node));
        return status;
    }
    int OpenPinPropertySet(std::unique_ptr<IPinPropertySet>&) override { return -ENOSYS; }
    int OpenAvcTransport(std::unique_ptr<IAvcTransport>&) override { return -ENOSYS; }

private:
    std::string path_;
};

// Reads its own paths; returns how many answers belonged to another request.
int ExchangeOwnPaths(const std::string& node, const std::string& tag, int count)
{
    SharedFileDriver driver(node);
    int crossed = 0;
    for (int i = 0; i < count; ++i) {
        const std::string path = "." + tag + "." + std::to_string(i);
        auto block = *BuildLocalReadBlock(path);
        // Real, short sleeps: the other process gets its chance to run in between.
        const int result = LocalResourceExchange(block.length, &driver, block.bytes.data(),
                                                 [](milliseconds pause) { std::this_thread::sleep_for(pause / 25); });
        const ResourceValuePtr value = DecodeLocalValueAnswer(block);
        if (result != 0 || !value || value->type != kResourceTypeText || path != value->payload.text)
            ++crossed;
    }
    return crossed;
}

class NodeLock : public ::testing::Test {
protected:
    void SetUp() override
    {
        node = (std::filesystem::temp_directory_path() / ("vexo-node-lock-" + std::to_string(::getpid()))).string();
        std::FILE* file = std::fopen(node.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }
    void TearDown() override { std::filesystem::remove(node); }
    std::string node;
};

TEST_F(NodeLock, TwoProcessesDoNotCrossTheirAnswers)
{
    constexpr int kExchanges = 25;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(std::min(ExchangeOwnPaths(node, "child", kExchanges), 100));
    const int crossedHere = ExchangeOwnPaths(node, "parent", kExchanges);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    std::printf("[local channel] two processes, %d exchanges each: %d + %d answers crossed\n", kExchanges,
                crossedHere, WEXITSTATUS(status));
    EXPECT_EQ(crossedHere, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(NodeLock, SecondProcessWaitsForTheHolderAndGivesUpAtItsBound)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int status = 0;
        auto held = LockedDeviceNode::Open(node, status);
        const char byte = held ? 1 : 0;
        (void)!::write(ready[1], &byte, 1);
        std::this_thread::sleep_for(milliseconds(400));
        ::_exit(held ? 0 : 1);  // the lock goes with the process
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 1);

    int status = 0;
    EXPECT_FALSE(LockedDeviceNode::Open(node, status, milliseconds(50)));
    EXPECT_EQ(status, -EBUSY);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(LockedDeviceNode::Open(node, status, milliseconds(5000)));
    EXPECT_EQ(status, 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(200));
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

}  // namespace
