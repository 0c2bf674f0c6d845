// The built-in method sets that scripts call on instances with the colon syntax. Each set lives
// in its own file and registers itself through Runtime::Def when the runtime is made; the sets
// that keep state (tags, core GUI switches, the GUI's input and focus, tweens, the identifier
// counter) are objects the runtime owns, so an embedder reaches that state through the runtime.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/json/value.h"
#include "scripting/dm/instance.h"
#include "scripting/dm/tags.h"
#include "scripting/dm/tween.h"
#include "scripting/dmgui/gui.h"
#include "scripting/luau/state.h"
#include "scripting/luau/value.h"

namespace tarvik::script {

class Runtime;

// Results of methods: a new table holding the items at 1..n, in the order given.
int ReturnInstances(luau::State& s, Runtime& r, const std::vector<dm::InstanceRef>& items);
int ReturnStrings(luau::State& s, const std::vector<std::string>& items);

// Instance's own methods (searches, the tree, attributes, property signals, WaitForChild) and
// those of the classes that keep no state: BindableEvent, Players, RunService, Sound.
void DefineInstanceMethods(Runtime& r);
// DataModel's service lookups.
void DefineServiceMethods(Runtime& r);

// Tags and the collection service: the tag methods of Instance and CollectionService, and the
// signals of instances gaining and losing a tag.
class Tagging {
 public:
  void Define(Runtime& r);
  dm::Tags& Tags() { return tags_; }
  void Close() { tags_.Close(); }

 private:
  dm::Tags tags_;
};

// The parts of the client's own interface that scripts may switch off (StarterGui).
class CoreGui {
 public:
  explicit CoreGui(Runtime& r) : r_(r) {}
  void Define();
  // The names switched off, in byte order.
  std::vector<std::string> Off() const;
  // Switches every part but All off when named in the list and on otherwise.
  void Set(const std::vector<std::string>& off);
  bool Enabled(std::string_view name) const;
  // The one switch; fires CoreGuiChanged when the part changes.
  void Switch(std::string_view name, bool enabled);

 private:
  Runtime& r_;
  std::map<std::string, bool, std::less<>> off_;
};

// The GUI of the runtime's data model as scripts reach it: input state, keyboard focus and text
// measuring (UserInputService, TextBox, TextService).
class GuiState {
 public:
  // The measurer must outlive the runtime; null uses a default one that needs no fonts.
  GuiState(Runtime& r, const dmgui::TextMeasurer* measurer);
  void Define();
  dmgui::Gui& Gui() { return gui_; }
  const dmgui::TextMeasurer& Measurer() const { return gui_.Measurer(); }

  // One input event, handled inside one budget that every handler it fires shares; true when
  // a GUI object, the focused text box or an action binding took it.
  bool Feed(const dmgui::InputEvent& event);
  // The draw list of the screen GUIs under root; the objects laid out are charged to the
  // running budget, when there is one.
  std::vector<dmgui::Draw> Layout(const dm::InstanceRef& root, dm::Vector2 screen);
  // Hover at a still pointer after a layout, inside a budget.
  void Rehover();

 private:
  Runtime& r_;
  dmgui::DefaultMeasurer fallback_;
  dmgui::Gui gui_;
};

// TweenService and Tween, and the frame step that moves every played tween.
class Tweening {
 public:
  void Define(Runtime& r);
  dm::Tweens& Tweens() { return tweens_; }
  void Close() { tweens_.Close(); }

 private:
  dm::Tweens tweens_;
};

// HttpService: JSON in both directions and the counted identifiers.
class DataMethods {
 public:
  void Define(Runtime& r);

 private:
  uint64_t guid_ = 0;
};

// The plain data of a script value (Runtime::Plain): nested tables become arrays and objects,
// strings, numbers and booleans stay, everything else is null. Levels from 65 on are null; past
// kMaxPlainValues values the conversion stops with "value too large to encode".
inline constexpr int kMaxPlainDepth = 65;
inline constexpr int64_t kMaxPlainValues = 1'000'000;
Result<json::Value> PlainValue(Runtime& r, const luau::Value& value);
// JSON text nests at most this deep; scripts' own encodings nest at most 65 levels.
inline constexpr int kMaxJsonDepth = 256;
// The script value of JSON text: objects and arrays as fresh tables, null as nil (a null element
// leaves a hole, a null member is left out). Nothing for text that is not JSON, nests deeper
// than kMaxJsonDepth or holds a number beyond the double range; an error of kind
// dm::kOutOfBudget when the budget ends first.
Result<std::optional<luau::Value>> DecodeJson(luau::State& s, std::string_view text, dm::Budget& budget);
// The script value of JSON data already parsed, the same way and under the same charges; a
// number beyond the double range fails.
Result<luau::Value> FromJson(luau::State& s, const json::Value& value);

}  // namespace tarvik::script
