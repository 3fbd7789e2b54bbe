#pragma once

#include "LocalCaptureDriver.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

// An extension unit that answers like the maker's camera: it keeps what was written and gives,
// on each read, the next scripted answer (all zeros once the script is used up: not answered).
class FakeExtensionUnit : public IExtensionUnit {
public:
    struct Log {
        std::vector<std::vector<std::uint8_t>> writes;  // every SET_CUR, all of its bytes
        int reads = 0;
        std::vector<std::uint8_t> selectors;
    };
    FakeExtensionUnit(Log& log, std::vector<std::vector<std::uint8_t>> answers, int readStatus = 0)
        : log_(log), answers_(std::move(answers)), readStatus_(readStatus) {}

    int Query(std::uint8_t request, std::uint8_t selector, std::span<std::uint8_t> data) override
    {
        log_.selectors.push_back(selector);
        if (request == kSetCurrent) {
            log_.writes.emplace_back(data.begin(), data.end());
            return 0;
        }
        const int read = log_.reads++;
        if (readStatus_ < 0)
            return readStatus_;
        std::fill(data.begin(), data.end(), 0);
        if (read < static_cast<int>(answers_.size()))
            std::copy_n(answers_[read].begin(), std::min(answers_[read].size(), data.size()), data.begin());
        return 0;
    }

private:
    Log& log_;
    std::vector<std::vector<std::uint8_t>> answers_;
    int readStatus_;
};

// A capture driver stand-in: what the graph offers and the three ways, each scripted.
class FakeCaptureDriver : public ILocalCaptureDriver {
public:
    bool HasGraph() const override { return hasGraph; }
    bool HasExtensionUnit() const override { return hasExtensionUnit; }
    int OpenExtensionUnit(std::unique_ptr<IExtensionUnit>& unit) override
    {
        ++unitOpens;
        if (openStatus < 0)
            return openStatus;
        unit = std::make_unique<FakeExtensionUnit>(unitLog, answers, readStatus);
        return 0;
    }
    int OpenPinPropertySet(std::unique_ptr<IPinPropertySet>& set) override;
    int OpenAvcTransport(std::unique_ptr<IAvcTransport>& transport) override;

    bool hasGraph = true;
    bool hasExtensionUnit = true;
    int openStatus = 0;
    int readStatus = 0;
    std::vector<std::vector<std::uint8_t>> answers;  // one per read of the extension unit
    FakeExtensionUnit::Log unitLog;
    int unitOpens = 0;

    bool pinSupportsGet = false;
    std::vector<std::uint8_t> pinInstance;  // the instance data of the last Get
    std::vector<std::uint8_t> pinAnswer;    // placed behind the 32-bit length
    std::vector<std::uint8_t> avcCommand;   // the block handed to the AV/C transport
    bool avcPresent = true;
};

class FakePinPropertySet : public IPinPropertySet {
public:
    explicit FakePinPropertySet(FakeCaptureDriver& driver) : driver_(driver) {}
    bool SupportsGet() override { return driver_.pinSupportsGet; }
    int Get(const Buffer& instance, Buffer& answer) override
    {
        driver_.pinInstance.assign(instance.begin(), instance.end());
        const auto count = static_cast<std::uint32_t>(driver_.pinAnswer.size());
        for (int i = 0; i < 4; ++i)
            answer[i] = static_cast<std::uint8_t>(count >> (8 * i));
        std::copy(driver_.pinAnswer.begin(), driver_.pinAnswer.end(), answer.begin() + 4);
        return 0;
    }

private:
    FakeCaptureDriver& driver_;
};

class FakeAvcTransport : public IAvcTransport {
public:
    explicit FakeAvcTransport(FakeCaptureDriver& driver) : driver_(driver) {}
    void SendRawCommand(std::uint32_t length, std::uint8_t* block) override
    {
        driver_.avcCommand.assign(block, block + length);
    }

private:
    FakeCaptureDriver& driver_;
};

inline int FakeCaptureDriver::OpenPinPropertySet(std::unique_ptr<IPinPropertySet>& set)
{
    set = std::make_unique<FakePinPropertySet>(*this);
    return 0;
}

inline int FakeCaptureDriver::OpenAvcTransport(std::unique_ptr<IAvcTransport>& transport)
{
    if (!avcPresent)
        return static_cast<int>(0x80004002u);
    transport = std::make_unique<FakeAvcTransport>(*this);
    return 0;
}
