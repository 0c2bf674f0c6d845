// The name of the system and processor this program was built for, as release files and the
// version line name them ("linux-amd64", "windows-amd64").
#pragma once

#include <string_view>

namespace tarvik::os {

std::string_view SystemName();

}  // namespace tarvik::os
