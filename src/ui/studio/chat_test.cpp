/*
 * Pins the exact console wording and the limits of the chat helpers. Addressed, AnswerLines and
 * Edits are called directly with literal input; the ActionLine test goes on to drive ChatEvent
 * against a real Console and reads the written lines back. One `reading` flag runs through that
 * whole test, so its steps depend on their order.
 */
#include "ui/studio/chat.h"

#include <gtest/gtest.h>

namespace tarvik::studiomode {
namespace {

TEST(Addressed, TakesTheCompanionsNamesInTheirOrder) {
  // Each pair is a typed line and the question expected from it, with nullopt for a line that is
  // ordinary chat.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"AGENTE: subí el oro", "subí el oro"},
      {"agente:", std::nullopt},
      {"agente hola", std::nullopt},
      {"agente, hola", "hola"},
      {"@agente, hola", "hola"},
      {"@agente hola", "hola"},
      {"@agentehola", std::nullopt},
      {"@a1 poné un árbol", "poné un árbol"},
      {"a1", std::nullopt},
      {"a1: ya", "ya"},
      {"Diradi 1: ¿estás?", "¿estás?"},
      {"  diradi 1, hola  ", "hola"},
      {"hola agente, ¿qué tal?", std::nullopt},
  };
  for (const auto& [line, want] : cases) EXPECT_EQ(Addressed(line), want) << line;
}

TEST(AnswerLines, StopsAtTenLinesOr1200Bytes) {
  std::string twelve;
  for (int i = 1; i <= 12; ++i) twelve += "línea " + std::to_string(i) + "\n";
  const auto lines = AnswerLines(twelve);
  // Ten of the twelve lines are kept, and the closing line makes eleven.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines.front(), "Diradi 1: línea 1");
  EXPECT_EQ(lines[9], "línea 10");
  EXPECT_EQ(lines.back(), kMoreInPanel);

  // The first line alone is one byte over the limit, so none of the answer shows and "corta" is
  // never reached.
  const auto long_ = AnswerLines(std::string(1201, 'x') + "\ncorta");
  EXPECT_EQ(long_, std::vector<std::string>{std::string(kMoreInPanel)});

  // The rule row and the blank line vanish, and the empty cell leaves no separator behind "1".
  EXPECT_EQ(AnswerLines("| a | b |\n|---|:-:|\n| 1 |  |\n\n**fin**"),
            (std::vector<std::string>{"Diradi 1: a · b", "1", "fin"}));
}

TEST(ActionLine, SaysOneReadATurn) {
  bool reading = false;
  EXPECT_EQ(ActionLine("Read", "base.toml", reading), "Diradi 1 lee los archivos del juego…");
  EXPECT_EQ(ActionLine("Grep", "", reading), "");
  EXPECT_EQ(ActionLine("Glob", "", reading), "");
  EXPECT_EQ(ActionLine("mcp__estudio__pedir_seleccion", "", reading), "");
  EXPECT_EQ(ActionLine("mcp__estudio__mapa_pintar", "", reading), "Diradi 1 pinta el mapa");
  EXPECT_EQ(ActionLine("Write", "rules/x.toml", reading), "Diradi 1 cambia Reglas: x");

  clientcore::Console console;
  // The flag is still set from the first Read above; the user's new message has to clear it, or
  // the next Read would print nothing.
  ChatEvent(console, {.Kind = "user", .Text = "otra"}, reading);
  EXPECT_FALSE(reading);
  ChatEvent(console, {.Kind = "tool", .Tool = "Read"}, reading);
  ChatEvent(console, {.Kind = "tool", .Tool = "Read"}, reading);
  // This clears the flag without writing, and the second Read is silent, so five events leave
  // three lines.
  ChatEvent(console, {.Kind = "status", .Text = "listo"}, reading);
  ChatEvent(console, {.Kind = "sync", .Text = "mal", .Path = "base.toml", .Failed = true}, reading);
  std::vector<std::string> written;
  for (const auto& line : console.Lines()) {
    EXPECT_EQ(line.Tone, clientcore::Tone::Studio);
    written.push_back(line.Text);
  }
  EXPECT_EQ(written,
            (std::vector<std::string>{"Vos a Diradi 1: otra", "* Diradi 1 lee los archivos del juego…",
                                      "* El servidor rechazó Datos de la base: mal"}));
  EXPECT_FALSE(reading);
}

TEST(Edits, KnowsTheMapChangingTools) {
  EXPECT_TRUE(Edits("mcp__estudio__mapa_pintar"));
  EXPECT_FALSE(Edits("mcp__estudio__mapa_leer"));
  EXPECT_FALSE(Edits("mcp__estudio__mapa"));
  EXPECT_FALSE(Edits("mapa_pintar"));
}

}  // namespace
}  // namespace tarvik::studiomode
