/*
 * Unlinks a file branch from its tee once, when the given source is one of the branch's elements;
 * the mutex makes the check, the unlinking and the flag one step.
 */
#include "FileBranchGuard.h"

FileBranchGuard::FileBranchGuard(GstPad* tee, GstPad* entry, const std::vector<GstElement*>& branchElements)
    : teePad_(AddRef(tee)), branchEntry_(AddRef(entry))
{
    for (GstElement* element : branchElements)
        elements_.push_back(AddRef(element));
}

bool FileBranchGuard::CutIfFrom(GstObject* source)
{
    std::lock_guard lock(mutex_);
    // True goes only to the call that cuts; a later one from the same branch gets false.
    if (cut_)
        return false;
    for (const GstElementRef& element : elements_) {
        if (GST_OBJECT(element.get()) != source)
            continue;
        // The tee then hears "not linked" from this pad, which it lets pass.
        gst_pad_unlink(teePad_.get(), branchEntry_.get());
        cut_ = true;
        return true;
    }
    return false;
}

bool FileBranchGuard::IsCut()
{
    std::lock_guard lock(mutex_);
    return cut_;
}
