#pragma once

#include <string>

class CDevice;

// Sorts a camera by its product description. When the description names a family that takes
// supervisor commands, sets supervisorButtons (never clears it) and returns whether the model
// is a large one; otherwise returns false.
bool DetectCameraFamily(CDevice& device);

// The decimal number that starts at the seventh character of the text; 0 when none starts there.
int ModelNumberAfterPrefix(const std::string& lowerCaseDescription);
