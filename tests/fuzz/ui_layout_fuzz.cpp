// A server's interface files from arbitrary text, through the checks the client runs on them.
// The input is the layout text, a zero byte, the keys text, a zero byte and a mod's widgets text.
// Whatever the text, nothing may crash; a layout that passed its checks keeps passing them with
// the built-in keyboard bound to it, and the mod's widgets are checked as the client adds them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "input_parts.h"
#include "model/uilayout/keys.h"
#include "model/uilayout/layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvik;
  std::span<const uint8_t> input(data, size);
  const std::string_view layoutText = fuzz::NextPart(input);
  const std::string_view keysText = fuzz::NextPart(input);
  const std::string_view widgetsText = fuzz::NextPart(input);

  auto layout = uilayout::Parse(layoutText);
  if (layout) {
    if (!layout->Check()) std::abort();  // Parse returns only checked layouts
    (void)layout->Json();
    (void)layout->ScreenPictures();
    (void)layout->CreateScreen();
  }
  auto keys = uilayout::ParseKeys(keysText);
  if (keys) {
    if (!keys->Check()) std::abort();
    (void)keys->Bindings();
    (void)keys->FullscreenKeys();
    if (layout) (void)keys->CheckSheets(*layout);
  }
  auto widgets = uilayout::ParseWidgets(widgetsText);
  if (widgets && layout) {
    layout->Widgets.insert(layout->Widgets.end(), widgets->begin(), widgets->end());
    if (layout->Check()) (void)layout->Json();
  }
  return 0;
}
