/*
 * Carries words both ways: notices and speech from the server become console lines and bubbles,
 * and typed lines become messages. NoticeLineOf settles wording and tone without touching the
 * game; WriteNotice then prints the result and hangs it over the speaker. Typed input goes through
 * ParseInput, which takes commands itself and leaves speech to ParseChat. Outgoing text is cut by
 * WireText to what the protocol takes, and bubbles get their lifetime from BubbleTicks.
 */
#include "game/clientcore/chat.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "foundation/text/unicode.h"
#include "foundation/text/utf8.h"
#include "foundation/text/words.h"
#include "game/clientcore/game.h"

namespace tarvik::clientcore {
namespace {

constexpr std::array<std::pair<std::string_view, Tone>, 11> kToneWords{{
    {"info", Tone::Info},
    {"talk", Tone::Talk},
    {"fight", Tone::Fight},
    {"warning", Tone::Warning},
    {"poison", Tone::Poison},
    {"yell", Tone::Yell},
    {"whisper", Tone::Whisper},
    {"dead", Tone::Dead},
    {"guild", Tone::Guild},
    {"party", Tone::Party},
    {"server", Tone::Server},
}};

// The tone of a "text" notice, by its number A.
constexpr std::array<Tone, 8> kTextTones{Tone::Info,   Tone::Talk,  Tone::Fight, Tone::Warning,
                                         Tone::Poison, Tone::Guild, Tone::Party, Tone::Server};

// Aim kinds count from 1, so kind 1 is the first key here. The order of the entries is what ties a
// kind to its text.
constexpr std::array<std::string_view, 8> kAimKeys{"aim_projectile", "aim_steal", "aim_tame",  "aim_fish",
                                                   "aim_chop",       "aim_mine",  "aim_smelt", "aim_smith"};

constexpr std::string_view kDefaultAimPrompt = "Haz click sobre el objetivo...";

// Replaces every placeholder in one pass: replaced words are not searched again.
std::string Fill(std::string_view text, std::span<const std::pair<std::string_view, std::string>> words) {
  // Building a separate string keeps inserted words out of the search: a character named "{a}"
  // appears as written instead of turning into a number.
  std::string out;
  for (size_t at = 0; at < text.size();) {
    bool replaced = false;
    for (const auto& [key, value] : words) {
      // The first character rules out almost every place before comparing the rest.
      if (!key.empty() && key.front() == text[at] && text.substr(at, key.size()) == key) {
        out += value;
        at += key.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[at++];
  }
  return out;
}

}  // namespace

// The chat line takes 160 characters, and 160 of four bytes each are more than a text holds.
std::string WireText(std::string_view text) {
  // The limit is in bytes, but the cut falls between code points, so no character is split in two.
  size_t end = 0;
  while (end < text.size()) {
    const size_t next = end + text::DecodeAt(text, end).Size;
    if (next > protocol::kMaxText) break;
    end = next;
  }
  return std::string(text.substr(0, end));
}

Tone ToneOfWord(std::string_view word) {
  for (const auto& [known, tone] : kToneWords) {
    if (known == word) return tone;
  }
  return Tone::Info;
}

std::optional<NoticeLine> NoticeLineOf(const texts::Texts* texts, const protocol::Notice& notice) {
  if (notice.Key.empty()) return std::nullopt;
  // An item seen with an amount has its own wording: "see_item" with A = 3 looks up
  // "see_item_amount".
  const std::string key = notice.Key == "see_item" && notice.A > 0 ? "see_item_amount" : notice.Key;
  texts::NoticeText found;
  if (const auto it = texts ? texts->Notices.find(key) : decltype(texts->Notices.end()){};
      texts && it != texts->Notices.end()) {
    found = it->second;
  } else if (const auto builtin = protocol::BuiltinNoticeText(key)) {
    found = {.Tone = "info", .Text = std::string(*builtin)};
  } else {
    return NoticeLine{Tone::Info, notice.Key};
  }
  // An empty text silences its notice.
  if (found.Text.empty()) return std::nullopt;

  NoticeLine line{ToneOfWord(found.Tone), !found.One.empty() && notice.A == 1 ? found.One : found.Text};
  std::string status;
  if (notice.Key == "see_player" && texts) {
    // A is a set of bits here: 3 appends both the newbie and the criminal text in the Fight tone,
    // while 0 appends the citizen text alone.
    if ((notice.A & 1) != 0) line.Text += texts->Standing.Newbie;
    if ((notice.A & 2) != 0) {
      line.Text += texts->Standing.Criminal;
      line.Tone = Tone::Fight;
    } else {
      line.Text += texts->Standing.Citizen;
      line.Tone = Tone::Warning;
    }
  } else if (notice.Key == "see_creature" && texts && notice.A >= 0 &&
             static_cast<size_t>(notice.A) < texts->Wounds.size()) {
    status = texts->Wounds[static_cast<size_t>(notice.A)];
  } else if (notice.Key == "text") {
    line.Tone = notice.A >= 0 && notice.A < static_cast<int32_t>(kTextTones.size()) ? kTextTones[notice.A]
                                                                                    : Tone::Info;
  }
  std::string mine, theirs;
  if (const std::string_view part = protocol::BodyPart(notice.B); texts && !part.empty()) {
    if (const auto it = texts->Body.find(std::string(part)); it != texts->Body.end()) {
      mine = it->second.Mine;
      theirs = it->second.Theirs;
    }
  }
  // Words that were not found stay empty, so their placeholders vanish from the line instead of
  // showing.
  const std::array<std::pair<std::string_view, std::string>, 6> words{{
      {"{n}", notice.Name},
      {"{a}", std::to_string(notice.A)},
      {"{b}", std::to_string(notice.B)},
      {"{status}", status},
      {"{mine}", mine},
      {"{theirs}", theirs},
  }};
  line.Text = Fill(line.Text, words);
  return line;
}

void Game::WriteNotice(const protocol::Notice& notice) {
  const texts::Texts* texts = Content.Texts.get();
  const auto line = NoticeLineOf(texts, notice);
  if (!line) return;
  if (texts) {
    const auto it = texts->Notices.find(notice.Key);
    if (it != texts->Notices.end() && it->second.Once) {
      // Only the latest such notice is remembered. A repeat is dropped, bubble included, until
      // another Once notice has been written in between.
      if (notice.Key == lastOnce_) return;
      lastOnce_ = notice.Key;
    }
  }
  std::string joined;
  // A text of several lines is written to the console line by line but joined by spaces for the
  // bubble: "a\nb" gives two entries and the bubble "a b".
  for (size_t begin = 0;;) {
    const size_t end = line->Text.find('\n', begin);
    const std::string piece =
        line->Text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    Console.Write(line->Tone, piece);
    joined += (begin == 0 ? "" : " ") + piece;
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  if (Actor* speaker = Actors.Find(notice.Speaker)) {
    // The time is measured before the text is moved away.
    speaker->BubbleLeft = BubbleTicks(joined, false);
    speaker->Bubble = std::move(joined);
    speaker->BubbleMode = 5;
  }
}

void Game::on(const protocol::Chat& m) {
  switch (m.Mode) {
    case protocol::kShout:
      Console.Write(Tone::Yell, m.From + " grita: " + m.Text);
      break;
    case protocol::kWhisper:
      Console.Write(Tone::Whisper, m.From + " (susurro): " + m.Text);
      break;
    case protocol::kDeadSpeech:
      Console.Write(Tone::Dead, m.From + ": " + m.Text);
      break;
    case protocol::kBubbleOnly:
    case protocol::kBubbleOnlyToo:
      break;
    default:
      // Talk from the name in QuietTalk stays out of the console, but its bubble still appears
      // below.
      if (!m.From.empty() && m.From != Console.QuietTalk) Console.Write(Tone::Talk, m.From + ": " + m.Text);
  }
  if (Actor* actor = Actors.Find(m.ID)) {
    actor->Bubble = m.Text;
    actor->BubbleMode = m.Mode;
    // Of the two bubble-only modes, just kBubbleOnly is timed as a spell; the other lasts as long
    // as speech.
    actor->BubbleLeft = BubbleTicks(m.Text, m.Mode == protocol::kBubbleOnly);
  }
}

int64_t Game::BubbleTicks(std::string_view text, bool spell) const {
  const grid::Shape& shape = Grid() ? Grid()->WorldShape() : grid::DefaultShape();
  const grid::SpeechTiming& speech = shape.Speech;
  // Without any speech timing a bubble lasts a fixed 1000 ticks. A spell with a time of its own
  // goes on to the calculation.
  if (!(spell && speech.SpellMs > 0) && speech.BaseMs == 0 && speech.PerLetterMs == 0) return 1000;
  const auto letters = static_cast<int64_t>(text::CountCodePoints(text));
  const int64_t ms = shape.SpeechMillis(letters, spell);
  // Timings come from the game's files: a huge one keeps the bubble up for good rather than
  // overflowing into a short or negative time.
  int64_t scaled = 0;
  // Adding 999 rounds up to whole ticks: at 60 ticks a second, 10 ms scale to 600 and give 1 tick
  // instead of 0.
  if (__builtin_mul_overflow(ms, kTicksPerSecond, &scaled) || __builtin_add_overflow(scaled, 999, &scaled)) {
    return ms < 0 ? 1 : std::numeric_limits<int64_t>::max() / 1000;
  }
  return std::max<int64_t>(scaled / 1000, 1);
}

void Game::AskForTarget(uint8_t kind) {
  const texts::Texts* texts = Content.Texts.get();
  if (texts && kind >= 1 && kind <= kAimKeys.size()) {
    const auto it = texts->Notices.find(std::string(kAimKeys[kind - 1]));
    if (it != texts->Notices.end()) {
      // A prompt with empty text is left out on purpose: the return skips the default, which is
      // for unknown kinds and missing texts.
      if (!it->second.Text.empty()) Console.Write(ToneOfWord(it->second.Tone), it->second.Text);
      return;
    }
  }
  Console.Write(Tone::Info, std::string(kDefaultAimPrompt));
}

std::optional<Typed> ParseInput(std::string_view line) {
  if (!line.starts_with('/')) {
    auto say = ParseChat(line);
    if (!say) return std::nullopt;
    return Typed(std::move(*say));
  }
  // White space and letter case as Unicode has them: "/passwd" followed by a no-break space, or
  // written with a long s, is kept back too.
  const std::string_view command = text::TrimSpace(line.substr(1));
  const auto words = text::SplitWords(command);
  // A lone slash has no first word and sends nothing.
  if (words.empty() || text::EqualFold(words.front(), "passwd")) return std::nullopt;
  return Typed(protocol::Command{.Text = WireText(command)});
}

// A leading "-" shouts and a leading backslash whispers: "\Ana hola" goes to "Ana" with the text
// "hola". Other lines are sent whole, in the mode a Say starts with.
std::optional<protocol::Say> ParseChat(std::string_view line) {
  protocol::Say say;
  if (line.starts_with('-')) {
    say.Mode = protocol::kShout;
    say.Text = line.substr(1);
  } else if (line.starts_with('\\')) {
    // The name is the first word: it ends at the first white space, which the text follows.
    const std::string_view rest = line.substr(1);
    size_t end = 0;
    size_t gap = 0;
    while (end < rest.size()) {
      const text::Decoded d = text::DecodeAt(rest, end);
      // Bytes that do not decode cannot end the name; they are stepped over and stay part of it.
      if (d.Valid && text::IsSpace(d.CodePoint)) {
        gap = d.Size;
        break;
      }
      end += d.Size;
    }
    say.Mode = protocol::kWhisper;
    say.To = rest.substr(0, end);
    if (say.To.empty()) return std::nullopt;
    // Just the one white space after the name is dropped. If there was none, the text is empty and
    // the check below refuses the line.
    say.Text = rest.substr(end + gap);
  } else {
    say.Text = line;
  }
  // Trimming serves this test only; spaces around a text that has other characters are sent along.
  if (text::TrimSpace(say.Text).empty()) return std::nullopt;
  say.To = WireText(say.To);
  say.Text = WireText(say.Text);
  return say;
}

}  // namespace tarvik::clientcore
