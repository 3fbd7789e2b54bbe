#include "FileBranchGuard.h"

FileBranchGuard::FileBranchGuard(GstPad* tee, GstPad* entry, const std::vector<GstElement*>& branchElements)
    : teePad(AddRef(tee)), branchEntry(AddRef(entry))
{
    for (GstElement* element : branchElements)
        elements.push_back(AddRef(element));
}

bool FileBranchGuard::CutIfFrom(GstObject* source)
{
    std::lock_guard lock(mutex);
    if (cut)
        return false;
    for (const GstElementRef& element : elements) {
        if (GST_OBJECT(element.get()) != source)
            continue;
        // The tee then hears "not linked" from this pad, which it lets pass.
        gst_pad_unlink(teePad.get(), branchEntry.get());
        cut = true;
        return true;
    }
    return false;
}

bool FileBranchGuard::IsCut()
{
    std::lock_guard lock(mutex);
    return cut;
}
