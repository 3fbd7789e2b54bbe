#pragma once

#include <string>

// Makes sure a folder can take a new snapshot or recording. A missing folder is created only
// when it is the desktop's own default one (the user's picture or video folder); any other
// missing folder, or one that cannot be written, is an error. Empty when the folder is ready,
// else what stands in the way, said for the operator.
std::string PrepareCaptureFolder(const std::string& folder, const std::string& desktopDefault);
