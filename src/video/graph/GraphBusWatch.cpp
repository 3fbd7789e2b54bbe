#include "GraphBusWatch.h"

#include "IUiThreadServices.h"
#include "MulticastJoinFailure.h"

#include <gio/gio.h>

#include <mutex>
#include <string_view>


// What the synchronous handler and the watch share. The handler reaches it through a weak
// reference only, so that a graph outliving its watch posts nothing.
struct GraphBusWatch::Shared {
    GraphBusWatch::Poster post;
    Handler handler;
    std::mutex hookMutex;  // guards errorHook
    std::function<void(GstObject*)> errorHook;
};

namespace {

struct HandlerData {
    std::weak_ptr<GraphBusWatch::Shared> shared;
};

std::string NameOf(GstObject* object)
{
    if (!object)
        return {};
    gchar* name = gst_object_get_name(object);
    std::string text = name ? name : "";
    g_free(name);
    return text;
}

GraphEvent FromErrorOrWarning(GraphEvent::Kind kind, GError* error, gchar* debug)
{
    GraphEvent event;
    event.kind = kind;
    event.text = error && error->message ? error->message : "";
    event.debug = debug ? debug : "";
    if (error && error->domain == GST_RESOURCE_ERROR)
        event.resourceError = error->code;
    if (error)
        g_error_free(error);
    g_free(debug);
    return event;
}

// The multicast group a UDP receiver listens on; empty for any other element.
std::string MulticastGroupOf(GstObject* object)
{
    GstElementFactory* factory = GST_IS_ELEMENT(object) ? gst_element_get_factory(GST_ELEMENT(object)) : nullptr;
    if (!factory || std::string_view(GST_OBJECT_NAME(factory)) != "udpsrc")
        return {};
    gchar* address = nullptr;
    g_object_get(object, "address", &address, nullptr);
    std::string group;
    if (GInetAddress* parsed = address ? g_inet_address_new_from_string(address) : nullptr) {
        if (g_inet_address_get_is_multicast(parsed))
            group = address;
        g_object_unref(parsed);
    }
    g_free(address);
    return group;
}

GstBusSyncReply OnBusMessage(GstBus*, GstMessage* message, gpointer data)
{
    std::optional<GraphEvent> event = GraphBusWatch::EventOf(message);
    const std::shared_ptr<GraphBusWatch::Shared> shared = static_cast<HandlerData*>(data)->shared.lock();
    if (shared && event && event->kind == GraphEvent::Kind::Error) {
        std::lock_guard lock(shared->hookMutex);
        if (shared->errorHook)
            shared->errorHook(GST_MESSAGE_SRC(message));
    }
    gst_message_unref(message);  // a dropped message is the handler's to release
    if (!event || !shared)
        return GST_BUS_DROP;
    std::weak_ptr<GraphBusWatch::Shared> target = shared;
    shared->post([target, event = std::move(*event)] {
        if (const std::shared_ptr<GraphBusWatch::Shared> alive = target.lock(); alive && alive->handler)
            alive->handler(event);
    });
    return GST_BUS_DROP;
}

}  // namespace

std::optional<GraphEvent> GraphBusWatch::EventOf(GstMessage* message)
{
    GError* error = nullptr;
    gchar* debug = nullptr;
    std::optional<GraphEvent> event;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
        gst_message_parse_error(message, &error, &debug);
        event = FromErrorOrWarning(GraphEvent::Kind::Error, error, debug);
        break;
    case GST_MESSAGE_WARNING:
        gst_message_parse_warning(message, &error, &debug);
        event = FromErrorOrWarning(GraphEvent::Kind::Warning, error, debug);
        break;
    case GST_MESSAGE_EOS:
        event = GraphEvent{GraphEvent::Kind::EndOfStream, {}, {}, {}};
        break;
    default:
        return std::nullopt;
    }
    event->source = NameOf(GST_MESSAGE_SRC(message));
    // A receiver that could not join its group says so in words an operator can act on.
    if (event->kind == GraphEvent::Kind::Error) {
        if (std::string named = MulticastJoinFailureText(event->debug, MulticastGroupOf(GST_MESSAGE_SRC(message)));
            !named.empty())
            event->text = std::move(named);
    }
    return event;
}

GraphBusWatch::GraphBusWatch(GstElement* pipeline, IUiThreadServices& frame, Handler handler)
    : GraphBusWatch(pipeline, [&frame](std::function<void()> work) { frame.PostToUiThread(std::move(work)); },
                    std::move(handler))
{
}

GraphBusWatch::GraphBusWatch(GstElement* pipeline, Poster post, Handler handler)
    : bus_(Adopt(gst_element_get_bus(pipeline))), shared_(std::make_shared<Shared>())
{
    shared_->post = std::move(post);
    shared_->handler = std::move(handler);
    auto* data = new HandlerData{shared_};
    gst_bus_set_sync_handler(bus_.get(), &OnBusMessage, data,
                             [](gpointer gone) { delete static_cast<HandlerData*>(gone); });
}

// The handler stays on the bus: it keeps releasing what the graph still posts while it shuts
// down, and reaches what goes with the watch only through a weak reference.
GraphBusWatch::~GraphBusWatch() = default;

void GraphBusWatch::SetErrorHook(std::function<void(GstObject* source)> hook)
{
    std::lock_guard lock(shared_->hookMutex);
    shared_->errorHook = std::move(hook);
}
