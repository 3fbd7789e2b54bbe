/*
 * Maps known result codes to fixed sentences and prints the rest in hexadecimal, with every text
 * held to 79 characters.
 */
#include "VideoResult.h"

#include <cstdio>

std::string VideoErrorText(VideoResult result)
{
    std::string text;
    // Failure codes are negative as VideoResult, while a label such as 0x80004005 is an unsigned
    // constant that does not fit that type, so the switch runs on the unsigned value.
    switch (static_cast<std::uint32_t>(result)) {
    case 0x00000000: text = "The operation completed successfully."; break;
    case 0x80004005: text = "Unspecified error"; break;
    case 0x80004002: text = "No such interface supported"; break;
    case 0x80070057: text = "The parameter is incorrect."; break;
    case 0x8007000E: text = "Not enough memory resources are available to complete this operation."; break;
    case 0x80040216: text = "The specified object was not found."; break;
    case 0x80040217: text = "No combination of intermediate filters could be found to make the connection."; break;
    case 0x80040218: text = "No combination of filters could be found to render the stream."; break;
    case 0x80040211: text = "The source filter for this file could not be loaded."; break;
    case 0x800705B4: text = "This operation returned because the timeout period expired."; break;
    case 0x8007274D: text = "No connection could be made because the target machine actively refused it."; break;
    default: {
        char buffer[40];
        // The text is 24 characters long for any code, such as "Unknown error 0x80070005", and
        // fits the buffer.
        std::snprintf(buffer, sizeof buffer, "Unknown error 0x%08X", static_cast<unsigned>(result));
        text = buffer;
    }
    }
    // The longest sentence above has 77 characters, so the cut only matters for a longer one added
    // later.
    if (text.size() > 79)
        text.resize(79);
    return text;
}
