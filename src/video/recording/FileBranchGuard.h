#pragma once

#include "GstRef.h"

#include <mutex>
#include <vector>

// Keeps a failing file writer from stopping the picture. A recording branch hangs off a tee; when
// one of its elements fails (the disk is full), the error would travel back through the tee and
// stop the camera's stream. The guard cuts the branch off the tee on the very thread that reports
// the error, before the failure can reach the tee; what was written stays in the file.
//
// Threading: CutIfFrom runs on any streaming thread (from the bus's synchronous handler); the
// guard is made on the user-interface thread and shared with the handler.
class FileBranchGuard {
public:
    FileBranchGuard(GstPad* teePad, GstPad* branchEntry, const std::vector<GstElement*>& branchElements);

    // Cuts the branch off when source is one of its elements. True when it cut.
    bool CutIfFrom(GstObject* source);
    bool IsCut();

private:
    std::mutex mutex_;
    GstPadRef teePad_;
    GstPadRef branchEntry_;
    std::vector<GstElementRef> elements_;
    bool cut_ = false;
};
