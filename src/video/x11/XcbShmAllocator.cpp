/*
 * A GStreamer allocator whose memories lie in shared-memory segments attached through the X
 * display's connection. GStreamer reaches the functions here through the pointers set in the class
 * and instance init functions. Each memory carries its segment's description and a shared part
 * copies it, so XcbShmSegmentOf can answer for both.
 */
#include "XcbShmAllocator.h"

#include "XcbDisplay.h"
#include "XcbShmSegment.h"

namespace {

struct XcbShmMemory {
    // Must stay the first member: GStreamer passes GstMemory pointers, and the functions here cast
    // them to XcbShmMemory.
    GstMemory gstMemory;
    XcbShmSegment segment;  // a shared part of another memory names its parent's segment
};

}  // namespace

struct VexoXcbShmAllocator {
    GstAllocator parent;
    // A pointer, because GObject runs no C++ constructors or destructors on its instances.
    // NewXcbShmAllocator creates the shared_ptr and FinalizeAllocator deletes it; until then it
    // keeps the connection open.
    std::shared_ptr<XcbDisplay>* display;
};

struct VexoXcbShmAllocatorClass {
    GstAllocatorClass parentClass;
};

G_DEFINE_TYPE(VexoXcbShmAllocator, vexo_xcb_shm_allocator, GST_TYPE_ALLOCATOR)

namespace {

xcb_connection_t* ConnectionOf(GstAllocator* allocator)
{
    return (*reinterpret_cast<VexoXcbShmAllocator*>(allocator)->display)->Connection();
}

GstMemory* AllocateSegment(GstAllocator* allocator, gsize size, GstAllocationParams* params)
{
    // A segment starts on a page: every alignment GStreamer asks for up to a page is met.
    const gsize maxSize = size + params->prefix + params->padding;
    const std::optional<XcbShmSegment> segment = AttachShmSegment(ConnectionOf(allocator), maxSize);
    if (!segment)
        return nullptr;
    auto* memory = g_new0(XcbShmMemory, 1);
    // Size 1000 with prefix 16 and padding 8 makes a segment of 1024 bytes whose data starts at
    // offset 16.
    gst_memory_init(&memory->gstMemory, static_cast<GstMemoryFlags>(params->flags), allocator, nullptr, maxSize,
                    params->align, params->prefix, size);
    memory->segment = *segment;
    return &memory->gstMemory;
}

void FreeSegment(GstAllocator* allocator, GstMemory* gstMemory)
{
    auto* memory = reinterpret_cast<XcbShmMemory*>(gstMemory);
    // Only a memory without a parent owns its segment. A shared part holds a reference to its
    // parent, so the segment stays attached until the last part is gone.
    if (memory->gstMemory.parent == nullptr)
        DetachShmSegment(ConnectionOf(allocator), memory->segment);
    g_free(memory);
}

gpointer MapSegment(GstMemory* memory, gsize, GstMapFlags)
{
    // The start of the segment, without the offset: GStreamer adds the memory's offset itself when
    // mapping.
    return reinterpret_cast<XcbShmMemory*>(memory)->segment.data;
}

// Nothing to undo: the segment stays mapped for as long as its memory lives.
void UnmapSegment(GstMemory*) {}

// A view of part of a memory, in the same segment.
GstMemory* ShareSegment(GstMemory* gstMemory, gssize offset, gssize size)
{
    auto* memory = reinterpret_cast<XcbShmMemory*>(gstMemory);
    // A part of a part hangs on the first memory, so a parent is always the owner of the segment.
    GstMemory* parent = gstMemory->parent ? gstMemory->parent : gstMemory;
    // Size -1 asks for the rest: offset 200 into 1000 bytes leaves 800.
    if (size == -1)
        size = static_cast<gssize>(gstMemory->size) - offset;
    auto* shared = g_new0(XcbShmMemory, 1);
    // Offsets add up from the segment's start: a part at 200 of a memory at 16 lies at 216. It is
    // read-only because it shares its bytes with the parent.
    gst_memory_init(&shared->gstMemory,
                    static_cast<GstMemoryFlags>(GST_MINI_OBJECT_FLAGS(parent) | GST_MINI_OBJECT_FLAG_LOCK_READONLY),
                    gstMemory->allocator, parent, gstMemory->maxsize, gstMemory->align,
                    gstMemory->offset + offset, size);
    shared->segment = memory->segment;
    return &shared->gstMemory;
}

void FinalizeAllocator(GObject* object)
{
    delete reinterpret_cast<VexoXcbShmAllocator*>(object)->display;
    G_OBJECT_CLASS(vexo_xcb_shm_allocator_parent_class)->finalize(object);
}

}  // namespace

static void vexo_xcb_shm_allocator_class_init(VexoXcbShmAllocatorClass* klass)
{
    klass->parentClass.alloc = &AllocateSegment;
    klass->parentClass.free = &FreeSegment;
    G_OBJECT_CLASS(klass)->finalize = &FinalizeAllocator;
}

static void vexo_xcb_shm_allocator_init(VexoXcbShmAllocator* self)
{
    GstAllocator* allocator = GST_ALLOCATOR_CAST(self);
    allocator->mem_type = "VexoXcbShm";
    allocator->mem_map = &MapSegment;
    allocator->mem_unmap = &UnmapSegment;
    allocator->mem_share = &ShareSegment;
    // Only handed out in answer to an allocation query, never as a default allocator.
    GST_OBJECT_FLAG_SET(allocator, GST_ALLOCATOR_FLAG_CUSTOM_ALLOC);
    self->display = nullptr;
}

GstAllocator* NewXcbShmAllocator(std::shared_ptr<XcbDisplay> display)
{
    if (!display)
        return nullptr;
    auto* allocator = static_cast<VexoXcbShmAllocator*>(g_object_new(vexo_xcb_shm_allocator_get_type(), nullptr));
    // A new GstObject starts with a floating reference; sinking it gives the caller one to
    // release.
    gst_object_ref_sink(allocator);
    allocator->display = new std::shared_ptr<XcbDisplay>(std::move(display));
    return GST_ALLOCATOR_CAST(allocator);
}

bool XcbShmSegmentOf(GstAllocator* allocator, GstMemory* gstMemory, xcb_shm_seg_t& segment, std::uint32_t& offset)
{
    // The allocator must match before the cast below, since another allocator's memory is no
    // XcbShmMemory. The last test stops a null allocator from matching a memory that has none.
    if (!gstMemory || gstMemory->allocator != allocator || !allocator)
        return false;
    segment = reinterpret_cast<XcbShmMemory*>(gstMemory)->segment.id;
    offset = static_cast<std::uint32_t>(gstMemory->offset);
    return true;
}
