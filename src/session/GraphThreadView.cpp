/*
 * Attaches a newly built sink to a window captured beforehand, then passes the sink on to the real
 * view through the user-interface thread.
 */
#include "GraphThreadView.h"

#include "GstRef.h"
#include "IFrameServices.h"

#pragma push_macro("signals")
#undef signals
#include <gst/video/videooverlay.h>
#pragma pop_macro("signals")

GraphThreadView::GraphThreadView(IVideoView& view, IFrameServices& frame, std::weak_ptr<int> alive)
    : view_(view), frame_(frame), alive_(std::move(alive)), clientSize_(view.ClientSize()),
      window_(view.WindowForSink())
{
}

void GraphThreadView::SetVideoSink(GstElement* sink)
{
    // Without a window handle or overlay support the sink is left unattached here, yet the view is
    // still handed it.
    if (sink && window_.handle != 0 && GST_IS_VIDEO_OVERLAY(sink)) {
        auto* overlay = GST_VIDEO_OVERLAY(sink);
        gst_video_overlay_set_render_rectangle(overlay, 0, 0, window_.width, window_.height);
        gst_video_overlay_set_window_handle(overlay, static_cast<guintptr>(window_.handle));
    }
    // This extra reference keeps the sink alive until the posted call has run or been discarded.
    auto held = std::make_shared<GstElementRef>(AddRef(sink));
    frame_.PostToUiThread([view = &view_, alive = alive_, held] {
        if (!alive.expired())
            view->SetVideoSink(held->get());
    });
}
