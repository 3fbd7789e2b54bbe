// The renderer and a video surface: frames shown on the surface straight from the streaming
// thread, the view's repaint only when the surface cannot show them, the expose handler bound
// for as long as the renderer is.

#include "CVideoRenderer.h"
#include "IVideoSurface.h"
#include "IVideoView.h"

#include <gst/gst.h>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

class FakeSurface : public IVideoSurface {
public:
    void SetExposeHandler(std::function<void()> onExpose) override { exposeHandler = std::move(onExpose); }
    bool Present(const PaintFunction& paint) override
    {
        if (!accepting.load())
            return false;
        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            QPainter painter(&picture);
            paint(painter, picture.rect());
        }
        lastCentre.store(picture.pixel(80, 60));
        presented.fetch_add(1);
        return true;
    }
    std::uint64_t PicturesPresented() const override { return presented.load(); }

    std::atomic<bool> accepting{true};
    std::atomic<QRgb> lastCentre{0};
    std::atomic<std::uint64_t> presented{0};
    std::function<void()> exposeHandler;
};

class FakeView : public IVideoView {
public:
    QSize ClientSize() const override { return {160, 120}; }
    void RequestRepaint() override { repaints.fetch_add(1); }
    std::shared_ptr<IVideoSurface> VideoSurface() override { return surface; }

    std::shared_ptr<FakeSurface> surface = std::make_shared<FakeSurface>();
    std::atomic<int> repaints{0};
};

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// videotestsrc (solid red, live) -> videoconvert -> the renderer, running while it lives.
class RedFrames {
public:
    explicit RedFrames(CVideoRenderer& renderer) : pipeline(gst_pipeline_new(nullptr))
    {
        GstElement* source = gst_element_factory_make("videotestsrc", nullptr);
        GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
        g_object_set(source, "is-live", TRUE, "pattern", 4 /* red */, nullptr);
        gst_bin_add_many(GST_BIN(pipeline), source, convert, renderer.Element(), nullptr);
        gst_element_link_many(source, convert, renderer.Element(), nullptr);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
    }
    ~RedFrames()
    {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }

private:
    GstElement* pipeline;
};

// GStreamer is set up before the renderer makes its element.
struct GstStarted {
    GstStarted() { gst_init(nullptr, nullptr); }
};

class RendererOnSurface : public ::testing::Test {
protected:
    GstStarted gst;
    FakeView view;
    CVideoRenderer renderer;
};

TEST_F(RendererOnSurface, FramesGoToTheSurfaceWithoutRepaintsOfTheView)
{
    renderer.SetClippingWindow(&view);
    RedFrames frames(renderer);
    ASSERT_TRUE(WaitFor([&] { return view.surface->presented.load() >= 5; }));
    EXPECT_EQ(view.repaints.load(), 0);
    EXPECT_EQ(QColor(view.surface->lastCentre.load()), QColor(Qt::red)) << "the frame was not drawn over the surface";
}

TEST_F(RendererOnSurface, ASurfaceThatCannotShowFramesLeavesThemToTheView)
{
    view.surface->accepting.store(false);
    renderer.SetClippingWindow(&view);
    RedFrames frames(renderer);
    ASSERT_TRUE(WaitFor([&] { return view.repaints.load() >= 5; }));
    EXPECT_EQ(view.surface->presented.load(), 0u);
}

TEST_F(RendererOnSurface, TheExposeHandlerPresentsTheNewestFrameWhileBound)
{
    renderer.SetClippingWindow(&view);
    ASSERT_TRUE(view.surface->exposeHandler) << "binding gives the surface an expose handler";
    {
        RedFrames frames(renderer);
        ASSERT_TRUE(WaitFor([&] { return view.surface->presented.load() >= 1; }));
    }
    const auto before = view.surface->presented.load();
    view.surface->exposeHandler();
    EXPECT_EQ(view.surface->presented.load(), before + 1);
    EXPECT_EQ(QColor(view.surface->lastCentre.load()), QColor(Qt::red));

    renderer.SetClippingWindow(nullptr);
    EXPECT_FALSE(view.surface->exposeHandler) << "unbinding takes the handler back";
}

TEST(RendererSurfaceLifetime, TheRendererTakesItsHandlerBackWhenItGoes)
{
    gst_init(nullptr, nullptr);
    FakeView view;
    {
        CVideoRenderer renderer;
        renderer.SetClippingWindow(&view);
        ASSERT_TRUE(view.surface->exposeHandler);
    }
    EXPECT_FALSE(view.surface->exposeHandler);
}

}  // namespace
