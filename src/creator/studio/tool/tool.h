// The tools offered to the assistant: a name, a Spanish description written for it, the JSON
// schema of its input, and the function that carries it out. A tool answers in text, or, when
// it has Show, in pieces of text and pictures; a text-only consumer calls Run.
//
// The records stand apart from the rest of the studio so that the tool bridge, which the
// relay mode links before anything else starts, needs neither the editor nor a script engine.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/tasks/stop.h"

namespace tarvik::studio {

struct Content {
  std::string Text;
  std::vector<uint8_t> Image;  // present for a picture piece
  std::string MIME;
};

struct Tool {
  std::string Name;
  std::string Description;
  std::string Input;  // the JSON schema of the input object
  std::function<Result<std::string>(const tasks::StopToken&, std::string_view input)> Run;
  std::function<Result<std::vector<Content>>(const tasks::StopToken&, std::string_view input)> Show;
};

}  // namespace tarvik::studio
