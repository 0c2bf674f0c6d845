// The GUI as scripts ask about it: the input state and keyboard focus (UserInputService,
// TextBox) and text extents (TextService), over the one Gui of the runtime's data model.
#include <cmath>

#include "scripting/script/method_sets.h"
#include "scripting/script/runtime.h"

namespace tarvik::script {
namespace {

// The item's name when the value is an enum item of that enum (any enum when none is named).
std::string itemName(Runtime& r, const luau::Value& value, std::string_view enumName = {}) {
  const dm::Value host = r.FromLua(value);
  const auto* item = std::get_if<dm::EnumItem>(&host);
  // Empty means "no such item": a value that is not an enum item and an item of another enum both
  // end here, so callers test for empty before they look the name up.
  if (!item || (!enumName.empty() && !item->IsA(enumName))) return {};
  return std::string(item->Name());
}

}  // namespace

// A null measurer is allowed: the Gui is then built over fallback_.
GuiState::GuiState(Runtime& r, const dmgui::TextMeasurer* measurer)
    : r_(r), gui_(r.DM(), measurer ? *measurer : fallback_) {}

bool GuiState::Feed(const dmgui::InputEvent& event) {
  bool taken = false;
  // The event is handled inside Within, and its result comes out through the captured local.
  r_.Within([&] { taken = gui_.Feed(event); });
  return taken;
}

std::vector<dmgui::Draw> GuiState::Layout(const dm::InstanceRef& root, dm::Vector2 screen) {
  // Unlike Feed and Rehover, this does not enter Within itself; a caller that wants the pass run
  // there wraps the call. The work budget goes along so that the layout can be charged for what it
  // visits.
  return gui_.Layout(root, screen, &r_.WorkBudget());
}

void GuiState::Rehover() {
  r_.Within([&] { gui_.Rehover(); });
}

void GuiState::Define() {
  using dm::InstanceRef;
  using luau::State;
  // The handlers below keep references to this object and its Gui, so both must outlive the
  // methods defined here. Script arguments start at index 2, after the instance itself.
  dmgui::Gui& gui = gui_;
  r_.Def("UserInputService",
         {{"IsKeyDown",
           [this, &gui](State& s, const InstanceRef&) {
             const std::string key = itemName(r_, s.Get(2));
             // No enum is named, so the match is by item name alone.
             return s.Return(!key.empty() && gui.Input().KeysDown.contains(key));
           }},
          {"IsMouseButtonPressed",
           [this, &gui](State& s, const InstanceRef&) {
             const std::string button = itemName(r_, s.Get(2));
             return s.Return(!button.empty() && gui.Input().ButtonsDown.contains(button));
           }},
          {"GetMouseLocation",
           [this, &gui](State& s, const InstanceRef&) { return s.Return(r_.ToLua(gui.Input().Mouse)); }},
          {"GetFocusedTextBox",
           [this, &gui](State& s, const InstanceRef&) { return s.Return(r_.Handle(gui.Focused())); }}});
  r_.Def(
      "TextBox",
      {{"CaptureFocus",
        [this, &gui](State& s, const InstanceRef& self) {
          r_.Permit(s, "call", "TextBox:CaptureFocus");
          // Only a text box takes typing; the method called on anything else
          // moves no focus.
          if (self->IsA("TextBox")) gui.Focus(self);
          return 0;
        }},
       {"ReleaseFocus",
        [&gui](State&, const InstanceRef& self) {
          // Only the box that holds the focus can give it up; a call on another one changes
          // nothing.
          if (gui.Focused() == self) gui.Blur(false);
          return 0;
        }},
       {"IsFocused", [&gui](State& s, const InstanceRef& self) { return s.Return(gui.Focused() == self); }}});
  r_.Def("TextService", {{"GetTextSize", [this](State& s, const InstanceRef&) {
                            const double size = s.CheckNumber(3);
                            const std::string font = itemName(r_, s.Get(4), "Font");
                            const std::string_view text = s.CheckStringView(2);
                            // Paid before measuring, by the text's length; the division rounds
                            // down, so a text shorter than kBytesPerStep costs no steps.
                            if (!s.Vm().Charge(static_cast<int64_t>(text.size()) / kBytesPerStep))
                              s.RaiseBudgetEnd();
                            const dm::Value frame = r_.FromLua(s.Get(5));
                            dm::Vector2 extent = Measurer().Measure(text, font, size);
                            const auto* box = std::get_if<dm::Vector2>(&frame);
                            // A frame that is not a Vector2, or whose width is zero or less, sets
                            // no limit. The frame's height is never consulted.
                            if (box && box->X > 0 && extent.X > box->X) {
                              // Wrapping is estimated from the width: an extent of 250 by 20 in a
                              // box 100 wide takes ceil(2.5) = 3 lines and becomes 100 by 60. The
                              // height must come first, as the next line overwrites the width it
                              // needs.
                              extent.Y *= std::ceil(extent.X / box->X);
                              extent.X = box->X;
                            }
                            return s.Return(r_.ToLua(extent));
                          }}});
}

}  // namespace tarvik::script
