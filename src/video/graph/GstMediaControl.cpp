/*
 * Turns run, pause and stop into state requests on a pipeline it holds its own reference to.
 */
#include "GstMediaControl.h"

GstMediaControl::GstMediaControl(GstElement* pipeline) : pipeline_(AddRef(pipeline)) {}

VideoResult GstMediaControl::Run() { return ChangeState(GST_STATE_PLAYING); }
VideoResult GstMediaControl::Pause() { return ChangeState(GST_STATE_PAUSED); }
VideoResult GstMediaControl::Stop() { return ChangeState(GST_STATE_READY); }

VideoResult GstMediaControl::ChangeState(GstState target)
{
    // Only an outright failure counts: a change still under way (ASYNC) also returns kVideoOk.
    if (gst_element_set_state(pipeline_.get(), target) == GST_STATE_CHANGE_FAILURE)
        return kVideoFail;
    return kVideoOk;
}
