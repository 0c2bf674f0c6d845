// The interface kit's side of the service: the interface settings an engine was made with, the
// four methods the kit calls, and the client's panel handed in as attributes of "Panel".
#include "foundation/json/json.h"
#include "foundation/text/quote.h"
#include "scripting/clientscript/frame.h"
#include "scripting/dm/data_model.h"
#include "scripting/script/method_sets.h"

namespace tarvik::clientscript {

// Without settings the default state comes back, and without layout bytes Layout stays unset.
// Bytes that do not parse as JSON fail the call with an error wrapped in "layout".
Result<UIState> NewUIState(const std::optional<exchange::UI>& ui) {
  UIState state;
  if (!ui) return state;
  state.UI = *ui;
  if (!ui->Layout.empty()) {
    const std::string_view text(reinterpret_cast<const char*>(ui->Layout.data()), ui->Layout.size());
    TRY(json::Value layout, json::Parse(text).transform_error(Wrap("layout")));
    state.Layout = std::move(layout);
  }
  return state;
}

// The methods capture c by reference, so the context has to outlive the runtime that can call
// them. The panel made here is the one SyncPanel writes to, so this has to run first.
void ScreenMethods(Context& c) {
  c.Game.Panel = c.Rt->DM().Make("Configuration", "Panel", c.Game.Service);
  c.Rt->Methods(
      "Orvane",
      {{"GetLayout",
        [&c](luau::State& s, const dm::InstanceRef&) {
          if (!c.Ui.Layout) return s.Return(nullptr);
          auto value = script::FromJson(s, *c.Ui.Layout);
          // The next line reads the value, so this relies on RaiseError not coming back.
          if (!value) s.RaiseError("GetLayout: {}", value.error().Text());
          return s.Return(*value);
        }},
       {"GetImageSize",
        [&c](luau::State& s, const dm::InstanceRef&) {
          // In a colon call argument 1 is the service itself, so the picture's name is argument 2.
          const auto size = c.Ui.Size(s.CheckStringView(2));
          if (!size) return s.Return(nullptr);
          const dm::Value v = dm::Vector2{static_cast<double>(size->W), static_cast<double>(size->H)};
          return s.Return(c.Rt->ToLua(v));
        }},
       {"GetScreen", [&c](luau::State& s, const dm::InstanceRef&) { return s.Return(c.Ui.UI.Screen); }},
       {"Press", [&c](luau::State& s, const dm::InstanceRef&) {
          const std::string owner = c.Caller(s);
          // The permission is checked before the argument is read. A granted press is just queued
          // in the output, and the script gets no result back.
          if (!c.Grants.May(owner, "actions")) {
            s.RaiseError("Press: {} may not play for the player (permission {})", owner, text::Q("actions"));
          }
          c.Out.Presses.push_back(s.CheckString(2));
          return 0;
        }}});
}

// An input without a panel leaves the attributes as they were; it does not clear them.
void SyncPanel(Context& c, const std::optional<exchange::Panel>& panel) {
  if (!panel) return;
  const dm::InstanceRef& p = c.Game.Panel;
  // Setting an attribute to the value it holds raises nothing, so the kit redraws only what changed.
  p->SetAttribute("Tab", panel->Tab);
  p->SetAttribute("FirstSpell", static_cast<double>(panel->FirstSpell));
  p->SetAttribute("State", panel->State);
  p->SetAttribute("Console", panel->Console);
  p->SetAttribute("Clock", panel->Clock);
  p->SetAttribute("Window", panel->Window);
  p->SetAttribute("Widgets", panel->Widgets);
  const auto& fields = panel->Placeholders;
  // Compares with the fields written last time, so that a field which has gone is removed too:
  // after {name, gold}, a panel with just {name} sets Field_gold to Nothing. The copy is replaced
  // last because the loop above it still needs the old keys.
  if (fields != c.Ui.Fields) {
    for (const auto& [key, value] : c.Ui.Fields) {
      if (!fields.contains(key)) p->SetAttribute("Field_" + key, dm::Nothing{});
    }
    for (const auto& [key, value] : fields) p->SetAttribute("Field_" + key, value);
    c.Ui.Fields = fields;
  }
  if (c.Ui.UI.Kit) c.Rt->Core().Set(panel->CoreGuiOff);
}

}  // namespace tarvik::clientscript
