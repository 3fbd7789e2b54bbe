/*
 * Runs, pauses, stops and takes apart one media pipeline while keeping state in step with it. A
 * start or pause changes state only when the control call succeeds, whereas a stop is recorded
 * without checking. TearDown works from any state: it stops the stream, shuts the elements down,
 * unlinks them from the source onward, drops the references and ends in NoGraph.
 */
#include "CVMR_Capture.h"

#include "IFrameServices.h"

#include <vector>

CVMR_Capture::CVMR_Capture(IFrameServices& frame, std::uint16_t rtspPort)
    : frame(frame), rtspPort(rtspPort)
{
    // Further calls of gst_init do nothing, so several objects may be made.
    gst_init(nullptr, nullptr);
}

CVMR_Capture::~CVMR_Capture()
{
    TearDown();
}

void CVMR_Capture::Show(const std::string& text)
{
    frame.ShowMessage(text);
}

IStreamConfig* CVMR_Capture::FindStreamConfig() const
{
    return source ? source->StreamConfig() : nullptr;
}

void CVMR_Capture::TearDown()
{
    if ((state == Paused || state == Running) && mediaControl) {
        mediaControl->Stop();
        state = Stopped;
    }
    // GStreamer takes elements apart only once they are shut down; this also ends the streaming
    // threads before the renderer they deliver to goes away.
    if (graph)
        gst_element_set_state(graph.get(), GST_STATE_NULL);
    // The walk needs both the source and the graph, so it comes before the resets below. The
    // source element itself stays in the pipeline until the graph is released.
    if (source && source->Element() && graph)
        RemoveDownstream(source->Element());
    mediaControl.reset();
    aviMux.reset();
    fileSink.reset();
    renderer.reset();
    smartTee.reset();
    source.reset();
    decoder.reset();
    encoder.reset();
    graph.reset();
    imageBuffer.reset();
    state = NoGraph;
}

void CVMR_Capture::RemoveDownstream(GstElement* filter)
{
    // The pads are collected with a reference each, so no iterator is open while links are cut and
    // elements removed.
    std::vector<GstPadRef> pads;
    GstIterator* iterator = gst_element_iterate_src_pads(filter);
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(iterator, &item) == GST_ITERATOR_OK) {
        pads.push_back(AddRef(GST_PAD(g_value_get_object(&item))));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(iterator);

    for (const GstPadRef& pad : pads) {
        GstPadRef peer = Adopt(gst_pad_get_peer(pad.get()));
        if (!peer)
            continue;
        GstElementRef downstream = Adopt(gst_pad_get_parent_element(peer.get()));
        if (!downstream)
            break;  // the connected pad cannot tell its element: the walk ends here
        // Recursing first removes the far end first: in source, converter, sink, the sink goes
        // before the converter. gst_bin_remove unlinks an element's pads, so the other order would
        // lose the way to what lies behind it.
        RemoveDownstream(downstream.get());
        gst_pad_unlink(pad.get(), peer.get());
        // An element inside a nested bin has that bin as its parent and is not removed from the
        // pipeline here.
        if (GST_OBJECT_PARENT(downstream.get()) == GST_OBJECT(graph.get()))
            gst_bin_remove(GST_BIN(graph.get()), downstream.get());
    }
}

void CVMR_Capture::StopGraph()
{
    if ((state == Paused || state == Running) && mediaControl) {
        mediaControl->Stop();
        state = Stopped;
    }
}

bool CVMR_Capture::TogglePause()
{
    if (!mediaControl)
        return false;
    switch (state) {
    case Running:
        if (Succeeded(mediaControl->Pause()))
            state = Paused;
        break;
    case Paused:
        // Resuming is a stop followed by a fresh run. If the run fails, state stays Stopped rather
        // than Paused.
        mediaControl->Stop();
        state = Stopped;
        if (Succeeded(mediaControl->Run()))
            state = Running;
        break;
    case Stopped:
        if (Succeeded(mediaControl->Run()))
            state = Running;
        break;
    default:
        break;
    }
    // True means there was something to control, not that the state changed: a failed call or the
    // Built state also ends here.
    return true;
}

bool CVMR_Capture::StartStream()
{
    if (!mediaControl)
        return false;
    // A running or paused graph is left as it is and still counts as success.
    if (state == Built || state == Stopped) {
        if (Failed(mediaControl->Run())) {
            Show("Cannot start media stream");
            return false;
        }
        state = Running;
    }
    return true;
}
