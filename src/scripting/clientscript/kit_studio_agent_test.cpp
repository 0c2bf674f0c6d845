#include <gtest/gtest.h>

#include "foundation/json/json.h"
#include "scripting/clientscript/kit_screen_test.h"
#include "scripting/exchange/states.h"

namespace tarvik::clientscript {
namespace {

using testing::KitLayout;
using testing::KitScreen;

// The studio panel at the right of an 800 x 600 game view, on the assistant's tab.
void show(KitScreen& kit, const exchange::StudioState& state) {
  kit.Next().View.Screen = {0, 0, 1180, 600};
  kit.Next().View.Panel = exchange::Panel{.State = json::Encode(state).value()};
  kit.Settle();
}

exchange::StudioState agentTab() {
  exchange::StudioState s;
  s.Side = {800, 0, 380, 600};
  s.Tab = "agente";
  s.Draft = true;
  return s;
}

// The cards of the assistant's tab: a request to mark with its cancel, and the install card with
// the download page the build was given.
TEST(KitStudioAgent, CardsAskToMarkAndToInstallTheAssistant) {
  KitScreen kit(KitLayout(), "studio");
  exchange::StudioState state = agentTab();
  state.Selecting = "¿Dónde va el bosque?";
  state.Auth = "none";
  state.Install = "https://ejemplo.test/descargas";
  show(kit, state);
  ASSERT_TRUE(kit.Reports.empty()) << kit.Reports.front();
  std::string all;
  for (const std::string& t : kit.Texts()) all += t + " ";
  EXPECT_NE(all.find("¿Dónde va el bosque?"), std::string::npos) << all;
  EXPECT_NE(all.find("https://ejemplo.test/descargas"), std::string::npos) << all;
  EXPECT_EQ(kit.ClickText("Cancelar"), (std::vector<std::string>{"studio:select:cancel"}));
  EXPECT_EQ(kit.ClickText("Guardar"), (std::vector<std::string>{"studio:send"}));
}

}  // namespace
}  // namespace tarvik::clientscript
