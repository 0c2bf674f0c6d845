/*
 * Paints the home screen from a const Home, on a layout of 1024 by 600. Draw works from back to
 * front: scenery, rail and top bar, then the chosen tab, the notice and the dialogs. The pointer
 * serves hover looks here and changes nothing in Home; many rectangles come from Home and the
 * layout, which keeps the drawing in line with the clicks. Composed and wrapped texts are memoised
 * under keys made of the values they depend on, and references to them hold until the next Draw
 * trims the memos.
 */
#include "ui/home/view.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <numbers>

#include <fmt/core.h>

#include "foundation/text/unicode.h"
#include "foundation/text/utf8.h"
#include "game/render/pens.h"
#include "ui/home/layout.h"

namespace tarvik::home {
namespace {

using gfx::Align;
using launcherkit::Fade;
using launcherkit::kBright;
using launcherkit::kDim;
using launcherkit::kFaint;
using launcherkit::kGold;
using launcherkit::kGreen;
using launcherkit::kRed;
using launcherkit::Style;
using launcherkit::Type;

gfx::Point lo(const gfx::Rect& r) { return {r.X0, r.Y0}; }
gfx::Point hi(const gfx::Rect& r) { return {r.X1, r.Y1}; }

// The version in a stack id: after "@" in its first part.
std::string versionOf(std::string_view base) {
  base = base.substr(0, base.find('+'));
  const size_t at = base.find('@');
  return at == std::string_view::npos ? std::string() : std::string(base.substr(at + 1));
}

std::string upper(std::string_view s) { return text::ToUpper(s); }

}  // namespace

// The pill is centred on 554, halfway between the rail's edge at 84 and the screen's right side at
// 1024, and widens with its text, leaving 20 on either side.
void Toast(launcherkit::Kit& kit, const render::Canvas& dst, std::string_view text, double y,
           gfx::Color color) {
  const double w = kit.Measure(text, Type::Text, 13, 500) + 40;
  const gfx::Point min{int(554 - w / 2), int(y)}, max{int(554 + w / 2), int(y) + 32};
  kit.FillRound(dst, min, max, {10, 8, 18, 220}, 16);
  kit.StrokeRound(dst, min, max, Fade(color, 0.5), 16, 1);
  kit.Letter(dst, text, 554, y + 8, Type::Text, color, Align::Center, 13, 500);
}

void ProgressBar(launcherkit::Kit& kit, const render::Canvas& dst, gfx::Point min, gfx::Point max,
                 uint64_t frame, const tasks::Progress& progress) {
  const int w = max.X - min.X;
  kit.FillRound(dst, min, max, {26, 26, 26, 26}, 5);
  // With no known total there is no share to fill, so a block a quarter of the bar wide sweeps
  // across, and no figures are written. The return also keeps a zero total away from the divisions
  // below.
  if (progress.Total <= 0) {
    // The path is the bar plus the block, which lets the block slide in at the left and out at the
    // right. A bar of 400 has a path of 500, so one sweep takes 100 frames. The floor of 1
    // protects the modulo.
    const int span = std::max(1, w + w / 4);
    const int right = min.X + int((frame * 5) % uint64_t(span));
    // Both ends are clamped to the bar. At frame 50 of a 400 wide bar the block runs from 150 to
    // 250; at frame 10, from 0 to 50.
    const int x1 = std::clamp(right, min.X, max.X), x0 = std::clamp(right - w / 4, min.X, max.X);
    // A sliver of 6 or less is skipped, being narrower than the two rounded corners of 5.
    if (x1 - x0 > 6) kit.FillRound(dst, {x0, min.Y}, {x1, max.Y}, kGold, 5);
    return;
  }
  // Done is capped at Total so the fill stays inside the bar, and the product comes before the
  // division to keep the fraction: 30 of 120 on a bar of 400 fills 100.
  const int filled = int(std::min(progress.Done, progress.Total) * w / progress.Total);
  if (filled > 6) {
    kit.Glow(dst, kGold, min.X + filled, min.Y + 5, 22, 0.8);
    kit.FillRound(dst, min, {min.X + filled, max.Y}, kGold, 5);
  }
  // Count tells plain items from bytes. Bytes are shown in millions without decimals, so 12400000
  // reads as 12.
  const std::string figures = progress.Count ? fmt::format("{} de {}", progress.Done, progress.Total)
                                             : fmt::format("{:.0f} / {:.0f} MB", double(progress.Done) / 1e6,
                                                           double(progress.Total) / 1e6);
  kit.Letter(dst, figures, min.X, max.Y + 10, Type::Text, kDim, Align::Start, 12, 500);
  kit.Letter(dst, fmt::format("{}%", progress.Done * 100 / progress.Total), max.X, max.Y + 10, Type::Text,
             kDim, Align::End, 12, 500);
}

// The picture is kept under the realm's name and the size, so servers of one realm share it. A
// change to what is painted has to remain a function of those two, or a kept picture would be
// wrong for some caller.
gfx::Image Cover(launcherkit::Kit& kit, const render::Canvas& dst, int w, int h,
                 const launcherkit::Realm& realm) {
  const std::string size = fmt::format("{}x{}", w, h);
  return kit.Keep(dst, {"cover:", realm.Name, size}, w, h, {0, 0}, [&](const render::Canvas& pane) {
    // The picture is painted at the screen's own resolution: the lens scale sizes the image, and c
    // draws into it in layout units.
    const double s = pane.LensOf() ? pane.LensOf()->Scale : 1;
    // The 14 extra rows hang below the pane. Cut works on the corners of the taller picture, so
    // its lower corners fall out of sight and the cover meets the card's body with a straight
    // edge.
    const int tall = h + 14;
    gfx::Image full = gfx::Image::New(int(std::ceil(w * s)), int(std::ceil(tall * s)));
    const render::Canvas c = render::Canvas::Screen(full, s);
    // Diagonals from the top edge to the left edge make the gradient. They are 2 apart but 2.5
    // wide, so neighbours overlap without gaps, and the bound w + h + 14 takes them to the far
    // corner of the taller picture.
    for (int i = 2; i < w + h + 14; i += 2) {  // the first line has no length
      render::StrokeLine(c, float(i), 0, 0, float(i), 2.5f,
                         launcherkit::Mix(realm.First, realm.Second, double(i) / (w + h)), false);
    }
    render::FillCircle(c, float(0.78 * w), float(0.34 * h), float(0.16 * h), Fade({255, 240, 210, 255}, 0.7));
    const gfx::Color black{0, 0, 0, 255};
    // Points are fractions of w and h, while the outline starts and ends at the bottom of the
    // taller picture, so the hill is filled down past the visible edge.
    const auto ridge = [&](std::initializer_list<std::pair<double, double>> points, gfx::Color colour) {
      gfx::Path p;
      p.MoveTo(0, float(tall));
      for (auto [x, y] : points) p.LineTo(float(x * w), float(y * h));
      p.LineTo(float(w), float(tall));
      p.Close();
      render::FillPath(c, p, colour);
    };
    // The far ridge goes first, lighter and slightly see-through; the near one is darker and
    // covers its foot.
    ridge({{0, 0.75}, {0.22, 0.52}, {0.4, 0.68}, {0.62, 0.42}, {0.8, 0.6}, {1, 0.5}},
          Fade(launcherkit::Mix(realm.First, black, 0.5), 0.85));
    ridge({{0, 0.88}, {0.3, 0.72}, {0.55, 0.86}, {0.78, 0.7}, {1, 0.82}},
          launcherkit::Mix(realm.First, black, 0.75));
    const gfx::Color tower = launcherkit::Mix(realm.First, black, 0.8);
    render::FillRect(c, float(0.68 * w), float(0.36 * h), float(0.045 * w), float(0.4 * h), tower, true);
    // The roof's tip at 0.7025 is the middle of the tower, which spans 0.68 to 0.725, and the
    // eaves stand out by 0.01 on both sides.
    gfx::Path roof;
    roof.MoveTo(float(0.67 * w), float(0.36 * h));
    roof.LineTo(float(0.7025 * w), float(0.18 * h));
    roof.LineTo(float(0.735 * w), float(0.36 * h));
    roof.Close();
    render::FillPath(c, roof, tower);
    launcherkit::Cut(full, 12, s);
    // The image already has the device's size, so it goes onto a canvas made from the bare target;
    // drawn through the lens it would be scaled twice.
    render::DrawImage(render::Canvas(pane.Target()), full, {});
  });
}

// Builds a gear of eight teeth as one path and a round hole as a second one. Angles are fractions
// of a turn and distances fractions of r, so it scales with r alone.
void Cog(const render::Canvas& dst, gfx::Color color, double cx, double cy, double r) {
  gfx::Path p;
  bool first = true;
  // Takes a distance and an angle around the centre. The first point has to open the path, the
  // others extend it.
  const auto at = [&](double d, double a) {
    const float x = float(cx + d * std::cos(a)), y = float(cy + d * std::sin(a));
    if (first) {
      p.MoveTo(x, y);
      first = false;
    } else {
      p.LineTo(x, y);
    }
  };
  // Teeth stand 45 degrees apart. Two points at 0.72 r form the foot, two at r the narrower tip,
  // and the fifth lies in the gap, halfway to the next tooth, to keep the rim round.
  for (int i = 0; i < 8; ++i) {
    const double t = i * std::numbers::pi / 4;
    at(0.72 * r, t - 0.07 * std::numbers::pi);
    at(r, t - 0.0425 * std::numbers::pi);
    at(r, t + 0.0425 * std::numbers::pi);
    at(0.72 * r, t + 0.07 * std::numbers::pi);
    at(0.72 * r, t + std::numbers::pi / 8);
  }
  p.Close();
  // Moving to the arc's starting point, at angle 0, opens a separate outline, so no line joins the
  // rim to the hole.
  p.MoveTo(float(cx + 0.34 * r), float(cy));
  p.Arc(float(cx), float(cy), float(0.34 * r), 0, float(2 * std::numbers::pi));
  p.Close();
  // With the even-odd rule the inner circle is a hole whichever way either outline turns.
  render::FillPath(dst, p, color, {.Rule = gfx::FillRule::EvenOdd});
}

// Returns the wrapped text by reference, from the memo or the scratch list. Both are cleared only
// by Draw, so a caller may use the reference during the frame but must not keep it.
const std::vector<std::string>& View::wrapped(std::string_view text, double size, float weight,
                                              double width) {
  // The text comes last because it may itself contain "|"; the numbers before it cannot, so two
  // different requests do not share a key.
  const Key key("{}|{}|{}|{}", size, weight, width, text);
  // A key that was cut short could stand for several texts, so such a result bypasses the map and
  // is wrapped again on each call.
  if (!key.Whole()) return wrapScratch_.emplace_back(kit_.Wrap(text, Type::Text, size, weight, width));
  if (auto found = wraps_.find(std::string_view(key)); found != wraps_.end()) return found->second;
  return wraps_.emplace(std::string(std::string_view(key)), kit_.Wrap(text, Type::Text, size, weight, width))
      .first->second;
}

// Draws at most `most` lines; the rest of the text is dropped without a mark.
void View::lines(const render::Canvas& dst, std::string_view text, double x, double y, double width,
                 double size, float weight, gfx::Color color, double step, size_t most) {
  const std::vector<std::string>& shown = wrapped(text, size, weight, width);
  for (size_t i = 0; i < shown.size() && i < most; ++i)
    kit_.Letter(dst, shown[i], x, y + step * double(i), Type::Text, color, Align::Start, size, weight);
}

void View::Draw(const render::Canvas& dst, const Home& home, const widgets::Pointer& pointer,
                uint64_t frame) {
  // The memos are trimmed only here, so that what they hand out holds for the whole frame.
  if (memo_.size() > 2048) memo_.clear();
  // Clearing the whole map when it passes 512 entries bounds its size; the texts in use are simply
  // wrapped again.
  if (wraps_.size() > 512) wraps_.clear();
  // The scratch lists are emptied each frame, since their entries have no key to be found by
  // again.
  scratch_.clear();
  wrapScratch_.clear();
  backdrop_.Scenery(dst, frame);
  rail(dst, home, pointer);
  nav(dst, home, pointer);
  switch (home.tab) {
    case kPlay:
      play(dst, home, pointer, frame);
      break;
    case kExplore:
      explore(dst, home, pointer, frame);
      break;
    case kCharacters:
      characters(dst, home, pointer, frame);
      break;
    // A tab other than the three named ones falls to the own games.
    default:
      ownGames(dst, home, pointer, frame);
      break;
  }
  // The age is an unsigned difference. Should Said lie ahead of frame, it wraps to a huge number
  // and the notice stays hidden.
  if (!home.notice.Message.empty() && frame - home.notice.Said < uint64_t(kNoticeFrames))
    Toast(kit_, dst, home.notice.Message, 64, home.notice.Failed ? kRed : kGold);
  // Dialogs follow the tab and the notice so that they cover both, and the busy panel comes last,
  // over the own-games dialogs.
  dialog(dst, home, pointer, frame);
  if (home.own.upload) uploadDialog(dst, *home.own.upload, pointer, frame);
  if (home.own.repo) repoDialog(dst, *home.own.repo, pointer, frame);
  if (home.own.Busy()) busy(dst, home.own, pointer, frame);
}

void View::rail(const render::Canvas& dst, const Home& home, const widgets::Pointer& pointer) {
  render::FillRect(dst, 0, 0, 84, 600, {6, 6, 12, 190});
  // Kept pictures are painted in white and take their colour when placed. The pane starts at 82
  // and its line runs at 2, which puts it on the rail's edge at 84.
  kit_.Still(dst, {"rail edge"}, 4, 600, 82, 0, {60, 50, 26, 90}, [](const render::Canvas& pane) {
    render::StrokeLine(pane, 2, 0, 2, 600, 1, {255, 255, 255, 255});
  });
  kit_.Letter(dst, "VE", 42, 16, Type::Display, kGold, Align::Center, 19, 900);
  kit_.Tracked(dst, "XAL", 42, 40, Type::Display, kGold, Align::Center, 9, 700, 3);
  // Fills the member list, which also tells the plus button below how many icons stand above it.
  home.Rail(rail_);
  for (int i = 0; i < std::min<int>(kRailShown, int(rail_.size())); ++i) {
    const Server& s = *rail_[size_t(i)];
    const gfx::Rect r = RailRect(i);
    if (s.ID == home.selected) {
      kit_.StrokeRound(dst, {r.X0 - 4, r.Y0 - 4}, {r.X1 + 4, r.Y1 + 4}, kGold, 18, 2);
      // The mark beside the chosen icon is 28 tall. For the first slot it spans 86 to 114, centred
      // on 100 like the button slots that AddRectFor lays out.
      kit_.FillRound(dst, {0, 86 + 64 * i}, {4, 114 + 64 * i}, kGold, 2);
    } else if (widgets::CursorIn(pointer, r)) {
      kit_.StrokeRound(dst, {r.X0 - 4, r.Y0 - 4}, {r.X1 + 4, r.Y1 + 4}, Fade(kGold, 0.4), 18, 1);
    }
    kit_.Emblem(dst, lo(r), hi(r), s.Base, !s.Online);
    if (s.Online) {
      // The dark disc is 2 wider all round than the green one, leaving a ring that sets the dot
      // off from the emblem.
      kit_.Disc(dst, 65, 123 + 64 * i, 7, {10, 10, 16, 255});
      kit_.Disc(dst, 65, 123 + 64 * i, 5, kGreen);
    }
  }
  const gfx::Rect add = Home::AddRectFor(rail_.size());
  kit_.StrokeRound(dst, lo(add), hi(add), {19, 19, 21, 70}, 15, 1.5);
  if (widgets::CursorIn(pointer, add)) kit_.StrokeRound(dst, lo(add), hi(add), Fade(kGold, 0.6), 15, 1.5);
  kit_.Letter(dst, "+", (add.X0 + add.X1) / 2.0, add.Y0 + 10, Type::Text, kDim, Align::Center, 26, 300);
}

void View::nav(const render::Canvas& dst, const Home& home, const widgets::Pointer& pointer) {
  for (int t = 0; t < int(kTabTitles.size()); ++t) {
    const gfx::Rect r = home.TabRect(t);
    const bool lit = t == home.tab || widgets::CursorIn(pointer, r);
    // The spacing of 2 given here is what TabRect counts per byte of the title; change both
    // together, or the underline and the click area drift from the letters.
    kit_.Tracked(dst, kTabTitles[size_t(t)], r.X0, 24, Type::Text, lit ? kBright : kDim, Align::Start, 13,
                 600, 2);
    if (t == home.tab) kit_.FillRound(dst, {r.X0, 44}, {r.X1, 46}, kGold, 1);
  }
  gear(dst, home, pointer);
  const gfx::Rect a = home.AccountRect();
  const std::string& account = home.Prefs().Account;
  kit_.Letter(dst, account, a.X1 - 44, a.Y0 + 11, Type::Text, kBright, Align::End, 13, 500);
  const double cx = a.X1 - 18, cy = a.Y0 + 19;
  kit_.Disc(dst, cx, cy, 17, {123, 77, 240, 255});
  kit_.Disc(dst, cx + 5, cy + 5, 12, {163, 45, 96, 200});
  // An empty account shows "?". Otherwise the first character is taken by its decoded length,
  // since cutting one byte would split a letter such as "ñ", which takes two. The floor of 1
  // guards against a decoded size of 0.
  std::string first = "?";
  if (!account.empty())
    first = upper(account.substr(0, std::max<size_t>(1, text::DecodeAt(account, 0).Size)));
  kit_.Letter(dst, first, cx, cy - 9, Type::Text, kBright, Align::Center, 14, 700);
}

void View::gear(const render::Canvas& dst, const Home& home, const widgets::Pointer& pointer) {
  const gfx::Rect g = home.GearRect();
  const double cx = (g.X0 + g.X1) / 2.0, cy = (g.Y0 + g.Y1) / 2.0;
  // The gear stays lit while its dialog is open, not just under the cursor.
  const bool active = home.dialog == Dialog::Settings || widgets::CursorIn(pointer, g);
  if (active) kit_.Disc(dst, cx, cy, 18, {18, 18, 18, 18});
  // Gold and dim share one white picture. A radius of 12 around 13 leaves a margin of 1 in the
  // pane of 26.
  kit_.Still(dst, {"cog"}, 26, 26, cx - 13, cy - 13, active ? kGold : kDim,
             [](const render::Canvas& pane) { Cog(pane, {255, 255, 255, 255}, 13, 13, 12); });
}

void View::play(const render::Canvas& dst, const Home& home, const widgets::Pointer& pointer,
                uint64_t frame) {
  const Server* server = home.Selected();
  // Without a server the rest of the tab has nothing to show, so it returns early; the wording
  // separates a list still on its way from an empty directory.
  if (!server) {
    if (home.ListingServers()) {
      kit_.Letter(dst, "Buscando servidores...", 124, 150, Type::Display, kBright, Align::Start, 30, 700);
    } else {
      kit_.Letter(dst, "El directorio no tiene servidores", 124, 150, Type::Display, kBright, Align::Start,
                  30, 700);
      kit_.Letter(dst, "Probá de nuevo en un rato.", 124, 196, Type::Text, kDim, Align::Start, 15, 400);
    }
    return;
  }
  const launcherkit::Realm realm = launcherkit::RealmOf(server->Base);
  if (server->Online) {
    // The key holds the player count and the realm name, the two values in the text, so it is
    // composed again only when one of them changes or the memo was trimmed.
    kit_.Tag(dst,
             memo(Key("on|{}|{}", server->Players, realm.Name),
                  [&] { return fmt::format("● {} EN LÍNEA · {}", server->Players, upper(realm.Name)); }),
             124, 112, kGold);
  } else {
    kit_.Tag(dst, memo(Key("off|{}", realm.Name), [&] { return "APAGADO · " + upper(realm.Name); }), 124, 112,
             kDim);
  }
  const std::string& name = memo(Key("upper|{}", server->Name), [&] { return upper(server->Name); });
  // The title starts at 54 and shrinks by 2 until it measures at most 560. It stops at 30, where a
  // longer name is drawn wider than that.
  double size = 54;
  while (size > 30 && kit_.Measure(name, Type::Display, size, 900) > 560) size -= 2;
  kit_.Tracked(dst, name, 122, 146, Type::Display, kBright, Align::Start, size, 900, 1);
  lines(dst, realm.Description, 124, 216, 480, 15, 400, kDim, 22, 2);
  // Figures and labels are paired by position, so both arrays must keep the same order.
  const std::string figures[3] = {std::to_string(server->Players), versionOf(server->Base),
                                  std::to_string(home.CharactersOn(server->ID))};
  const std::string_view labels[3] = {"EN LÍNEA", "VERSIÓN", "TUS PERSONAJES"};
  for (int i = 0; i < 3; ++i) {
    const double x = 124 + 112 * i;
    kit_.Letter(dst, figures[i], x, 272, Type::Text, kBright, Align::Start, 22, 700);
    kit_.Tracked(dst, labels[i], x, 302, Type::Text, kDim, Align::Start, 11, 500, 1.5);
  }
  before(dst, home, *server, pointer);
  row(dst, home, *server, pointer);
  playButton(dst, home, *server, pointer, frame);
}

// Shows one state of the visit. The order of the tests decides: an offline server hides whatever
// an earlier visit left, a failure comes before a result, and what remains, including no visit at
// all, reads as still loading.
void View::before(const render::Canvas& dst, const Home& home, const Server& server,
                  const widgets::Pointer& pointer) {
  kit_.Glass(dst, lo(kBeforePanel), hi(kBeforePanel), 14);
  kit_.Tracked(dst, "ANTES DE ENTRAR", 760, 128, Type::Text, kGold, Align::Start, 11, 600, 2);
  const Visiting* visiting = home.VisitOf(server.ID);
  if (!server.Online) {
    lines(dst, "El servidor no responde al directorio. Probá más tarde.", 760, 158, 216, 13, 400, kDim, 19);
  } else if (visiting && visiting->Failed) {
    // CardProblem may be absent from the shell, in which case the error's own text is shown.
    const std::string problem =
        home.Shell().CardProblem ? home.Shell().CardProblem(*visiting->Failed) : visiting->Failed->Text();
    lines(dst, problem, 760, 158, 216, 13, 400, kRed, 19, 4);
    kit_.Knob(dst, lo(kRetryButton), hi(kRetryButton), "Reintentar", Style::Link, true, pointer);
  } else if (visiting && visiting->Done) {
    const Visit& v = *visiting->Done;
    // Missing is 0 for an installed game, which gets the other sentence; the byte count alone is
    // therefore enough of a key.
    const std::string& size = memo(Key("size|{}", v.Missing), [&] {
      return v.Missing > 0 ? "Baja " + DownloadSize(v.Missing) + ", una sola vez."
                           : std::string("Ya tenés su versión del juego.");
    });
    kit_.Letter(dst, size, 760, 158, Type::Text, kBright, Align::Start, 13, 500);
    if (!v.Licenses.empty()) {
      const std::string& licenses =
          memo(Key("licenses|{}", v.Licenses), [&] { return "Licencias: " + v.Licenses; });
      const std::vector<std::string>& licence = wrapped(licenses, 10, 400, 216);
      const size_t n = std::min<size_t>(licence.size(), 5);
      for (size_t i = 0; i < n; ++i) {
        // The block is anchored at its foot and grows upwards: the last line is at 398 whatever n
        // is, so three lines start at 372 and the full five at 346.
        kit_.Letter(dst, licence[i], 760, 421 - double(n - i) * 13 - 10, Type::Text, kFaint, Align::Start, 10,
                    400);
      }
    }
  } else {
    kit_.Letter(dst, "Leyendo el servidor...", 760, 158, Type::Text, kDim, Align::Start, 13, 400);
  }
}

// Paints the dashed outline in white and lets the kit tint it, so the chosen, hovered and plain
// looks differ only in the colour passed.
void View::dashes(const render::Canvas& dst, const gfx::Rect& r, gfx::Color color) {
  const int w = r.X1 - r.X0, h = r.Y1 - r.Y0;
  kit_.Still(dst, {"dashes"}, w, h, r.X0, r.Y0, color, [w, h](const render::Canvas& pane) {
    const gfx::Color white{255, 255, 255, 255};
    // Dashes of 6 repeat every 11. They begin 10 from the corner and the last is cut 10 before the
    // other, leaving the corners open. The half pixel offsets centre a line of width 1 on a pixel
    // row.
    for (int x = 10; x < w - 10; x += 11) {
      const float x1 = float(std::min(x + 6, w - 10));
      render::StrokeLine(pane, float(x), 0.5f, x1, 0.5f, 1, white);
      render::StrokeLine(pane, float(x), h - 0.5f, x1, h - 0.5f, 1, white);
    }
    for (int y = 10; y < h - 10; y += 11) {
      const float y1 = float(std::min(y + 6, h - 10));
      render::StrokeLine(pane, 0.5f, float(y), 0.5f, y1, 1, white);
      render::StrokeLine(pane, w - 0.5f, float(y), w - 0.5f, y1, 1, white);
    }
  });
}

// Shows a window of four cards over the characters plus one extra slot: index n, just past the
// last character, is the card that creates a new one.
void View::row(const render::Canvas& dst, const Home& home, const Server& server,
               const widgets::Pointer& pointer) {
  home.SelectedCharacters(mine_);
  const std::vector<const Character*>& mine = mine_;
  const int n = int(mine.size());
  // The wording depends on whether there are characters, not on how many, so the key holds n == 0
  // instead of n.
  const std::string& heading = memo(Key("heading|{}|{}", n == 0, server.Name), [&] {
    return kit_.Fit((n == 0 ? "TODAVÍA NO TENÉS PERSONAJES EN " : "TUS PERSONAJES EN ") + upper(server.Name),
                    Type::Text, 12, 600, 600);
  });
  kit_.Tracked(dst, heading, 124, 420, Type::Text, kDim, Align::Start, 12, 600, 1.5);
  // The bound is inclusive to reach the extra slot: two characters without scroll give cards 0 and
  // 1, and the create card at 2.
  for (int i = 0; i < 4 && home.scroll + i <= n; ++i) {
    const int a = home.scroll + i;
    const gfx::Rect r = CardRect(i);
    const bool hover = widgets::CursorIn(pointer, r);
    // This test must come before mine is indexed, as a == n is one past its end.
    if (a == n) {
      kit_.FillRound(dst, lo(r), hi(r), {8, 8, 14, 120}, 12);
      dashes(dst, r, a == home.chosen ? kGold : hover ? Fade(kGold, 0.5) : gfx::Color{32, 31, 34, 90});
      kit_.Letter(dst, "+ Crear personaje", (r.X0 + r.X1) / 2.0, (r.Y0 + r.Y1) / 2.0 - 8, Type::Text, kDim,
                  Align::Center, 13, 500);
      continue;
    }
    const Character& c = *mine[size_t(a)];
    kit_.Glass(dst, lo(r), hi(r), 12);
    if (a == home.chosen) {
      kit_.Glow(dst, kGold, (r.X0 + r.X1) / 2.0, 548, 105, 0.35);
      kit_.StrokeRound(dst, lo(r), hi(r), kGold, 12, 1.5);
    } else if (hover) {
      kit_.StrokeRound(dst, lo(r), hi(r), Fade(kGold, 0.4), 12, 1);
    }
    // Level 0 is left out instead of being written as a number.
    if (c.Level > 0)
      kit_.Letter(dst, std::to_string(c.Level), r.X1 - 12, 508, Type::Text, {60, 58, 66, 90}, Align::End, 30,
                  800);
    kit_.Letter(
        dst,
        memo(Key("card|{}", c.Name), [&] { return kit_.Fit(upper(c.Name), Type::Display, 16, 700, 126); }),
        r.X0 + 13, 461, Type::Display, kBright, Align::Start, 16, 700);
    kit_.Letter(dst, c.Class, r.X0 + 13, 484, Type::Text, kDim, Align::Start, 12, 400);
  }
  if (home.scroll > 0) kit_.Letter(dst, "‹", 108, 478, Type::Text, kDim, Align::Center, 28, 300);
  // The create card counts as a place too. With four characters and no scroll it is the fifth, so
  // the arrow shows; with three it is already in view.
  if (n >= home.scroll + 4) kit_.Letter(dst, "›", 772, 478, Type::Text, kDim, Align::Center, 28, 300);
}

void View::playButton(const render::Canvas& dst, const Home& home, const Server& server,
                      const widgets::Pointer& pointer, uint64_t frame) {
  // Filled again here, so the button does not depend on row having run before it.
  home.SelectedCharacters(mine_);
  const std::vector<const Character*>& mine = mine_;
  const int n = int(mine.size());
  // Being offline wins over the choice; after that, the slot past the last character means
  // creating one.
  const std::string_view label = !server.Online ? "APAGADO" : home.chosen == n ? "CREAR" : "JUGAR";
  kit_.Knob(dst, lo(kPlayButton), hi(kPlayButton), label, Style::Primary, server.Online, pointer);
  // Null stands for the create slot and for a choice outside the list, so the lines below need no
  // further range check.
  const Character* c = home.chosen >= 0 && home.chosen < n ? mine[size_t(home.chosen)] : nullptr;
  // The key starts with whether a character exists; without that, none at all and a nameless one
  // of level 0 would share an entry.
  const std::string& who = memo(Key("who|{}|{}|{}", c != nullptr, c ? c->Level : 0, c ? c->Name : ""), [&] {
    const std::string text = !c             ? std::string("Personaje nuevo")
                             : c->Level > 0 ? fmt::format("{} · nivel {}", c->Name, c->Level)
                                            : c->Name;
    return kit_.Fit(text, Type::Text, 12, 500, 150);
  });
  kit_.Letter(dst, who, 764, 558, Type::Text, kDim, Align::Start, 12, 500);
  // An offline server gets no connection state, since the label already says it is off.
  if (!server.Online) return;
  const Visiting* visiting = home.VisitOf(server.ID);
  std::string state;
  if (home.Waiting() || (visiting && visiting->InFlight())) {
    // The dots step every 20 frames and go from none to three: frame 50 shows two, frame 80 none
    // again.
    state = "Conectando" + std::string(size_t((frame / 20) % 4), '.');
  } else if (visiting && visiting->Failed) {
    state = "Sin respuesta";
  } else if (visiting && visiting->Done) {
    state = visiting->Done->Missing > 0 ? DownloadSize(visiting->Done->Missing) : "Listo ✓";
  }
  kit_.Letter(dst, state, 992, 558, Type::Text, kDim, Align::End, 12, 500);
}

void View::badge(const render::Canvas& dst, std::string_view text, double x, double y, bool dot) {
  // The padding is 8 on either side; with a dot the text starts at 20 instead, making 28 in all.
  // serverCard repeats these sums to align badges to the right.
  const double w = kit_.Measure(text, Type::Text, 11, 600) + (dot ? 28 : 16);
  kit_.FillRound(dst, {int(x), int(y)}, {int(x + w), int(y) + 22}, {0, 0, 0, 150}, 6);
  if (dot) kit_.Disc(dst, x + 11, y + 11, 3.5, kGreen);
  kit_.Letter(dst, text, x + (dot ? 20 : 8), y + 4, Type::Text, kBright, Align::Start, 11, 600);
}

void View::serverCard(const render::Canvas& dst, const Home& home, const gfx::Rect& r, const Server& server,
                      const widgets::Pointer& pointer) {
  const launcherkit::Realm realm = launcherkit::RealmOf(server.Base);
  kit_.Glass(dst, lo(r), hi(r), 12);
  // 279 is the width GridRect gives a column, so the cover spans the card exactly.
  const gfx::Image cover = Cover(kit_, dst, 279, 96, realm);
  if (server.Online) {
    kit_.Blit(dst, cover, r.X0, r.Y0);
  } else {
    kit_.Blit(dst, cover, r.X0, r.Y0, -0.5, -0.5, -0.5, 0);
  }
  badge(dst, realm.Name, r.X0 + 10, r.Y0 + 66, false);
  if (server.Online) {
    const std::string players = std::to_string(server.Players);
    // The 38 is the badge's own padding of 28 plus a margin of 10 to the card's edge; the badge
    // without a dot below uses 16 + 10 = 26.
    badge(dst, players, r.X1 - 38 - kit_.Measure(players, Type::Text, 11, 600), r.Y0 + 8, true);
  } else {
    badge(dst, "apagado", r.X1 - 26 - kit_.Measure("apagado", Type::Text, 11, 600), r.Y0 + 8, false);
  }
  if (server.ID == home.selected) {
    kit_.StrokeRound(dst, lo(r), hi(r), kGold, 12, 1.5);
  } else if (widgets::CursorIn(pointer, r)) {
    kit_.StrokeRound(dst, lo(r), hi(r), Fade(kGold, 0.45), 12, 1);
  }
  const double width = r.X1 - r.X0 - 24;
  kit_.Letter(dst, kit_.Fit(server.Name, Type::Text, 15, 700, width), r.X0 + 12, r.Y0 + 106, Type::Text,
              server.Online ? kBright : kDim, Align::Start, 15, 700);
  kit_.Letter(dst, kit_.Fit(realm.Description, Type::Text, 12, 400, width), r.X0 + 12, r.Y0 + 129, Type::Text,
              kDim, Align::Start, 12, 400);
  const int count = home.CharactersOn(server.ID);
  const std::string mine = count == 0   ? std::string("Sin personajes tuyos")
                           : count == 1 ? std::string("1 personaje tuyo")
                                        : fmt::format("{} personajes tuyos", count);
  // The rectangle returned tells where the chip ends, so the next one can follow a text of varying
  // width.
  const gfx::Rect chip = kit_.Chip(dst, mine, r.X0 + 12, r.Y1 - 40, false, false, pointer);
  const Visiting* visiting = home.VisitOf(server.ID);
  // The script count comes from a visit, so a server that has not been visited shows no chip,
  // whatever it runs.
  if (visiting && visiting->Done && visiting->Done->Scripts > 0)
    kit_.Chip(dst, "con scripts", chip.X1 + 6, r.Y1 - 40, false, true, pointer);
}

void View::explore(const render::Canvas& dst, const Home& home, const widgets::Pointer& pointer,
                   uint64_t frame) {
  const std::vector<const Server*> found = home.Found();
  kit_.Letter(dst, "Explorar servidores", 124, 78, Type::Text, kBright, Align::Start, 22, 700);
  // The title is measured with the same face, size and weight it was drawn with, and 136 is its
  // start at 124 plus a gap of 12.
  kit_.Letter(dst, std::to_string(found.size()),
              136 + kit_.Measure("Explorar servidores", Type::Text, 22, 700), 85, Type::Text, kDim,
              Align::Start, 15, 500);
  kit_.Inset(dst, home.explore.Search, "Buscar servidor…", true, frame);
  const std::vector<gfx::Rect> chips = home.ChipRects();
  for (size_t i = 0; i < chips.size(); ++i)
    kit_.Chip(dst, Chips()[i].Label, chips[i].X0, chips[i].Y0, int(i) == home.explore.Filter, false, pointer);
  if (found.empty()) {
    kit_.Letter(dst, "Ningún servidor coincide.", 124, 188, Type::Text, kDim, Align::Start, 15, 400);
    // The hint needs more than blanks in the field. Return then starts the lookup in
    // updateExplore, which likewise asks for an empty result.
    if (home.explore.Search.Value.find_first_not_of(" \t") != std::string::npos)
      kit_.Letter(dst, "¿Es el código de un servidor privado? Apretá Enter para buscarlo.", 124, 214,
                  Type::Text, kDim, Align::Start, 13, 400);
    return;
  }
  // Cards are drawn through a clip, so those partly scrolled or cut off do not paint over the rail
  // or the heading.
  const render::Canvas clip = dst.Clip({85, 164, 1024, 600});
  for (size_t i = 0; i < found.size(); ++i) {
    // The top of 168 and height of 196 must equal those in updateExplore, or clicks would miss the
    // cards drawn.
    const gfx::Rect r = GridRect(int(i), home.explore.Scroll, 168, 196);
    if (r.Y1 >= 168 && r.Y0 <= 600) serverCard(clip, home, r, *found[i], pointer);
  }
}

void View::characters(const render::Canvas& dst, const Home& home, const widgets::Pointer& pointer,
                      uint64_t frame) {
  kit_.Letter(dst, "Tus personajes", 124, 70, Type::Text, kBright, Align::Start, 22, 700);
  kit_.Letter(dst, "En todos los servidores, del último que jugaste al primero.", 124, 100, Type::Text, kDim,
              Align::Start, 13, 400);
  if (home.characters.empty()) {
    kit_.Letter(dst,
                home.ListingCharacters()
                    ? "Buscando tus personajes..."
                    : "Todavía no tenés personajes: elegí un servidor y creá el primero.",
                124, 150, Type::Text, kDim, Align::Start, 15, 400);
    return;
  }
  const render::Canvas clip = dst.Clip({85, 126, 1024, 600});
  // Read once, so all cards measure their age from the same moment.
  const int64_t now = int64_t(std::time(nullptr));
  for (size_t i = 0; i < home.characters.size(); ++i) {
    // Uses the same 130 and 92 as updateCharacters, which finds the clicked card by them.
    const gfx::Rect r = GridRect(int(i), home.charsScroll, 130, 92);
    if (r.Y1 < 130 || r.Y0 > 600) continue;
    const Character& c = home.characters[i];
    kit_.Glass(clip, lo(r), hi(r), 12);
    if (widgets::CursorIn(pointer, r)) kit_.StrokeRound(clip, lo(r), hi(r), Fade(kGold, 0.5), 12, 1);
    kit_.Emblem(clip, {r.X0 + 14, r.Y0 + 22}, {r.X0 + 62, r.Y0 + 70}, c.Base, false);
    const double w = r.X1 - r.X0;
    kit_.Letter(clip, kit_.Fit(upper(c.Name), Type::Display, 16, 700, w - 150), r.X0 + 76, r.Y0 + 14,
                Type::Display, kBright, Align::Start, 16, 700);
    kit_.Letter(clip, c.Level > 0 ? fmt::format("{} · nivel {}", c.Class, c.Level) : c.Class, r.X0 + 76,
                r.Y0 + 38, Type::Text, kDim, Align::Start, 12, 400);
    kit_.Beacon(clip, r.X0 + 81, r.Y0 + 68, c.Online, frame);
    kit_.Letter(clip, kit_.Fit("en " + c.ServerName, Type::Text, 12, 500, w - 100), r.X0 + 92, r.Y0 + 60,
                Type::Text, kGold, Align::Start, 12, 500);
    // A character without a time seen gets no age. The age is floored at 0, so a directory clock
    // ahead of this one reads "recién".
    if (c.Seen > 0)
      kit_.Letter(clip, Ago(std::max<int64_t>(0, now - c.Seen)), r.X1 - 12, r.Y0 + 14, Type::Text, kFaint,
                  Align::End, 11, 400);
  }
}

void View::dialog(const render::Canvas& dst, const Home& home, const widgets::Pointer& pointer,
                  uint64_t frame) {
  if (home.dialog == Dialog::None) return;
  // The menu is a small box over a screen that stays bright; the other dialogs darken what lies
  // behind them.
  if (home.dialog != Dialog::Menu) render::FillRect(dst, 0, 0, 1024, 600, {0, 0, 0, 140});
  switch (home.dialog) {
    case Dialog::Install: {
      kit_.Glass(dst, {324, 150}, {784, 450}, 18);
      kit_.Tracked(dst, upper(home.install.For.Server.Name), 554, 174, Type::Display, kGold, Align::Center,
                   22, 900, 1.5);
      const std::string& stage = home.install.Shown.Stage;
      // No stage has been reported at the very start, so a fixed text fills in.
      kit_.Letter(dst, stage.empty() ? std::string_view("Preparando...") : std::string_view(stage), 554, 212,
                  Type::Text, kDim, Align::Center, 13, 400);
      ProgressBar(kit_, dst, {354, 244}, {754, 254}, frame, home.install.Shown);
      render::StrokeLine(dst, 354, 300.5f, 754, 300.5f, 1, {60, 58, 66, 110});
      // The check also protects the modulo from an empty list. A tip stays for 480 frames, and
      // after the last the first returns.
      if (!tips_.empty()) {
        const std::string& tip = tips_[size_t((frame / 480) % tips_.size())];
        kit_.Letter(dst, "Consejo:", 354, 316, Type::Text, kGold, Align::Start, 13, 600);
        lines(dst, tip, 420, 316, 330, 13, 400, kBright, 19, 3);
      }
      kit_.Knob(dst, lo(kInstallCancel.Rect), hi(kInstallCancel.Rect), kInstallCancel.Label, Style::Secondary,
                true, pointer);
      break;
    }
    case Dialog::Originals:
      kit_.Glass(dst, {324, 150}, {784, 450}, 18);
      kit_.Letter(dst, "Este servidor se arma con tus originales", 348, 172, Type::Display, kGold,
                  Align::Start, 18, 700);
      lines(dst,
            "Sus licencias no dejan repartirlos: cada jugador usa su propia copia del juego y el cliente la "
            "convierte una sola vez. Escribí la carpeta donde la tenés (la del cliente y el servidor "
            "originales).",
            348, 210, 412, 13, 400, kBright, 19);
      {
        // Home is const here, so the field is copied to give it the rectangle of this dialog.
        widgets::Field field = home.originals;
        field.Rect = {348, 296, 760, 340};
        kit_.Inset(dst, field, "Carpeta de los originales", true, frame);
      }
      kit_.Knob(dst, lo(kOriginalsUse.Rect), hi(kOriginalsUse.Rect), kOriginalsUse.Label, Style::Primary,
                true, pointer);
      kit_.Knob(dst, lo(kOriginalsCancel.Rect), hi(kOriginalsCancel.Rect), kOriginalsCancel.Label,
                Style::Link, true, pointer);
      break;
    case Dialog::Menu: {
      const gfx::Rect box = home.MenuBox();
      kit_.FillRound(dst, lo(box), hi(box), {14, 12, 22, 240}, 12);
      kit_.StrokeRound(dst, lo(box), hi(box), {60, 58, 66, 120}, 12, 1);
      for (const Home::Item& item : home.MenuItems()) {
        if (widgets::CursorIn(pointer, item.Rect))
          kit_.FillRound(dst, lo(item.Rect), hi(item.Rect), {18, 18, 18, 18}, 8);
        kit_.Letter(dst, item.Label, item.Rect.X0 + 12, item.Rect.Y0 + 7, Type::Text, kBright, Align::Start,
                    13, 500);
      }
      break;
    }
    case Dialog::Credits: {
      kit_.Glass(dst, {324, 200}, {784, 400}, 18);
      kit_.Tracked(dst, "ORVANE", 554, 224, Type::Display, kGold, Align::Center, 22, 900, 2);
      const std::string_view credits[] = {
          "vexal: el motor y las bases de ejemplo.",
          "Gracias a la comunidad que arma, sostiene y juega estos mundos.",
          "Cada base dice de quién son sus reglas, sus datos y sus gráficos."};
      for (int i = 0; i < 3; ++i)
        kit_.Letter(dst, credits[i], 554, 276 + 24 * i, Type::Text, kBright, Align::Center, 13, 400);
      break;
    }
    case Dialog::Cache: {
      kit_.Glass(dst, {324, 170}, {784, 430}, 18);
      kit_.Letter(dst, "Caché de descargas", 348, 192, Type::Display, kGold, Align::Start, 18, 700);
      lines(dst,
            "Los juegos de cada servidor y sus archivos. Si pasa del tope, se borra lo que hace más tiempo "
            "que no "
            "usás, nunca lo del servidor que estás jugando.",
            348, 228, 412, 13, 400, kBright, 19);
      const CacheState& c = home.cache;
      kit_.Letter(dst, CacheWords(c.Used, c.Limit, c.Measured, c.Err), 348, 290, Type::Text, kDim,
                  Align::Start, 13, 600);
      // Less is live while the limit is above the first step, and More below while it is under the
      // last, which relies on kLimitSteps rising.
      kit_.Knob(dst, lo(kCacheLess.Rect), hi(kCacheLess.Rect), kCacheLess.Label, Style::Secondary,
                kLimitSteps[0] < c.Limit, pointer);
      kit_.Letter(dst, fmt::format("Tope: {} GB", c.Limit / kGiB), 431, 329, Type::Text, kBright,
                  Align::Center, 13, 600);
      kit_.Knob(dst, lo(kCacheMore.Rect), hi(kCacheMore.Rect), kCacheMore.Label, Style::Secondary,
                c.Limit < kLimitSteps[std::size(kLimitSteps) - 1], pointer);
      kit_.Knob(dst, lo(kCacheDone.Rect), hi(kCacheDone.Rect), kCacheDone.Label, Style::Primary, true,
                pointer);
      break;
    }
    case Dialog::Settings:
      settings(dst, home, pointer);
      break;
    // Already handled by the return at the top; it is listed so that the switch names the value.
    case Dialog::None:
      break;
  }
}

void View::settings(const render::Canvas& dst, const Home& home, const widgets::Pointer& pointer) {
  kit_.Glass(dst, {324, 150}, {784, 450}, 18);
  kit_.Letter(dst, "Configuración", 348, 172, Type::Display, kGold, Align::Start, 18, 700);
  lines(
      dst,
      "Así empieza el sonido en cada servidor que abras. Adentro del juego lo podés cambiar cuando quieras.",
      348, 208, 412, 13, 400, kBright, 19);
  kit_.Tracked(dst, "SONIDO", 348, 270, Type::Text, kGold, Align::Start, 11, 600, 2);
  render::StrokeLine(dst, 348, 291.5f, 760, 291.5f, 1, {60, 58, 66, 110});
  const clientcore::Prefs& prefs = home.Prefs();
  for (int i = 0; i < 2; ++i) {
    const SettingsRow& r = kSettingsRows[size_t(i)];
    // The preferences store the opposite of what is shown: a mute flag for the switch and, for the
    // slider, how much is taken off the volume.
    const bool on = i == 0 ? !prefs.MuteMusic : !prefs.MuteSound;
    // A stored quietness of 30 shows as 70 %. The clamp keeps a value outside 0 to 100 from
    // pushing the slider past its ends.
    const int level = 100 - int(std::clamp<int64_t>(i == 0 ? prefs.QuietMusic : prefs.QuietSound, 0, 100));
    const gfx::Color accent = on ? kGold : Fade(kDim, 0.45), ink = on ? kBright : kDim;
    kit_.Letter(dst, r.Label, r.Slider.X0 - 96, r.Switch.Y0 + 3, Type::Text, ink, Align::Start, 14, 600);
    kit_.FillRound(dst, lo(r.Slider), hi(r.Slider), {26, 26, 26, 26}, 3);
    // At level 0 the fill has no width and is skipped, while the handle is still drawn at the left
    // end.
    const int w = (r.Slider.X1 - r.Slider.X0) * level / 100;
    if (w > 0) kit_.FillRound(dst, lo(r.Slider), {r.Slider.X0 + w, r.Slider.Y1}, accent, 3);
    const double hy = (r.Slider.Y0 + r.Slider.Y1) / 2.0;
    // A muted row keeps its level and merely loses the glow and the bright colours.
    if (on) kit_.Glow(dst, kGold, r.Slider.X0 + w, hy, 16, 0.6);
    render::FillCircle(dst, float(r.Slider.X0 + w), float(hy), 7, accent);
    kit_.Letter(dst, fmt::format("{} %", level), r.Switch.X0 - 18, r.Switch.Y0 + 4, Type::Text, ink,
                Align::End, 12, 500);
    const gfx::Rect& s = r.Switch;
    const double rr = (s.Y1 - s.Y0) / 2.0;
    if (on) {
      kit_.Glow(dst, kGold, (s.X0 + s.X1) / 2.0, (s.Y0 + s.Y1) / 2.0, 0.6 * (s.X1 - s.X0), 0.35);
      kit_.FillRound(dst, lo(s), hi(s), kGold, rr);
      // The knob rests against the right end when on and the left when off; its centre is one
      // corner radius in from that end.
      render::FillCircle(dst, float(s.X1 - rr), float(s.Y0 + rr), float(rr - 3), {42, 26, 5, 255});
    } else {
      kit_.FillRound(dst, lo(s), hi(s), {0, 0, 0, 110}, rr);
      kit_.StrokeRound(dst, lo(s), hi(s),
                       widgets::CursorIn(pointer, s) ? Fade(kGold, 0.6) : gfx::Color{14, 14, 15, 60}, rr, 1);
      render::FillCircle(dst, float(s.X0 + rr), float(s.Y0 + rr), float(rr - 4), kDim);
    }
  }
  kit_.Knob(dst, lo(kSettingsDone.Rect), hi(kSettingsDone.Rect), kSettingsDone.Label, Style::Primary, true,
            pointer);
}

}  // namespace tarvik::home
