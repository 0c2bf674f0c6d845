// The assistant's tools (the records are in tool/tool.h) and their text form.
#pragma once

#include <string>
#include <vector>

#include "creator/studio/tool/tool.h"

namespace tarvik::studio {

// The pieces as text: a picture as "[imagen <type> de <n> KB]", one piece a line.
std::string ShownText(const std::vector<Content>& pieces);

}  // namespace tarvik::studio
