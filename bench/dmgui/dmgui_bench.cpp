// Speed of the script GUI: one layout and painting pass over a screen of 2,000 objects, 500 of
// them texts, against a fixed goal of 2 ms a frame; and the check that skips layout when
// nothing changed.
#include <cstdio>
#include <string>

#include "bench/support/target.h"
#include "scripting/dm/data_model.h"
#include "scripting/dm/enums.h"
#include "scripting/dmgui/gui.h"

namespace {

using tarvik::dm::InstanceRef;
using tarvik::dm::UDim2;
using tarvik::dm::Vector2;

constexpr int kPanels = 20, kPerPanel = 100, kTextsPerPanel = 25;  // 2,000 objects, 500 texts
constexpr double kGoalSeconds = 2e-3;

// Panels in a grid, each a list of rows; every fourth row a text, the others framed boxes.
void BuildScreen(tarvik::dm::DataModel& model, const InstanceRef& root) {
  InstanceRef screen = model.Make("ScreenGui", "Screen", root);
  InstanceRef grid = model.Make("UIGridLayout", "Grid", screen);
  grid->SetEngine("CellSize", UDim2::FromOffset(180, 400));
  int objects = 0;
  for (int p = 0; p < kPanels; ++p) {
    InstanceRef panel = model.Make("Frame", "Panel" + std::to_string(p), screen);
    ++objects;
    model.Make("UIListLayout", "List", panel)
        ->SetEngine("FillDirection", tarvik::dm::MustItem("FillDirection", "Vertical"));
    model.Make("UIPadding", "Padding", panel)->SetEngine("PaddingLeft", tarvik::dm::UDim{0, 4});
    for (int i = 0; i < kPerPanel - 1 && objects < kPanels * kPerPanel; ++i, ++objects) {
      bool text = i % 4 == 0 && i / 4 < kTextsPerPanel;
      InstanceRef row = model.Make(text ? "TextLabel" : "Frame", "Row" + std::to_string(i), panel);
      row->SetEngine("Size", UDim2{{1, -8}, {0, 4}});
      row->SetEngine("LayoutOrder", static_cast<double>(kPerPanel - i));
      if (text) {
        row->SetEngine("Text", std::string("Row text number ") + std::to_string(i));
        row->SetEngine("AutomaticSize", tarvik::dm::MustItem("AutomaticSize", "Y"));
      }
    }
  }
}

}  // namespace

int main() {
  tarvik::dm::DataModel model;
  tarvik::dmgui::DefaultMeasurer measurer;
  tarvik::dmgui::Gui gui(model, measurer);
  InstanceRef root = model.Make("Folder", "PlayerGui");
  BuildScreen(model, root);
  const Vector2 screen{1920, 1080};
  size_t items = gui.Layout(root, screen).size();
  int texts = 0;
  for (const auto& d : gui.Layout(root, screen)) texts += d.Kind == tarvik::dmgui::DrawKind::Text;

  const double seconds = tarvik::bench::TimePerCall([&] { items = gui.Layout(root, screen).size(); });
  bool holds = seconds < kGoalSeconds;
  std::printf(
      "target layout and painting of 2,000 objects with 500 texts: %.3f ms for %zu items (%d texts), goal "
      "under 2 ms: %s\n",
      seconds * 1e3, items, texts, holds ? "holds" : "short");

  // Frames as the client runs them: a layout only when the data model reports a visual change.
  // A thousand frames that write nothing new (the same size again) must lay out nothing; one
  // real change must lay out once, so the count is known to see layouts at all.
  InstanceRef row = root->FindFirstChild("Screen")->FindFirstChild("Panel0")->FindFirstChild("Row1");
  auto frames = [&](int count, bool change) {
    int layouts = 0;
    for (int f = 0; f < count; ++f) {
      row->SetEngine("Size", change && f == 0 ? UDim2{{1, -9}, {0, 4}} : UDim2{{1, -8}, {0, 4}});
      if (gui.LayoutDue(model.Changes().first, screen)) {
        gui.Layout(root, screen);
        ++layouts;
      }
    }
    return layouts;
  };
  (void)model.Changes();
  gui.Layout(root, screen);
  const int idle = frames(1000, false);
  const int changed = frames(2, true);  // the change, then its undoing
  const bool quiet = idle == 0 && changed == 2;
  std::printf(
      "target no layout when nothing changed: %d layouts in 1000 unchanged frames (%d for a change and "
      "its undoing): %s\n",
      idle, changed, quiet ? "holds" : "short");
  return holds && quiet ? 0 : 1;
}
