/*
 * Checks the text shaping against literal expected strings, in part as tables of input and result
 * whose failures print the input. Many cases sit at an edge where a blank, a prefix or a sign
 * changes the outcome. The tests share no state.
 */
#include "ui/studio/shaping.h"

#include <gtest/gtest.h>

#include "foundation/text/utf8.h"
#include "ui/studio/chat.h"

namespace tarvik::studiomode {
namespace {

TEST(Clip, CutsAtTheLastBlankInTheSecondHalfElseAtACharactersStart) {
  struct Case {
    std::string text;
    size_t limit;
    std::string want;
  };
  const Case cases[] = {
      {"corto", 10, "corto"},
      {"uno dos tres cuatro", 12, "uno dos…"},  // the blank at 7 lies in the second half
      {"unodostrescuatro", 8, "unodostr…"},     // no blank: at the limit
      {"a bcdefghijkl", 10, "a bcdefghi…"},     // the only blank is in the first half
      {"aaaaáá", 6, "aaaaá…"},                  // byte 6 starts the second "á"
      {"aaaaaá", 6, "aaaaa…"},                  // byte 6 is inside "á": back to its start
      {"🙂🙂🙂", 5, "🙂…"},                     // four-byte characters
  };
  for (const Case& c : cases) {
    const std::string got = Clip(c.text, c.limit);
    EXPECT_EQ(got, c.want) << c.text;
    // Checked apart from the expected text, so a case whose own expectation splits a character
    // fails too.
    EXPECT_TRUE(text::IsValidUtf8(got)) << c.text;
  }
}

TEST(Speech, IsThePlainFirstParagraphOnOneLineCutTo240Bytes) {
  // The blank line after the heading ends the first paragraph, so the list is left out.
  EXPECT_EQ(Speech("## Listo\n\n- **uno**\n- `dos`"), "Listo");
  EXPECT_EQ(Speech("Subí el oro\nde los lobos.\n\nDetalles: nada."), "Subí el oro de los lobos.");
  std::string words;
  while (words.size() < 300) words += "palabra ";
  // Thirty-eight words make 304 bytes. The last blank among the first 240 is at 239, so thirty
  // words stay and the result has 242 bytes with the "…".
  const std::string said = Speech(words);
  EXPECT_LE(said.size(), 240u + std::string("…").size());
  EXPECT_TRUE(said.ends_with("palabra…"));
}

TEST(Plain, MakesListsBulletsAndDropsMarks) {
  // The indent goes with a bullet but stays on the ordinary line "  sangría".
  EXPECT_EQ(Plain("  - uno\n* **dos**\n### Título\n  sangría\n__x__ `y`"),
            "• uno\n• dos\nTítulo\n  sangría\nx y");
}

TEST(FileLabel, NamesTheGamesFiles) {
  // "viejo/12" is not a number and no folder row covers "shared/", so that path comes back
  // unchanged; "server/otro.json" matches no exact name and takes the folder's label.
  const std::pair<std::string, std::string> cases[] = {
      {"./shared/maps/12.map", "Mapa 12: tiles"},
      {"shared/maps/viejo/12.map", "shared/maps/viejo/12.map"},
      {"server/maps/3.json", "Mapa 3: criaturas y salidas"},
      {"server/data.json", "Criaturas, objetos y hechizos"},
      {"base.toml", "Datos de la base"},
      {"rules/combate.toml", "Reglas: combate"},
      {"scripts/eventos.lua", "Script eventos.lua"},
      {"ui/hud.json", "Interfaz: hud.json"},
      {"text/es/npc.txt", "Textos: es/npc.txt"},
      {"client/x.lua", "Cliente: x.lua"},
      {"server/otro.json", "Servidor: otro.json"},
      {"docs/leeme.md", "docs/leeme.md"},
  };
  for (const auto& [path, label] : cases) EXPECT_EQ(FileLabel(path), label) << path;
}

TEST(ToolLabel, NamesWhatTheAssistantDid) {
  EXPECT_EQ(ToolLabel("Read", ""), "");
  EXPECT_EQ(ToolLabel("Read", "base.toml"), "Leyó Datos de la base");
  EXPECT_EQ(ToolLabel("Glob", ""), "Buscó en los archivos del juego");
  EXPECT_EQ(ToolLabel("Edit", "rules/x.toml"), "Cambió Reglas: x");
  // The bridge prefix is cut off before the lookup, and the path plays no part.
  EXPECT_EQ(ToolLabel("mcp__estudio__mapa_pintar", ""), "Pinta el mapa");
  EXPECT_EQ(ToolLabel("mcp__estudio__mapa_prefab", ""), "Usa mapa prefab");
  EXPECT_EQ(ToolLabel("WebSearch", ""), "");
}

TEST(Grouped, WritesGroupsOfThree) {
  EXPECT_EQ(Grouped(1234567), "1.234.567");
  EXPECT_EQ(Grouped(-1500), "-1.500");
  EXPECT_EQ(Grouped(999), "999");
  EXPECT_EQ(Grouped(0), "0");
  // The magnitude is one more than INT64_MAX, so a signed negation would overflow here.
  EXPECT_EQ(Grouped(INT64_MIN), "-9.223.372.036.854.775.808");
}

TEST(LowerFirst, LowersTheFirstCharacterOnly) {
  EXPECT_EQ(LowerFirst("Pinta el Mapa"), "pinta el Mapa");
  // "Ñ" takes two bytes, so lowering the first byte alone would not do.
  EXPECT_EQ(LowerFirst("Ñandú"), "ñandú");
  EXPECT_EQ(LowerFirst(""), "");
}

}  // namespace
}  // namespace tarvik::studiomode
