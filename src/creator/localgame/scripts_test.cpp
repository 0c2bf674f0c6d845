// The scripts a creation writes into a game: all compile, and the empty game's client half runs in
// the client-script engine, drawing what the server half sends on its channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

#include "creator/localgame/bases.h"
#include "creator/localgame/games_testing.h"
#include "creator/localgame/library.h"
#include "creator/localgame/options.h"
#include "creator/studio/check.h"
#include "foundation/files/test_folder.h"
#include "model/base/base.h"
#include "model/scriptpkg/package.h"
#include "model/stack/stack.h"
#include "scripting/clientscript/game.h"

namespace tarvik::localgame {
namespace {

TEST(Scripts, AllCompile) {
  for (std::string_view name : {"juego.lua", "opciones.lua", "main.lua"}) {
    const std::string text = Script(name);
    ASSERT_FALSE(text.empty()) << name;
    EXPECT_EQ(studio::Check(std::string("scripts/") + std::string(name), text),
              std::vector<studio::Problem>{})
        << name;
  }
}

// The channel encoding of the few values the server half sends.
struct Encoder {
  fields::Bytes out;
  void byte(uint8_t b) { out.push_back(std::byte(b)); }
  void text(std::string_view s) {
    byte(4);
    byte(static_cast<uint8_t>(s.size()));
    for (char c : s) byte(static_cast<uint8_t>(c));
  }
  void number(double n) {
    byte(3);
    const auto bits = std::bit_cast<uint64_t>(n);
    for (int i = 0; i < 8; ++i) byte(static_cast<uint8_t>(bits >> (8 * i)));
  }
};

// {mios = 3, tabla = {{nombre = "Ana", puntos = 3}, {nombre = "Bruno", puntos = 1}}}
fields::Bytes scores() {
  Encoder e;
  e.byte(5), e.byte(2);
  e.text("mios"), e.number(3);
  e.text("tabla"), e.byte(5), e.byte(2);
  const std::pair<std::string_view, double> rows[] = {{"Ana", 3}, {"Bruno", 1}};
  for (int i = 0; i < 2; ++i) {
    e.number(i + 1);
    e.byte(5), e.byte(2);
    e.text("nombre"), e.text(rows[i].first);
    e.text("puntos"), e.number(rows[i].second);
  }
  return e.out;
}

class EmptyGameClient : public files::TestFolder {};

TEST_F(EmptyGameClient, DrawsThePointsTheServerSends) {
  const Library library{.Dir = root() / "juegos"};
  auto game = library.Create({}, Spec{.Name = "Puntos", .From = "vacio", .World = "ferrow"},
                             Find({testing::SampleBase().parent_path()}, ""), nullptr);
  ASSERT_TRUE(game) << game.error().Text();
  auto base = base::Load(game->BaseDir());
  ASSERT_TRUE(base) << base.error().Text();
  auto stack = stack::Open(std::move(*base), {});
  ASSERT_TRUE(stack) << stack.error().Text();
  auto packages = scriptpkg::Collect(*stack, clientscript::ClientFiles());
  ASSERT_TRUE(packages) << packages.error().Text();
  ASSERT_EQ(packages->size(), 1u);
  EXPECT_EQ(packages->front().Permissions, (std::vector<std::string>{"ui", "channel"}));

  auto engine = clientscript::Game::NewWith(*packages, {}, std::nullopt);
  ASSERT_TRUE(engine) << engine.error().Text();
  auto frame = [&](int64_t tick, bool withScores) {
    exchange::Input in;
    in.View.Tick = tick;
    in.View.Screen = {0, 0, 800, 600};
    in.View.Ready = true;
    if (withScores) in.Messages = {{.Channel = "puntos", .Data = scores()}};
    return (*engine)->Frame(in);
  };
  std::vector<std::string> texts;
  std::vector<std::string> reports;
  auto collect = [&](const exchange::Output& out) {
    for (const std::string& r : out.Reports) reports.push_back(r);
    if (!out.GUISet) return;
    texts.clear();
    for (const auto& draw : out.GUI) {
      if (!draw.Text.empty()) texts.push_back(draw.Text);
    }
  };
  for (int64_t tick = 1; tick <= 3; ++tick) collect(frame(tick, false));
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Puntos: 0"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "¡Punto!"), texts.end());
  collect(frame(4, true));
  for (int64_t tick = 5; tick <= 7; ++tick) collect(frame(tick, false));
  EXPECT_TRUE(reports.empty()) << reports.front();
  for (std::string_view want : {"Puntos: 3", "Ana: 3", "Bruno: 1", "¡Punto!"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want;
  }
}

}  // namespace
}  // namespace tarvik::localgame
