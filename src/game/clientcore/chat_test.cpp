#include "game/clientcore/chat.h"

#include <gtest/gtest.h>

#include "game/clientcore/game.h"

namespace tarvik::clientcore {
namespace {

std::shared_ptr<texts::Texts> SomeTexts() {
  auto t = std::make_shared<texts::Texts>();
  t->Notices["see_item"] = {.Tone = "info", .Text = "Ves {n}."};
  t->Notices["see_item_amount"] = {.Tone = "info", .Text = "Ves {a} {n}."};
  t->Notices["empty"] = {.Tone = "info", .Text = ""};
  t->Notices["gold"] = {.Tone = "talk", .Text = "{a} monedas", .One = "una moneda"};
  t->Notices["once"] = {.Tone = "warning", .Text = "una vez", .Once = true};
  t->Notices["other"] = {.Tone = "warning", .Text = "otra", .Once = true};
  t->Notices["three"] = {.Tone = "poison", .Text = "a\nb\nc"};
  t->Notices["hit"] = {.Tone = "fight", .Text = "{mine}/{theirs} {{n}}"};
  t->Notices["see_creature"] = {.Tone = "info", .Text = "{n} {status}"};
  t->Notices["see_player"] = {.Tone = "info", .Text = "{n}"};
  t->Wounds = {"sano", "herido"};
  t->Body["left_arm"] = {.Mine = "tu brazo", .Theirs = "su brazo"};
  t->Standing = {.Newbie = " [N]", .Criminal = " <C>", .Citizen = " <V>"};
  return t;
}

class ChatTest : public ::testing::Test {
 protected:
  ChatTest() : game(GameContent{.Texts = SomeTexts()}) {
    game.Apply(protocol::Message(protocol::Spawn{.ID = 5, .X = 10, .Y = 10}));
  }
  const std::string& last() { return game.Console.Lines().back().Text; }
  Game game;
};

TEST_F(ChatTest, NoticeLines) {
  const auto texts = SomeTexts();
  struct Case {
    protocol::Notice Notice;
    std::optional<std::string> Text;
    clientcore::Tone Tone = clientcore::Tone::Info;
  };
  const Case cases[] = {
      {{.Key = "nowhere"}, "nowhere"},
      {{.Key = ""}, std::nullopt},
      {{.Key = "empty"}, std::nullopt},
      {{.Key = "see_item", .Name = "oro", .A = 3}, "Ves 3 oro."},
      {{.Key = "see_item", .Name = "oro", .A = 0}, "Ves oro."},
      {{.Key = "gold", .A = 1}, "una moneda", Tone::Talk},
      {{.Key = "gold", .A = 2}, "2 monedas", Tone::Talk},
      {{.Key = "hit", .Name = "x", .B = 5}, "tu brazo/su brazo {x}", Tone::Fight},
      {{.Key = "see_creature", .Name = "rata", .A = 1}, "rata herido"},
      {{.Key = "see_creature", .Name = "rata", .A = 9}, "rata "},
      {{.Key = "see_player", .Name = "ana", .A = 3}, "ana [N] <C>", Tone::Fight},
      {{.Key = "see_player", .Name = "ana", .A = 0}, "ana <V>", Tone::Warning},
      {{.Key = "unstuck_done", .Name = "Nix", .A = 5},
       "Te destrabaste y llegaste a Nix. Podés volver a hacerlo en 5 minutos."},
  };
  for (const Case& c : cases) {
    const auto line = NoticeLineOf(texts.get(), c.Notice);
    ASSERT_EQ(line.has_value(), c.Text.has_value()) << c.Notice.Key;
    if (line) {
      EXPECT_EQ(line->Text, *c.Text) << c.Notice.Key;
      EXPECT_EQ(line->Tone, c.Tone) << c.Notice.Key;
    }
  }
}

TEST_F(ChatTest, OnceOnlyNotices) {
  const auto shown = [&](const char* key) {
    const uint64_t before = game.Console.Logged();
    game.Apply(protocol::Message(protocol::Notice{.Key = key}));
    return game.Console.Logged() > before;
  };
  EXPECT_TRUE(shown("once"));
  EXPECT_FALSE(shown("once"));
  EXPECT_TRUE(shown("gold"));
  EXPECT_FALSE(shown("once"));
  EXPECT_TRUE(shown("other"));
  EXPECT_TRUE(shown("once"));
}

TEST_F(ChatTest, MultiLineNoticeAndItsBubble) {
  game.Apply(protocol::Message(protocol::Notice{.Key = "three", .Speaker = 5}));
  ASSERT_EQ(game.Console.Lines().size(), 3u);
  EXPECT_EQ(game.Console.Lines()[0].Tone, Tone::Poison);
  const Actor& speaker = *game.Actors.Find(5);
  EXPECT_EQ(speaker.Bubble, "a b c");
  EXPECT_EQ(speaker.BubbleMode, 5);
  EXPECT_EQ(speaker.BubbleLeft, 1000);  // no speech timings in the shape
}

TEST_F(ChatTest, ChatModes) {
  game.Apply(protocol::Message(protocol::Chat{.ID = 5, .Mode = 1, .From = "ana", .Text = "hey"}));
  EXPECT_EQ(last(), "ana grita: hey");
  game.Apply(protocol::Message(protocol::Chat{.ID = 5, .Mode = 2, .From = "ana", .Text = "psst"}));
  EXPECT_EQ(last(), "ana (susurro): psst");
  EXPECT_EQ(game.Console.Lines().back().Tone, Tone::Whisper);
  const uint64_t logged = game.Console.Logged();
  game.Console.QuietTalk = "studio";
  game.Apply(protocol::Message(protocol::Chat{.ID = 5, .Mode = 0, .From = "studio", .Text = "q"}));
  game.Apply(protocol::Message(protocol::Chat{.ID = 5, .Mode = 0, .From = "", .Text = "q"}));
  game.Apply(protocol::Message(protocol::Chat{.ID = 5, .Mode = 4, .From = "ana", .Text = "rahma"}));
  EXPECT_EQ(game.Console.Logged(), logged);
  EXPECT_EQ(game.Actors.Find(5)->Bubble, "rahma");
}

TEST(Bubble, TimingsFromTheShape) {
  auto shape = std::make_shared<grid::Shape>();
  shape->Speech = {.BaseMs = 2000, .PerLetterMs = 50, .SpellMs = 500};
  grid::Grid grid = grid::Grid::Sized(20, 20);
  grid.SetShape(shape);
  GameContent content;
  content.Maps[1] = std::make_shared<const grid::Grid>(std::move(grid));
  Game game(std::move(content));
  game.Apply(protocol::Message(protocol::ChangeMap{.Map = 1}));
  EXPECT_EQ(game.BubbleTicks("ñbcdefghijklmnopqrst", false), 180);  // 20 code points
  EXPECT_EQ(game.BubbleTicks("x", true), 30);
}

TEST(Typed, CommandsAndChat) {
  const auto command = [](std::string_view line) -> std::optional<std::string> {
    auto typed = ParseInput(line);
    if (!typed || !std::holds_alternative<protocol::Command>(*typed)) return std::nullopt;
    return std::get<protocol::Command>(*typed).Text;
  };
  EXPECT_FALSE(ParseInput("/passwd nueva clave"));
  EXPECT_FALSE(ParseInput("/PassWD"));
  EXPECT_FALSE(ParseInput("/"));
  EXPECT_EQ(command("/ hola  "), "hola");
  EXPECT_FALSE(ParseChat("\\juan"));
  const auto whisper = ParseChat("\\juan  hola");
  ASSERT_TRUE(whisper);
  EXPECT_EQ(whisper->To, "juan");
  EXPECT_EQ(whisper->Text, " hola");
  EXPECT_EQ(whisper->Mode, 2);
  EXPECT_FALSE(ParseChat("-"));
  EXPECT_FALSE(ParseChat("   "));
  EXPECT_EQ(ParseChat("-eh")->Mode, 1);
  EXPECT_EQ(ParseChat(" hola ")->Text, " hola ");
}

}  // namespace
}  // namespace tarvik::clientcore
