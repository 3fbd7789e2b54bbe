// The video sink's conversion of one decoded frame into BGRx, per path: libyuv's rows for SD
// (BT.601), our own rows for HD (BT.709 in video range), and GStreamer's general converter (what
// videoconvert does) on the same frames for comparison. At 30 frames per second the budget is
// 33 ms a frame; every millisecond is 3% of a core.

#include "BgrxConversion.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

namespace {

struct Frames {
    GstVideoInfo inInfo;
    GstVideoInfo outInfo;
    GstBuffer* in;
    GstBuffer* out;
    GstVideoFrame inFrame;
    GstVideoFrame outFrame;

    Frames(GstVideoFormat format, int width, int height)
    {
        gst_init(nullptr, nullptr);
        gst_video_info_set_format(&inInfo, format, static_cast<guint>(width), static_cast<guint>(height));
        gst_video_info_set_format(&outInfo, GST_VIDEO_FORMAT_BGRx, static_cast<guint>(width), static_cast<guint>(height));
        in = gst_buffer_new_allocate(nullptr, inInfo.size, nullptr);
        out = gst_buffer_new_allocate(nullptr, outInfo.size, nullptr);
        GstMapInfo map;
        gst_buffer_map(in, &map, GST_MAP_WRITE);
        std::mt19937 random(7);
        for (gsize i = 0; i < map.size; ++i)
            map.data[i] = static_cast<std::uint8_t>(16 + random() % 220);
        gst_buffer_unmap(in, &map);
        gst_video_frame_map(&inFrame, &inInfo, in, GST_MAP_READ);
        gst_video_frame_map(&outFrame, &outInfo, out, GST_MAP_WRITE);
    }
    ~Frames()
    {
        gst_video_frame_unmap(&inFrame);
        gst_video_frame_unmap(&outFrame);
        gst_buffer_unref(in);
        gst_buffer_unref(out);
    }
};

// Ours: the fast plan for the frame (GStreamer's default colorimetry for the size).
void Fast(benchmark::State& state, GstVideoFormat format)
{
    Frames frames(format, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const BgrxConversion plan = PlanBgrxConversion(frames.inInfo);
    if (!plan.IsFast()) {
        state.SkipWithError("no fast plan");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvertToBgrx(plan, frames.inFrame, frames.outFrame));
    state.SetItemsProcessed(state.iterations());
}

// GStreamer's converter with videoconvert's defaults.
void General(benchmark::State& state, GstVideoFormat format)
{
    Frames frames(format, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    GstVideoConverter* converter = gst_video_converter_new(&frames.inInfo, &frames.outInfo, nullptr);
    for (auto _ : state)
        gst_video_converter_frame(converter, &frames.inFrame, &frames.outFrame);
    gst_video_converter_free(converter);
    state.SetItemsProcessed(state.iterations());
}

void FastI420(benchmark::State& state) { Fast(state, GST_VIDEO_FORMAT_I420); }
void GeneralI420(benchmark::State& state) { General(state, GST_VIDEO_FORMAT_I420); }

// 640x480 takes BT.601 (libyuv), 1280x720 BT.709 (our rows) by GStreamer's defaults.
BENCHMARK(FastI420)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond);
BENCHMARK(GeneralI420)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
