// Names that Windows gives to devices in every folder: "CON", "PRN", "AUX", "NUL", "CONIN$",
// "CONOUT$", "COM1" to "COM9" and "LPT1" to "LPT9" (the digit also as a superscript 1, 2 or 3),
// in any case, with or without an extension ("nul.txt" opens the device too). A name from a
// server or an archive that holds one is refused on every system, so that what a Linux test sees
// is what a Windows player gets.
#pragma once

#include <string_view>

namespace tarvik::files {

// Whether one path element names a device.
bool IsDeviceName(std::string_view element);
// Whether any element of a "/"-separated name names a device.
bool NamesDevice(std::string_view name);

}  // namespace tarvik::files
