/*
 * Fills the frame-rate box, keeps the temperature-format box in step, and turns the operator's
 * choices into resource writes or graph calls. Each rate item carries a number that the selection
 * handler later sends on, so filling and selecting must agree on its unit: millihertz for local
 * devices and cameras with a frame header, the resource's own value for older cameras. An older
 * camera's current rate comes back through a callback, and the fill count decides whether it may
 * still select.
 */
#include "FrameRateControl.h"

#include "CDevice.h"
#include "ICameraResources.h"
#include "ICameraWriter.h"
#include "IFormatBar.h"
#include "IFrameRateGraph.h"
#include "IFrameServices.h"

#include <cstdio>
#include <memory>

namespace {

constexpr FormatBox kRateBox = FormatBox::FrameRate;
constexpr FormatBox kTemperatureBox = FormatBox::TemperatureFormat;

// The three rates of an older network camera: the camera's stream resource holds the value,
// 0 standing for its highest rate.
struct OlderRate {
    const char* text;
    std::int32_t value;
};
constexpr OlderRate kOlderRates[] = {{"1 Hz", 1}, {"2 Hz", 2}, {"Max", 0}};
// These positions must follow the order of kOlderRates, because the items are added in that order.
constexpr int kOlderMaxIndex = 2;
constexpr int kOlderOneHertzIndex = 0;
constexpr int kOlderTwoHertzIndex = 1;

}  // namespace

std::string FrameRateText(double hertz)
{
    char text[32];
    std::snprintf(text, sizeof text, hertz > 10.0 ? "%.1f Hz" : "%.2f Hz", hertz);
    return text;
}

std::int32_t FrameRateValue(double hertz)
{
    // 7.5 Hz becomes 7500, and 12.3456 Hz becomes 12345.
    return static_cast<std::int32_t>(hertz * 1000.0);
}

FrameRateControl::FrameRateControl(IFormatBar& bar, IFrameServices& frame, ICameraWriter& camera,
                                   ICameraResources& resources, IFrameRateGraph& graph)
    : bar_(bar), frame_(frame), camera_(camera), resources_(resources), graph_(graph)
{
}

// Sets lastMatch to the item whose value equals current and leaves it alone when none does, so the
// caller presets it to -1. With equal rates the last one wins. Comparing whole millihertz avoids
// testing floating-point rates for equality.
void FrameRateControl::AddGraphRates(std::int32_t current, int* lastMatch)
{
    for (float rate : graph_.FrameRates()) {
        const std::int32_t value = FrameRateValue(rate);
        bar_.AddItem(kRateBox, FrameRateText(rate), value);
        if (value == current)
            *lastMatch = bar_.ItemCount(kRateBox) - 1;
    }
}

void FrameRateControl::FillFrameRateBox()
{
    const CDevice* device = camera_.currentDevice();
    if (device == nullptr)
        return;
    bar_.EnableBox(kRateBox, true);
    bar_.ClearBox(kRateBox);
    // This fill's own number, kept by the callback below to recognise that it is outdated.
    const std::uint64_t fill = ++fills_;

    if (device->isLocal || device->useFrameHeader == 1) {
        const double currentRate = graph_.CurrentFrameRate();
        const std::int32_t current = FrameRateValue(currentRate);
        int match = -1;
        AddGraphRates(current, &match);
        if (device->isLocal) {
            // The first rate stands selected when none matches.
            bar_.SelectIndex(kRateBox, match >= 0 ? match : (bar_.ItemCount(kRateBox) > 0 ? 0 : -1));
        } else if (match >= 0) {
            bar_.SelectIndex(kRateBox, match);
        } else {
            // A network rate missing from the list is offered as one more item.
            bar_.AddItem(kRateBox, FrameRateText(currentRate), current);
            bar_.SelectIndex(kRateBox, bar_.ItemCount(kRateBox) - 1);
        }
        return;
    }

    for (const OlderRate& rate : kOlderRates)
        bar_.AddItem(kRateBox, rate.text, rate.value);
    // Shared by the job and the callback, because both may run after this function has returned.
    // It stays empty when the camera gives no answer, and an empty value equals neither 0 nor 1
    // below.
    auto held = std::make_shared<std::optional<std::int32_t>>();
    resources_.Read(
        "frame rate", [held](ICameraResources& camera) { *held = camera.ReadIntResource(kRtpFrequency); },
        [this, held, fill] {
            if (fill != fills_)
                return;
            int selection = kOlderTwoHertzIndex;  // any other answer, and no answer
            if (*held == 0)
                selection = kOlderMaxIndex;
            else if (*held == 1)
                selection = kOlderOneHertzIndex;
            bar_.SelectIndex(kRateBox, selection);
        });
}

void FrameRateControl::OnFrameRateSelected()
{
    const int index = bar_.SelectedIndex(kRateBox);
    ++fills_;  // the operator's choice stands: a rate read still under way no longer selects
    frame_.FocusMainWindow();
    const CDevice* device = camera_.currentDevice();
    if (device == nullptr || index < 0)
        return;
    const std::int32_t value = bar_.ItemData(kRateBox, index);
    if (device->isLocal) {
        // For a local device the rate is set between stopping the graph and starting the stream;
        // 7500 goes out as 7.5 Hz.
        graph_.StopGraph();
        graph_.SetFrameRate(static_cast<std::uint32_t>(value) / 1000.0);
        graph_.StartStream();
    } else if (device->useFrameHeader == 0) {
        // The item data is already the resource's value here (1, 2, or 0 for "Max"), so it is not
        // divided by 1000.
        resources_.WriteIntResource(kRtpFrequency, value);
    } else {
        graph_.SetFrameRate(value / 1000.0);
    }
}

void FrameRateControl::ShowTemperatureFormat(int entry)
{
    const int format = bar_.SelectedIndex(FormatBox::VideoFormat);
    // With no video format selected the name stays empty, which disables the box.
    const std::string name = format >= 0 ? bar_.ItemText(FormatBox::VideoFormat, format) : std::string();
    bar_.EnableBox(kTemperatureBox, name.find("IR") != std::string::npos);
    // An entry outside the box leaves the present selection as it is.
    if (entry >= 0 && entry < bar_.ItemCount(kTemperatureBox))
        bar_.SelectIndex(kTemperatureBox, entry);
}

void FrameRateControl::OnTemperatureFormatSelected()
{
    const int index = bar_.SelectedIndex(kTemperatureBox);
    if (camera_.currentDevice() == nullptr || index < 0)
        return;
    if (index == 0) {
        resources_.WriteByteResource(kTlutActive, 0);
        return;
    }
    resources_.WriteByteResource(kTlutActive, 1);
    // Entry 0 only switched the table off, so the formats count from entry 1: entry 2 writes
    // format 1.
    resources_.WriteIntResource(kTlutFormat, index - 1);
}
