/*
 * Feeds the interface kit a JSON state of the character creation screen and checks what it draws
 * and which action strings its clicks press. The state travels as the panel's State text; the kit
 * reads it, draws on the creation layout, and answers clicks with presses such as "roll" or
 * "choose:Class:2". Each test makes its own kit screen, shows a state and lets it settle before it
 * looks at the drawing or clicks.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "scripting/clientscript/kit_screen_test.h"

namespace tarvik::clientscript {
namespace {

using testing::CreationLayout;
using testing::KitScreen;

// The JSON text of one creation screen, where open decides just whether the Class list is
// unfolded. "Clérigo" is in that list but is not the chosen text, so a test can tell by it that
// the list is open.
std::string state(bool open) {
  return std::string(R"w({"details":false,"name":"Ald_","selectors":[
      {"key":"Class","index":1,"text":"Mago","open":)w") +
         (open ? "true" : "false") +
         R"w(,"listed":[{"index":0,"text":"Guerrero"},{"index":1,"text":"Mago"},{"index":2,"text":"Clérigo"}],"pictures":[]},
      {"key":"Race","index":0,"text":"Humano","open":false,"listed":[{"index":0,"text":"Humano"},{"index":1,"text":"Elfo"}],"pictures":[]}],
    "fixed":false,"values":null,"bonus":null,"dice":[18,17,16,15,14],"raceBonus":null,
    "skills":{"free":"Puntos de skill libres: 3","names":["Magia","Robar"],"points":[2,0]},
    "message":["Elegí un nombre."],"help":["Los magos lanzan hechizos."],"character":"1/2","headGraphic":0})w";
}

// Replaces the whole panel, so its other fields go back to their defaults.
void showing(KitScreen& kit, std::string text) {
  kit.Next().View.Panel = exchange::Panel{.State = std::move(text)};
  kit.Settle();
}

TEST(KitCreation, DrawsTheStateOnTheCreationLayout) {
  KitScreen kit(CreationLayout(), "create");
  showing(kit, state(false));
  ASSERT_TRUE(kit.Reports.empty()) << kit.Reports.front();
  for (const char* text :
       {"Crear personaje", "Ald_", "Clase", "Mago", "Humano", "Fuerza", "Constitución", "18", "14",
        "(los modificadores de raza se suman al crear)", "Puntos de skill libres: 3", "Magia",
        "Elegí un nombre.", "Los magos lanzan hechizos.", "Tirar dados"}) {
    EXPECT_TRUE(kit.Shows(text)) << text;
  }
  // The state's "character":"1/2" becomes the last part of the picture's name, and it must be
  // drawn exactly once.
  EXPECT_EQ(std::ranges::count(kit.Drawn(), std::string("skarn://char/1/2"), &dmgui::Draw::Image), 1);
}

TEST(KitCreation, ClicksPressTheScreensActions) {
  KitScreen kit(CreationLayout(), "create");
  showing(kit, state(false));
  EXPECT_EQ(kit.ClickText("Tirar dados"), std::vector<std::string>{"roll"});
  EXPECT_EQ(kit.ClickText("Crear"), std::vector<std::string>{"create"});
  EXPECT_EQ(kit.ClickText("Volver"), std::vector<std::string>{"back"});
  // The chosen text is itself the button that unfolds its list; the press carries the selector's
  // key, not the text.
  EXPECT_EQ(kit.ClickText("Mago"), std::vector<std::string>{"combo:Class"});
  // The race list has arrows of 24 pixels at both ends of its row at (180, 172).
  EXPECT_EQ(kit.ClickAt(185, 180), std::vector<std::string>{"step:Race:-1"});
  // The same row at its right end. The two arrows differ just in the sign of the step, and the key
  // tells which selector it is for.
  EXPECT_EQ(kit.ClickAt(385, 180), std::vector<std::string>{"step:Race:1"});
  // Skill rows from y 60, 22 apart; the plus buttons at x 710.
  EXPECT_EQ(kit.ClickAt(718, 22 + 60 + 6), std::vector<std::string>{"skill:1:1"});
  // The minus button of the first row, 6 pixels below its top at y 60. Rows count from 0, so this
  // is skill 0 and the click one row lower is skill 1.
  EXPECT_EQ(kit.ClickAt(668, 60 + 6), std::vector<std::string>{"skill:0:-1"});
}

TEST(KitCreation, AnOpenListDrawsOverEverythingAndAClickElsewhereClosesIt) {
  KitScreen kit(CreationLayout(), "create");
  showing(kit, state(true));
  EXPECT_TRUE(kit.Shows("Clérigo"));
  EXPECT_EQ(kit.ClickText("Clérigo"), std::vector<std::string>{"choose:Class:2"});
  // With the list open, a click on the dice button gives the closing press instead of "roll".
  EXPECT_EQ(kit.ClickText("Tirar dados"), std::vector<std::string>{"combo:close"});
}

TEST(KitCreation, AnEmptyOrUnreadableStateDrawsNothing) {
  KitScreen kit(CreationLayout(), "create");
  showing(kit, state(false));
  EXPECT_TRUE(kit.Shows("Mago"));
  // Neither text is complete JSON. The screen must go blank without a report, and the good state
  // shown afterwards must bring it back.
  for (const char* text : {"", "{"}) {
    showing(kit, text);
    EXPECT_TRUE(kit.Texts().empty()) << text;
  }
  showing(kit, state(false));
  EXPECT_TRUE(kit.Shows("Mago"));
  EXPECT_FALSE(kit.Frame().GUISet);  // the same state again draws nothing new
  // Hands in a new panel object with equal text; the attributes keep their values, so there is
  // nothing to redraw.
  showing(kit, state(false));
  EXPECT_FALSE(kit.Frame().GUISet);
  EXPECT_TRUE(kit.Reports.empty()) << kit.Reports.front();
}

}  // namespace
}  // namespace tarvik::clientscript
