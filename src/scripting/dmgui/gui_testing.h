// A small GUI tree for the tests of layout, painting and input: a data model, a root folder
// holding one screen GUI, and a Gui with the default measurer.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scripting/dm/data_model.h"
#include "scripting/dm/enums.h"
#include "scripting/dmgui/gui.h"

namespace tarvik::dmgui::testing {

using Props = std::initializer_list<std::pair<std::string_view, dm::Value>>;

inline dm::UDim2 Offset(double w, double h) { return dm::UDim2::FromOffset(w, h); }
inline dm::Value Item(std::string_view enumName, std::string_view item) {
  return dm::MustItem(enumName, item);
}

struct Tree {
  dm::DataModel model;
  DefaultMeasurer measurer;
  Gui gui{model, measurer};
  dm::InstanceRef root = model.Make("Folder", "PlayerGui");
  dm::InstanceRef screen = Add("ScreenGui", root);

  // A child of parent with the properties written as the engine writes them.
  dm::InstanceRef Add(std::string_view cls, const dm::InstanceRef& parent, Props props = {},
                      std::string name = "") {
    dm::InstanceRef in = model.Make(cls, name.empty() ? std::string(cls) : std::move(name), parent);
    for (const auto& [prop, value] : props) in->SetEngine(prop, value);
    return in;
  }
  std::vector<Draw> Lay(dm::Vector2 size = {800, 600}) { return gui.Layout(root, size); }
  // The item of an instance in the last list, or null.
  static const Draw* ItemOf(const std::vector<Draw>& list, const dm::InstanceRef& in) {
    for (const auto& d : list)
      if (d.ID == in->Id() && d.Kind != DrawKind::Fill) return &d;
    return nullptr;
  }
};

}  // namespace tarvik::dmgui::testing
