#pragma once

#include "GraphEvent.h"
#include "GstRef.h"

#include <functional>
#include <memory>
#include <optional>

class IUiThreadServices;

// Reads the bus of one pipeline: every message is released where it is posted (a message holds
// its source element, so a message kept would keep the whole graph alive), and errors, warnings
// and end of stream go on to the user-interface thread as GraphEvents.
//
// Threading: messages are posted on GStreamer's streaming threads and on the thread that changes
// the graph's state; the synchronous handler turns them into values there and posts them. The
// handler given to the constructor runs on the user-interface thread (or on the thread the given
// poster reaches), and never after the watch is gone: an event still on its way then is dropped.
class GraphBusWatch {
public:
    using Handler = std::function<void(const GraphEvent&)>;
    // Runs work on the thread the handler belongs to, after what was posted before it.
    using Poster = std::function<void(std::function<void()>)>;

    GraphBusWatch(GstElement* pipeline, IUiThreadServices& frame, Handler handler);
    // The handler runs on the thread post reaches (the graph's own thread) instead.
    GraphBusWatch(GstElement* pipeline, Poster post, Handler handler);
    ~GraphBusWatch();
    GraphBusWatch(const GraphBusWatch&) = delete;
    GraphBusWatch& operator=(const GraphBusWatch&) = delete;

    // Called with the source of every error, on the thread that reports it, before the error
    // goes on to the user-interface thread. None removes it.
    void SetErrorHook(std::function<void(GstObject* source)> hook);

    // The value a bus message stands for; none for the messages nobody needs.
    static std::optional<GraphEvent> EventOf(GstMessage* message);

    struct Shared;

private:
    GstBusRef bus_;
    std::shared_ptr<Shared> shared_;
};
