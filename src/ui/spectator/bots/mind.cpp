/*
 * Turns one bot's recorded mind into the Spanish strings and flags that the panel draws. MindState
 * builds the whole panel: it works out goal, reason and destination itself, then hands the choice
 * of ground to PickState, the character lines to Sheet, the wood account to WoodState and each
 * promise or debt to DealState. Nothing is kept between calls; grounds and playback time come in
 * as arguments, so what is shown depends on the input alone. Optional parts of a line are joined
 * with " · " and appended only when their value is there.
 */
#include "ui/spectator/bots/mind.h"

#include <fmt/format.h>

#include <algorithm>

#include "foundation/text/grouped.h"
#include "foundation/text/numbers.h"
#include "foundation/text/words.h"
#include "ui/spectator/bots/roster.h"
#include "ui/spectator/bots/texts.h"

namespace tarvik::bots {
namespace {

using Grounds = std::map<int64_t, botmind::Ground>;
using text::Grouped;

// Fallback wording, read by MindState only when a goal carries no text of its own. The search
// takes the first match, so a repeated key would never be reached.
constexpr std::pair<std::string_view, std::string_view> kGoalLabels[] = {
    {"hunt", "cazar"},
    {"party", "cazar en party"},
    {"shop", "de compras"},
    {"buy", "comprarle a alguien"},
    {"boat", "comprar una barca"},
    {"priest", "ir al sacerdote"},
    {"heal", "curarse"},
    {"recover", "recuperar sus cosas"},
    {"quest", "de misión"},
    {"sell", "vender"},
    {"work", "trabajar"},
    {"deliver", "llevar leña"},
    {"visit", "pasear"},
    {"arena", "en la arena"},
    {"idle", "nada en particular"},
};

// A kind missing from the table gives an empty view, so the goal stays blank instead of showing a
// raw key.
std::string_view goalLabel(std::string_view kind) {
  for (const auto& [k, label] : kGoalLabels)
    if (k == kind) return label;
  return "";
}

// Points into the caller's map, so the result is good only while that entry lives. Null means the
// place is unknown, and callers test for it.
const botmind::Ground* groundOf(const Grounds& grounds, int64_t place) {
  const auto it = grounds.find(place);
  return it == grounds.end() ? nullptr : &it->second;
}

// Both kinds get their ground named by GoalText, while the merging of reasons in MindState looks
// for "hunt" alone.
bool hunting(std::string_view kind) { return kind == "hunt" || kind == "party"; }

// How long ago a moment of game time was, a moment in the future counting as now.
std::string ago(recording::Span now, int64_t ms) {
  // The saturating subtraction matters for extreme stamps: a plain one could wrap to a negative
  // number, which the clamp below would then show as no time at all. At 90 s, a moment of 60000 ms
  // gives 30 s, shown as 0:30.
  const int64_t d = text::SatSub(now.count(), MsSpan(ms).count());
  return Clock(recording::Span(d < 0 ? 0 : d));
}

// Lets callers append " · part" without asking whether anything stands before it. The size is in
// bytes, as erase expects, so the two-byte dot goes whole.
std::string dropLeadingDot(std::string s) {
  constexpr std::string_view kDot = " · ";
  if (s.starts_with(kDot)) s.erase(0, kDot.size());
  return s;
}

// The seven rows at most of a pick: the first six, and the chosen one when it comes later.
std::vector<const botmind::Option*> shownOptions(const botmind::Pick& pick) {
  // These point into pick.Options, which must not be resized while the rows are being built.
  std::vector<const botmind::Option*> shown;
  for (size_t i = 0; i < pick.Options.size() && i < 6; ++i) shown.push_back(&pick.Options[i]);
  const bool among =
      std::ranges::any_of(shown, [&](const botmind::Option* o) { return o->Place == pick.Chosen; });
  // With the chosen place at index 8, indexes 0 to 5 are shown and index 8 becomes the seventh
  // row. If no option has the chosen place, the first six stand alone and none is marked.
  if (!among) {
    for (size_t i = 6; i < pick.Options.size(); ++i) {
      if (pick.Options[i].Place == pick.Chosen) {
        shown.push_back(&pick.Options[i]);
        break;
      }
    }
  }
  return shown;
}

std::string optionName(const Grounds& grounds, const botmind::Pick& pick, const botmind::Option& o) {
  if (o.Name.empty()) return "zona " + std::to_string(o.Place);
  // Compares addresses to skip the option itself, so o has to be an element of pick.Options and
  // not a copy. Options that are not shown count as twins too.
  const bool twin = std::ranges::any_of(
      pick.Options, [&](const botmind::Option& other) { return &other != &o && other.Name == o.Name; });
  // Coordinates tell apart grounds that share a name, as in "Bosque 5,6" and "Bosque 70,71". A
  // twin whose place is unknown falls through to the plain name.
  if (const botmind::Ground* g = groundOf(grounds, o.Place); twin && g)
    return fmt::format("{} {},{}", Shorten(o.Name, 15), g->X, g->Y);
  return Shorten(o.Name, 24);
}

}  // namespace

std::string GoalText(const Grounds& grounds, const botmind::Goal& goal) {
  std::string out = goal.Text;
  if (!hunting(goal.Kind) || goal.Place == 0) return out;
  const botmind::Ground* g = groundOf(grounds, goal.Place);
  if (!g || g->Name.empty()) return out;
  // Only the first mention is replaced, and only when it carries the goal's own map number;
  // otherwise the text goes out as it came.
  const std::string words = fmt::format("el mapa {}", goal.Map);
  if (const size_t at = out.find(words); at != std::string::npos) out.replace(at, words.size(), g->Name);
  return out;
}

// The first three lines are present even for an empty mind; spells and quests add theirs only when
// there is something to tell.
std::vector<std::string> Sheet(const botmind::Mind& m) {
  std::vector<std::string> lines;
  // Trimming removes the space left over when race or class is empty.
  std::string who(text::TrimSpace(m.Race + " " + m.Class));
  if (!m.Talent.empty()) who += " · juega " + m.Talent;
  if (!m.Trade.empty()) who += " · oficio: " + std::string(TradeName(m.Trade));
  lines.push_back(std::move(who));

  std::string fights = fmt::format("Kills {} · muertes {}", m.Kills, m.Deaths);
  if (m.People > 0) fights += fmt::format(" · mató {} personas", m.People);
  // Criminal wins: a bot with both flags shows "PK" and not "nació PK".
  if (m.Criminal) {
    fights += " · PK";
  } else if (m.Wicked) {
    fights += " · nació PK";
  }
  if (m.Dead) fights += " · muerto";
  lines.push_back(std::move(fights));

  std::string boat = std::string("Barca: ") + (m.Boat ? "sí" : "no");
  if (m.Built > 0 || m.Sold > 0) boat += fmt::format(" · hizo {}, vendió {}", m.Built, m.Sold);
  // Delivered wood appears here only for a bot without a wood account; with one, WoodState tells
  // about the wood.
  if (m.Wood > 0 && !m.Lumber) boat += " · madera entregada " + Grouped(m.Wood);
  lines.push_back(std::move(boat));

  if (!m.Spells.empty()) {
    std::string spells = "Hechizos: ";
    for (size_t i = 0; i < m.Spells.size(); ++i) spells += (i ? ", " : "") + m.Spells[i];
    lines.push_back(std::move(spells));
  }
  if (!m.Quest.empty() || m.Quests > 0) {
    std::string quests = m.Quest.empty() ? "" : "Misión: " + m.Quest;
    if (m.Quests > 0) quests += fmt::format(" · {} hechas", m.Quests);
    // The dot has to go before the prefix is added, since only the start of the string is checked:
    // " · 2 hechas" becomes "2 hechas", then "Misiones: 2 hechas".
    quests = dropLeadingDot(std::move(quests));
    if (m.Quest.empty()) quests = "Misiones: " + quests;
    lines.push_back(std::move(quests));
  }
  return lines;
}

exchange::WatchPick PickState(const Grounds& grounds, recording::Span now, const botmind::Pick& pick) {
  exchange::WatchPick out;
  out.Ago = "hace " + ago(now, pick.At);
  out.Why = std::string(botmind::WhyText(pick.Why));
  if (pick.Weighs == "coin") {
    out.Weighs = "pesa el oro: le faltan provisiones";
  } else if (pick.Weighs == "gold") {
    out.Weighs = "pesa también el oro: le faltan " + Grouped(pick.Short) + " para su equipo";
  }
  for (const botmind::Option* o : shownOptions(pick)) {
    exchange::WatchPickRow row{
        .Name = optionName(grounds, pick, *o),
        .ExpH = Grouped(o->ExpH),
        .Worth = Percent(o->Worth),
        .Risk = Percent(o->Risk),
        .Crowd = fmt::format("{}/{}", o->Hunters, Decimal(o->Berths)),
        .Good = o->Good,
        .Full = o->Full,
        .Chosen = o->Place == pick.Chosen,
    };
    // Both factors are shown or neither: a zero walk would make no sense as a divisor, so the
    // learned factor is left out with it.
    if (o->Walk > 0) {
      row.Learned = "×" + Decimal(o->Learned);
      row.Walk = "÷" + Decimal(o->Walk);
    }
    out.Rows.push_back(std::move(row));
  }
  return out;
}

std::string Ordinal(int64_t n) { return std::to_string(n) + "ª"; }

std::string ShareWords(int64_t percent) {
  if (percent == 50) return "la mitad es de los leñadores";
  if (percent == 100) return "el 100 % es de los leñadores";
  return std::to_string(percent) + " % es de los leñadores";
}

// Owes sets the direction of the sentence around the partner's name. When the bot owes, Pre holds
// the verb and Post the bare thing; otherwise Pre is empty and Post starts with the verb.
exchange::WatchDeal DealState(recording::Span now, const botmind::Deal& d) {
  exchange::WatchDeal out{.With = d.With, .Tone = "owed", .Tag = "le debe"};
  if (d.Owes) {
    out.Tone = "owes";
    out.Tag = "debe";
    out.Pre = "Le debe a";
  }
  std::string detail;
  if (d.Kind == "buy") {
    const std::string what = d.Item + " por " + Grouped(d.Gold);
    out.Pre = d.Owes ? "Le compra a" : "";
    out.Post = d.Owes ? what : "le compra " + what;
    detail = d.Owes ? "prometido de palabra, va a buscarla" : "prometido de palabra, viene a buscarla";
    // A purchase agreed by word replaces the debt tone and tag set above, whichever side is
    // buying.
    out.Tone = "promise";
    out.Tag = "trato";
  } else if (d.Kind == "gold") {
    const std::string what = Grouped(d.Gold) + " de oro";
    out.Post = d.Owes ? what : "le debe " + what;
    detail = "de la " + Ordinal(d.Boat) + " barca vendida";
  } else if (d.Kind == "wood") {
    const std::string what = Grouped(d.Wood) + " de leña prestada";
    out.Post = d.Owes ? what : "le debe " + what;
    detail = "se paga con la " + Ordinal(d.Boat) + " barca que venda (" + ShareWords(d.Share) + ")";
    if (d.Gold >= 1) detail += ": unos " + Grouped(d.Gold) + " de oro";
  } else {
    // A kind without wording of its own is shown by its raw key.
    out.Post = d.Owes ? d.Kind : "le debe " + d.Kind;
  }
  out.Detail = detail + " · desde hace " + ago(now, d.Since);
  return out;
}

Wood WoodState(const botmind::Mind& m) {
  Wood out;
  if (!m.Lumber) return out;
  const botmind::Lumber& l = *m.Lumber;
  std::string held = "Leña encima " + Grouped(l.Carried);
  if (l.Banked > 0) held += " · en el banco " + Grouped(l.Banked);
  if (l.Felled > 0) held += " · taló " + Grouped(l.Felled);
  out.Lines.push_back(std::move(held));
  std::string label;
  if (m.Trade == "chop") {
    std::string lent = "Le prestó " + Grouped(l.Lent) + " a su carpintero";
    if (l.Paid > 0) lent += " · cobró " + Grouped(l.Paid) + " de oro";
    out.Lines.push_back(std::move(lent));
    label = "Su carpintero";
  } else if (m.Trade == "carve") {
    std::string taken = "Le prestaron " + Grouped(l.Taken) + " sus leñadores";
    if (l.Paid > 0) taken += " · les pagó " + Grouped(l.Paid) + " de oro";
    out.Lines.push_back(std::move(taken));
    label = "Sus leñadores";
  }
  // The label is handed over only together with names, so no heading appears above an empty list.
  if (!l.Partners.empty()) {
    out.Partners = std::move(label);
    out.With = l.Partners;
  }
  return out;
}

exchange::WatchMind MindState(const Grounds& grounds, recording::Span now, const botmind::Mind& m) {
  exchange::WatchMind out{.Goal = m.Goal.Text, .Why = m.Goal.Why};
  constexpr std::string_view kIs = "es ";
  // The reason holds a trade key after "es ", so "es chop" becomes "es leñador". The new string is
  // complete before out.Why is overwritten, which keeps the view into it valid.
  if (m.Goal.Kind == "work" && out.Why.starts_with(kIs))
    out.Why = std::string(kIs) + std::string(TradeName(std::string_view(out.Why).substr(kIs.size())));
  if (out.Goal.empty()) out.Goal = std::string(goalLabel(m.Goal.Kind));
  if (m.Goal.Map != 0) out.Dest = fmt::format("mapa {} ({}, {})", m.Goal.Map, m.Goal.X, m.Goal.Y);
  // With no map, Dest is still empty here and the joined text starts with the dot, which is
  // dropped: "Cueva".
  if (const botmind::Ground* g = m.Goal.Place != 0 ? groundOf(grounds, m.Goal.Place) : nullptr)
    out.Dest = dropLeadingDot(out.Dest + " · " + g->Name);
  if (m.Pick) {
    out.Pick = PickState(grounds, now, *m.Pick);
    const std::string reason(botmind::WhyText(m.Pick->Why));
    // The pick explains the goal only if the hunt heads for the chosen place and the goal has no
    // different reason. The reason then moves up to the goal and is cleared below, so it is not
    // shown twice.
    if (m.Goal.Kind == "hunt" && m.Pick->Chosen == m.Goal.Place && (out.Why.empty() || out.Why == reason)) {
      out.Why = reason;
      out.Pick->Why.clear();
    }
  }
  out.Sheet = Sheet(m);
  Wood wood = WoodState(m);
  out.Wood = std::move(wood.Lines);
  out.Partners = std::move(wood.Partners);
  out.With = std::move(wood.With);
  for (const botmind::Deal& d : m.Deals) out.Deals.push_back(DealState(now, d));
  return out;
}

}  // namespace tarvik::bots
