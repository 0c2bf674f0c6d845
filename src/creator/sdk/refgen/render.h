// The client-script API as a Markdown reference and as Luau type definitions, rendered from the
// reference rows and the data model's class table.
#pragma once

#include <string>

namespace tarvik::sdk {

std::string ClientDocument();
std::string ClientTypes();

}  // namespace tarvik::sdk
