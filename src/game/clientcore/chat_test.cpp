/*
 * Runs server messages through a Game and typed lines through the parsers, checking the console
 * lines, speech bubbles and wire messages that come out. The fixture's game and the direct
 * NoticeLineOf calls draw on equal sets of sample texts, while the bubble tests hang speech
 * timings on the shape of a game's one map. Where a test must show that nothing was written, it
 * compares Logged() before and after. The parser tests at the end need no game.
 */
#include "game/clientcore/chat.h"

#include <gtest/gtest.h>

#include <limits>
#include <type_traits>

#include "game/clientcore/game.h"

namespace tarvik::clientcore {
namespace {

// Each call builds its own object, so a test may add keys to its copy without changing what the
// fixture's game holds.
std::shared_ptr<texts::Texts> SomeTexts() {
  auto t = std::make_shared<texts::Texts>();
  t->Notices["see_item"] = {.Tone = "info", .Text = "Ves {n}."};
  t->Notices["see_item_amount"] = {.Tone = "info", .Text = "Ves {a} {n}."};
  t->Notices["empty"] = {.Tone = "info", .Text = ""};
  // One replaces Text when the amount is 1.
  t->Notices["gold"] = {.Tone = "talk", .Text = "{a} monedas", .One = "una moneda"};
  t->Notices["once"] = {.Tone = "warning", .Text = "una vez", .Once = true};
  t->Notices["other"] = {.Tone = "warning", .Text = "otra", .Once = true};
  t->Notices["three"] = {.Tone = "poison", .Text = "a\nb\nc"};
  // The outer braces are plain text: the inner {n} is replaced, so the name x leaves "{x}".
  t->Notices["hit"] = {.Tone = "fight", .Text = "{mine}/{theirs} {{n}}"};
  t->Notices["see_creature"] = {.Tone = "info", .Text = "{n} {status}"};
  t->Notices["see_player"] = {.Tone = "info", .Text = "{n}"};
  t->Wounds = {"sano", "herido"};
  t->Body["left_arm"] = {.Mine = "tu brazo", .Theirs = "su brazo"};
  t->Body["torso"] = {.Mine = "tu torso", .Theirs = "su torso"};
  // Each suffix brings its own leading space, because it is appended straight to the name.
  t->Standing = {.Newbie = " [N]", .Criminal = " <C>", .Citizen = " <V>"};
  return t;
}

class ChatTest : public ::testing::Test {
 protected:
  ChatTest() : game(GameContent{.Texts = SomeTexts()}) {
    // Actor 5 has to exist before a notice or chat names it, or there is no one to carry the
    // bubble.
    game.Apply(protocol::Message(protocol::Spawn{.ID = 5, .X = 10, .Y = 10}));
  }
  // Call it only once something has been written: back() on an empty deque is undefined.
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
  // An unknown key shows itself; an empty key or text shows nothing. An A of 3 moves see_item to
  // the see_item_amount text, while 0 keeps the plain one. B picks the body part, and 7 leaves
  // both placeholders empty. For see_creature A indexes Wounds: 1 gives "herido", 9 lies past the
  // end and gives nothing. For see_player A picks the suffixes, and the tone differs from the
  // text's own "info". The key unstuck_done has a line although SomeTexts lacks it.
  const Case cases[] = {
      {{.Key = "nowhere"}, "nowhere"},
      {{.Key = ""}, std::nullopt},
      {{.Key = "empty"}, std::nullopt},
      {{.Key = "see_item", .Name = "oro", .A = 3}, "Ves 3 oro."},
      {{.Key = "see_item", .Name = "oro", .A = 0}, "Ves oro."},
      {{.Key = "gold", .A = 1}, "una moneda", Tone::Talk},
      {{.Key = "gold", .A = 2}, "2 monedas", Tone::Talk},
      {{.Key = "hit", .Name = "x", .B = 5}, "tu brazo/su brazo {x}", Tone::Fight},
      {{.Key = "hit", .Name = "x", .B = 6}, "tu torso/su torso {x}", Tone::Fight},
      {{.Key = "hit", .Name = "x", .B = 7}, "/ {x}", Tone::Fight},
      {{.Key = "see_creature", .Name = "rata", .A = 1}, "rata herido"},
      {{.Key = "see_creature", .Name = "rata", .A = 9}, "rata "},
      {{.Key = "see_player", .Name = "ana", .A = 3}, "ana [N] <C>", Tone::Fight},
      {{.Key = "see_player", .Name = "ana", .A = 0}, "ana <V>", Tone::Warning},
      {{.Key = "unstuck_done", .Name = "Nix", .A = 5},
       "Te destrabaste y llegaste a Nix. Podés volver a hacerlo en 5 minutos."},
  };
  for (const Case& c : cases) {
    const auto line = NoticeLineOf(texts.get(), c.Notice);
    // Has to stop the test on a mismatch: *c.Text below is valid only when both sides agree that
    // there is a line.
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
  // A repeated once-only notice stays hidden until a different once-only notice is shown. "gold"
  // is not one, so it does not bring "once" back, but "other" does.
  EXPECT_TRUE(shown("once"));
  EXPECT_FALSE(shown("once"));
  EXPECT_TRUE(shown("gold"));
  EXPECT_FALSE(shown("once"));
  EXPECT_TRUE(shown("other"));
  EXPECT_TRUE(shown("once"));
}

TEST_F(ChatTest, MultiLineNoticeAndItsBubble) {
  game.Apply(protocol::Message(protocol::Notice{.Key = "three", .Speaker = 5}));
  // Each line break starts a console line of its own, while the bubble joins the parts with
  // spaces.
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
  game.Apply(protocol::Message(protocol::Chat{.ID = 5, .Mode = 5, .From = "ana", .Text = "hola"}));
  EXPECT_EQ(game.Console.Lines().back(), (Line{Tone::Talk, "ana: hola"}));  // 5 is plain talk
  // None of the four chats from here on may add a console line: plain talk by the QuietTalk
  // speaker, talk with an empty From, and modes 6 and 4. Modes 6 and 4 still reach the bubble, so
  // those are checked on the actor.
  const uint64_t logged = game.Console.Logged();
  game.Console.QuietTalk = "studio";
  game.Apply(protocol::Message(protocol::Chat{.ID = 5, .Mode = 0, .From = "studio", .Text = "q"}));
  game.Apply(protocol::Message(protocol::Chat{.ID = 5, .Mode = 0, .From = "", .Text = "q"}));
  game.Apply(protocol::Message(protocol::Chat{.ID = 5, .Mode = 6, .From = "ana", .Text = "mmm"}));
  EXPECT_EQ(game.Actors.Find(5)->BubbleMode, 6);
  game.Apply(protocol::Message(protocol::Chat{.ID = 5, .Mode = 4, .From = "ana", .Text = "rahma"}));
  EXPECT_EQ(game.Console.Logged(), logged);
  EXPECT_EQ(game.Actors.Find(5)->Bubble, "rahma");
}

TEST_F(ChatTest, AimPrompts) {
  auto texts = SomeTexts();
  texts->Notices["aim_fish"] = {.Tone = "party", .Text = "Elegí dónde pescar {n}"};
  // An empty text silences the prompt without cancelling the aim: nothing is logged, yet Aim still
  // becomes 3.
  texts->Notices["aim_tame"] = {.Tone = "info", .Text = ""};
  Game withTexts(GameContent{.Texts = texts});
  const auto prompt = [](Game& g, uint8_t kind) -> std::optional<Line> {
    const uint64_t before = g.Console.Logged();
    g.Apply(protocol::Message(protocol::Aim{.Kind = kind}));
    // Without this check an older line at the back would pass for a new prompt.
    if (g.Console.Logged() == before) return std::nullopt;
    return g.Console.Lines().back();
  };
  EXPECT_EQ(prompt(withTexts, 4), (Line{Tone::Party, "Elegí dónde pescar {n}"}));  // no placeholders
  EXPECT_EQ(prompt(withTexts, 3), std::nullopt);
  EXPECT_EQ(withTexts.Aim, 3);
  const Line fallback{Tone::Info, "Haz click sobre el objetivo..."};
  EXPECT_EQ(prompt(withTexts, 1), fallback);  // the texts lack it
  EXPECT_EQ(prompt(withTexts, 9), fallback);  // a kind without a key
  // A game built without texts falls back to the same line.
  Game bare(GameContent{});
  EXPECT_EQ(prompt(bare, 4), fallback);
}

// The console keeps the last 100 lines and counts every line ever written.
TEST(ConsoleLines, KeepsTheLastHundred) {
  Console console;
  for (int i = 0; i < 250; ++i) console.Write(Tone::Talk, std::to_string(i));
  EXPECT_EQ(console.Lines().size(), kConsoleLines);
  // 250 lines written less the 100 kept means "0" to "149" fell out at the front.
  EXPECT_EQ(console.Lines().front().Text, "150");
  EXPECT_EQ(console.Logged(), 250u);
}

// Map 1, whose world shape has these speech timings.
GameContent Speaking(grid::SpeechTiming speech) {
  auto shape = std::make_shared<grid::Shape>();
  shape->Speech = speech;
  grid::Grid grid = grid::Grid::Sized(20, 20);
  // The shape goes on before the grid moves behind a pointer to const, through which it can no
  // longer be set.
  grid.SetShape(shape);
  GameContent content;
  content.Maps[1] = std::make_shared<const grid::Grid>(std::move(grid));
  return content;
}

TEST(Bubble, TimingsFromTheShape) {
  Game game(Speaking({.BaseMs = 2000, .PerLetterMs = 50, .SpellMs = 500}));
  // Speaking only supplies map 1; the game has to enter it for the timings to apply.
  game.Apply(protocol::Message(protocol::ChangeMap{.Map = 1}));
  // Ticks run at 60 a second: 2000 + 20 * 50 = 3000 ms gives 180. Counting bytes would give 183,
  // as the ñ takes two.
  EXPECT_EQ(game.BubbleTicks("ñbcdefghijklmnopqrst", false), 180);  // 20 code points
  EXPECT_EQ(game.BubbleTicks("x", true), 30);
  EXPECT_EQ(game.BubbleTicks("\xff\xfe", false), 126);  // 2100 ms: invalid bytes count one each
  game.Apply(protocol::Message(protocol::Spawn{.ID = 3, .X = 4, .Y = 4}));
  game.Apply(protocol::Message(protocol::Chat{.ID = 3, .Mode = 4, .From = "ana", .Text = "rahma"}));
  // Mode 4 takes SpellMs alone, whatever the length: 500 ms is 30 ticks. Mode 3 below uses the
  // base and letters, 2000 + 3 * 50.
  EXPECT_EQ(game.Actors.Find(3)->BubbleLeft, 30);  // spell words
  game.Apply(protocol::Message(protocol::Chat{.ID = 3, .Mode = 3, .From = "ana", .Text = "uuh"}));
  EXPECT_EQ(game.Console.Lines().back(), (Line{Tone::Dead, "ana: uuh"}));
  EXPECT_EQ(game.Actors.Find(3)->BubbleLeft, 129);  // 2150 ms
}

// Timings from a hand-made shape may be anything: the bubble time saturates instead of
// wrapping into a short or negative one.
TEST(Bubble, ExtremeTimings) {
  const auto ticks = [](grid::SpeechTiming speech, std::string_view text) {
    Game game(Speaking(speech));
    game.Apply(protocol::Message(protocol::ChangeMap{.Map = 1}));
    return game.BubbleTicks(text, false);
  };
  // Half the int64 range fits a field, but the base plus three such letters overflows, and so
  // would the base alone if multiplied by 60 before dividing.
  constexpr int64_t kHuge = std::numeric_limits<int64_t>::max() / 2;
  EXPECT_GT(ticks({.BaseMs = kHuge, .PerLetterMs = kHuge}, "abc"), int64_t{1} << 50);
  EXPECT_GT(ticks({.BaseMs = kHuge}, ""), int64_t{1} << 50);
  // The floor is one tick: negative timings end there, and so does 1 ms, which is only 0.06 of a
  // tick.
  EXPECT_EQ(ticks({.BaseMs = -kHuge, .PerLetterMs = -kHuge}, "abc"), 1);
  EXPECT_EQ(ticks({.BaseMs = 1}, ""), 1);
}

TEST(Typed, CommandsAndChat) {
  // Gives nullopt for a Say as well as for a dropped line, so checks that a line is dropped call
  // ParseInput directly.
  const auto command = [](std::string_view line) -> std::optional<std::string> {
    auto typed = ParseInput(line);
    if (!typed || !std::holds_alternative<protocol::Command>(*typed)) return std::nullopt;
    return std::get<protocol::Command>(*typed).Text;
  };
  EXPECT_FALSE(ParseInput("/passwd nueva clave"));
  EXPECT_FALSE(ParseInput("/PassWD"));
  EXPECT_FALSE(ParseInput("/"));
  EXPECT_FALSE(ParseInput("/passwd\tsecreta"));
  EXPECT_FALSE(ParseInput("/  \t "));
  // White space and letter case are Unicode's: a no-break space ends the word, an ideographic
  // space is blank, and the long s folds to s.
  EXPECT_FALSE(ParseInput("/passwd\u00a0secreta"));
  EXPECT_FALSE(ParseInput("/\u3000"));
  EXPECT_FALSE(ParseInput("/pa\u017f\u017fwd secreta"));
  EXPECT_FALSE(ParseInput("\u3000\u00a0"));
  // Blanks at both ends are trimmed, but those inside a command stay, as the tab after "online"
  // shows.
  EXPECT_EQ(command("/\u00a0hola\u3000"), "hola");
  // Only the whole word is held back, not words that start with it.
  EXPECT_EQ(command("/passwords"), "passwords");
  EXPECT_EQ(command("/online\tya"), "online\tya");
  EXPECT_TRUE(std::holds_alternative<protocol::Say>(*ParseInput("hola /x")));
  EXPECT_EQ(command("/ hola  "), "hola");
  // A whisper without words after the name sends nothing.
  EXPECT_FALSE(ParseChat("\\juan"));
  const auto whisper = ParseChat("\\juan  hola");
  ASSERT_TRUE(whisper);
  EXPECT_EQ(whisper->To, "juan");
  // Just one white space character is taken as the separator, so the second space stays in the
  // text.
  EXPECT_EQ(whisper->Text, " hola");
  EXPECT_EQ(whisper->Mode, 2);
  // The name is the first word, whatever white space ends it.
  for (const std::string_view line : {"\\juan\thola", "\\juan\u00a0hola"}) {
    const auto tabbed = ParseChat(line);
    ASSERT_TRUE(tabbed) << line;
    EXPECT_EQ(tabbed->To, "juan");
    EXPECT_EQ(tabbed->Text, "hola");
  }
  EXPECT_FALSE(ParseChat("-"));
  EXPECT_FALSE(ParseChat("   "));
  EXPECT_EQ(ParseChat("-eh")->Mode, 1);
  // Chat keeps its outer spaces, unlike a command, though a line of nothing but blanks is dropped.
  EXPECT_EQ(ParseChat(" hola ")->Text, " hola ");
}

// The chat line takes 160 characters; of four bytes each they are more than a wire text holds.
TEST(Typed, LongLinesAreCutBetweenCharactersToWhatTheWireHolds) {
  std::string faces;
  // 160 characters of four bytes make 640 bytes, against the 512 a wire text holds.
  for (int i = 0; i < 160; ++i) faces += "\U0001F600";
  // The whisper's name is as long as its words, so To must be cut as well for Encode to succeed.
  for (const std::string& line : {faces, "-" + faces, "\\" + faces + " " + faces, "/" + faces}) {
    const auto typed = ParseInput(line);
    ASSERT_TRUE(typed) << line.substr(0, 8);
    std::visit(
        [&](const auto& message) {
          EXPECT_TRUE(protocol::Encode(message)) << line.substr(0, 8);
          // decltype(message) is a const reference; without the decay it would never equal Say and
          // the size check would silently drop out.
          if constexpr (std::is_same_v<std::decay_t<decltype(message)>, protocol::Say>) {
            EXPECT_EQ(message.Text.size(), 128u * 4) << line.substr(0, 8);
          }
        },
        *typed);
  }
  EXPECT_EQ(ParseChat(std::string(600, 'a'))->Text, std::string(512, 'a'));
}

}  // namespace
}  // namespace tarvik::clientcore
