/*
 * Holds the state of the create form and turns it into a request. The bases are looked up by a
 * background job; Poll takes its answer and picks a first starting point through Choose, which
 * loads that base's options. Each frame Update feeds keys and clicks into the fields, and Spec
 * checks the whole and builds the request once Update has returned Create. Rectangles are
 * recomputed from the current state, so the places that are clicked follow what is chosen.
 */
#include "ui/home/create_form.h"

#include <algorithm>

#include "foundation/text/floats.h"
#include "foundation/text/words.h"
#include "ui/launcherkit/kit.h"

namespace tarvik::home {
namespace {

// Update uses this so that Return with Alt held does not create the game.
bool alt(const gfx::Input& input) { return input.Held(gfx::Key::LeftAlt) || input.Held(gfx::Key::RightAlt); }

constexpr double kLastRate = kRateSteps[std::size(kRateSteps) - 1];

}  // namespace

// Rates between steps move to the nearest step in the asked direction: from 4, up gives 5 and down
// gives 3. From 3, up gives 5 and down gives 2.
double RateStep(bool up, double rate) {
  const auto* found = std::ranges::find_if(kRateSteps, [&](double s) { return s >= rate; });
  // A rate above the last step comes back to 25 in both directions.
  if (found == std::end(kRateSteps)) return kLastRate;
  const size_t j = size_t(found - std::begin(kRateSteps));
  if (up)
    return rate < kRateSteps[j] ? kRateSteps[j] : kRateSteps[std::min(j + 1, std::size(kRateSteps) - 1)];
  return j == 0 ? kRateSteps[0] : kRateSteps[j - 1];
}

std::string RateText(double rate) { return "×" + text::FormatPlain(rate); }

// Moves to multiples of 5: 47 goes up to 50 or down to 45. The ceiling need not be a multiple, so
// with top 47 a step up from 45 gives 47.
int64_t LevelStep(bool up, int64_t level, int64_t top) {
  if (up) return std::min(level / 5 * 5 + 5, top);
  // Subtracting 1 first makes an exact multiple move: 45 becomes 44 / 5 * 5 = 40, where 45 / 5 * 5
  // would stay at 45.
  const int64_t down = (level - 1) / 5 * 5;
  return down > 5 ? down : 5;
}

std::vector<gfx::Rect> Choices(const gfx::Rect& area, const std::vector<std::string_view>& labels,
                               const MeasureFn& measure) {
  std::vector<gfx::Rect> out(labels.size());
  int right = area.X1;
  // Laid out from the last label backwards so the row ends at the right edge, while out[i] still
  // matches labels[i]. With the edge at 994, a text 20 wide gives a chip from 950 to 994, and the
  // next chip ends at 944.
  for (size_t i = labels.size(); i-- > 0;) {
    const int w = int(measure ? measure(labels[i], 12, 500) : 0) + 24;
    out[i] = {right - w, area.Y0 + 1, right, area.Y0 + 29};
    right -= w + 6;
  }
  return out;
}

std::pair<gfx::Rect, gfx::Rect> Stepper(const gfx::Rect& area) {
  return {{area.X0, area.Y0, area.X0 + 32, area.Y1}, {area.X1 - 32, area.Y0, area.X1, area.Y1}};
}

CreateForm::CreateForm(tasks::Crew& crew, const OwnGames& games) {
  opts = {};
  if (games.Sources) {
    // The lookup runs on the crew so the frame loop does not wait for it. The function is copied
    // into the task, which therefore doesn't depend on `games` staying alive.
    sources_ = tasks::Job<std::vector<localgame::Source>>::Start(
        crew, [sources = games.Sources](const tasks::StopToken&) -> Result<std::vector<localgame::Source>> {
          return sources();
        });
  } else {
    // With nothing to look up, the list counts as complete at once.
    listed = true;
  }
  if (games.Packs) packs.emplace(crew, games.Packs);
}

// The pointer leads into `list`, so don't keep it past a Poll, which may replace the list.
const localgame::Source* CreateForm::SourceOf(std::string_view id) const {
  for (const localgame::Source& s : list) {
    if (s.ID == id) return &s;
  }
  return nullptr;
}

std::vector<std::string> CreateForm::Points() const {
  std::vector<std::string> out{"vacio"};
  if (packs) out.emplace_back("packs");
  for (const localgame::Source& s : list) out.push_back(s.ID);
  return out;
}

std::pair<bool, std::string> CreateForm::Usable(const std::string& point) const {
  if (point == "packs") {
    // The order of these checks decides the message: still searching, then none found, then the
    // rules base missing.
    if (!packs || !packs->listed) return {false, "Buscando packs en esta máquina..."};
    if (packs->list.empty()) return {false, "No hay packs en esta máquina: se arman con make packs."};
    const localgame::Source* rules = SourceOf(localgame::kRulesBase);
    if (rules && rules->Ready) return {true, ""};
    return {false, "Juega las reglas de Orvane Clásico, que no está en esta máquina."};
  }
  if (point == "vacio") return {true, ""};
  const localgame::Source* s = SourceOf(point);
  // An unknown id is unusable, with no reason to show.
  if (!s) return {false, ""};
  return {s->Ready, s->Why};
}

void CreateForm::Choose(const std::string& point) {
  from = point;
  if (point == "packs") {
    focus = 0;
    if (packs) packs->Start();
    return;
  }
  if (point == "vacio") {
    // A world already chosen is kept while its base is ready; otherwise the first ready base takes
    // its place.
    const localgame::Source* current = SourceOf(world);
    if (!current || !current->Ready) {
      for (const localgame::Source& s : list) {
        if (s.Ready) {
          world = s.ID;
          break;
        }
      }
    }
    // With top at 0, updateOption ignores the level buttons.
    top = 0;
    motd.clear();
    return;
  }
  const localgame::Source* s = SourceOf(point);
  if (!s || !s->Ready) return;
  // The chosen base supplies the options, but the rates, PvP and bots the player has set carry
  // over: gold at ×5 stays at ×5 when the base changes.
  localgame::Options base = localgame::Defaults(s->Dir);
  base.Exp = opts.Exp;
  base.Gold = opts.Gold;
  base.PvP = opts.PvP;
  base.Bots = opts.Bots;
  // The base's welcome goes to motd instead; the option itself is filled by Spec from what the
  // player typed.
  base.Welcome.clear();
  opts = base;
  top = localgame::MaxLevel(s->Dir);
  motd = localgame::Welcome(s->Dir);
}

void CreateForm::Poll() {
  if (packs) packs->Poll();
  if (auto arrived = sources_.Poll()) {
    // A failed lookup becomes an empty list, and listed is still set, so the form does not wait
    // forever.
    list = arrived->has_value() ? std::move(**arrived) : std::vector<localgame::Source>{};
    listed = true;
    const auto ready = std::ranges::find_if(list, [](const localgame::Source& s) { return s.Ready; });
    // Must follow the assignment to list, because Choose finds the base there.
    Choose(ready != list.end() ? ready->ID : std::string("vacio"));
  }
}

std::vector<CreateForm::Row> CreateForm::Rows() const {
  const bool empty = from == "vacio";
  const localgame::Source* s = SourceOf(from);
  std::vector<Row> out;
  // An empty game starts its rows lower to leave room for the world chips, which span 182 to 210.
  int t = empty ? 226 : 152;
  for (localgame::About& about : localgame::Describe(empty, s ? s->Dir : files::Path())) {
    // Read before the push below moves `about` away.
    const int h = about.Key == "welcome" ? 88 : 56;
    out.push_back({std::move(about), {496, t, 994, t + h}});
    t += h;
  }
  return out;
}

std::vector<CreateForm::WorldChip> CreateForm::WorldChips(const MeasureFn& measure) const {
  std::vector<WorldChip> out;
  int x = 496;
  for (const localgame::Source& s : list) {
    if (!s.Ready) continue;
    std::string label = s.Name.empty() ? std::string(launcherkit::RealmOf(s.ID).Name) : s.Name;
    // Measured before the label is moved. A text 60 wide gives a chip from 496 to 580, and the
    // next starts at 588.
    const int w = int(measure ? measure(label, 12, 500) : 0);
    out.push_back({s.ID, std::move(label), {x, 182, x + w + 24, 210}});
    x += w + 24 + 8;
  }
  return out;
}

// Returns at the first problem, so the order of the checks is the order in which the player sees
// the messages.
Result<localgame::Spec> CreateForm::Spec() const {
  const std::string trimmed(text::TrimSpace(name.Value));
  if (trimmed.empty()) return Fail("Ponele un nombre a tu juego.");
  if (from.empty()) return Fail("Elegí de qué base empezar.");
  if (from == "vacio" && world.empty())
    return Fail("El juego vacío necesita los mapas de una base de esta máquina.");
  localgame::Spec spec{.Name = trimmed, .From = from, .Options = opts};
  if (from == "packs") {
    // Goes through the packs actually listed, so a chosen id that is not on this machine does not
    // count.
    if (!packs ||
        std::ranges::none_of(packs->list, [&](const auto& c) { return packs->Chosen(c.Info.Manifest.ID); }))
      return Fail("Elegí al menos un pack.");
    if (packs->ground.empty())
      return Fail("Ningún pack elegido trae suelo para el primer mapa: sumá Terreno clásico o Nieve.");
    spec.Packs = packs->Refs();
    spec.Ground = packs->ground;
    spec.MapW = kMapSizes[size_t(packs->size)].W;
    spec.MapH = kMapSizes[size_t(packs->size)].H;
    // A pack game leaves here without a World or the typed welcome, neither of which applies to
    // it.
    return spec;
  }
  if (from == "vacio") spec.World = world;
  spec.Options.Welcome = std::string(text::TrimSpace(welcome.Value));
  return spec;
}

void CreateForm::updateOption(const Row& row, const widgets::Pointer& pointer, const MeasureFn& measure) {
  const int t = row.Rect.Y0;
  const gfx::Rect control{854, t + 4, 994, t + 34};
  const std::string& key = row.About.Key;
  if (key == "exp" || key == "gold" || key == "maxLevel") {
    const auto [minus, plus] = Stepper(control);
    const bool down = widgets::Clicked(pointer, minus), up = widgets::Clicked(pointer, plus);
    if (!down && !up) return;
    if (key == "exp") opts.Exp = RateStep(up, opts.Exp);
    if (key == "gold") opts.Gold = RateStep(up, opts.Gold);
    // Skipped when the maximum is unknown, since a step up would be cut to 0.
    if (key == "maxLevel" && top > 0) opts.MaxLevel = LevelStep(up, opts.MaxLevel, top);
  } else if (key == "pvp" || key == "bots") {
    const std::span<const Choice> choices =
        key == "pvp" ? std::span<const Choice>(kPvPChoices) : std::span<const Choice>(kBotsChoices);
    std::vector<std::string_view> labels;
    for (const Choice& c : choices) labels.push_back(c.Label);
    const std::vector<gfx::Rect> chips = Choices(control, labels, measure);
    for (size_t i = 0; i < chips.size(); ++i) {
      if (!widgets::Clicked(pointer, chips[i])) continue;
      if (key == "pvp") opts.PvP = choices[i].Value != 0;
      if (key == "bots") opts.Bots = choices[i].Value;
    }
  } else if (key == "welcome") {
    welcome.Rect = {496, t + 42, 994, t + 80};
  }
}

CreateForm::Step CreateForm::Update(const gfx::Input& input, const widgets::Pointer& pointer,
                                    const MeasureFn& measure) {
  // The pack picker takes the place of the option rows, so none are built for it.
  const std::vector<Row> rows = from == "packs" ? std::vector<Row>{} : Rows();
  for (const Row& row : rows) {
    // The welcome field moves with the starting point, so it is placed before it gets input or is
    // tested for a click.
    if (row.About.Key == "welcome") welcome.Rect = {496, row.Rect.Y0 + 42, 994, row.Rect.Y0 + 80};
  }
  // Focus is 0 for the name or 1 for the welcome, so 1 - focus swaps them; the packs form has only
  // the name.
  if (input.JustPressed(gfx::Key::Tab) && from != "packs") focus = 1 - focus;
  (focus == 0 ? name : welcome).Update(input);
  // Checked after the focused field has taken its input, so text typed in this frame is already in
  // the request.
  if (widgets::Clicked(pointer, kCreateCancel)) return Step::Close;
  if (widgets::Clicked(pointer, kCreateOk) || (input.JustPressed(gfx::Key::Return) && !alt(input)))
    return Step::Create;
  if (widgets::Clicked(pointer, name.Rect)) {
    focus = 0;
  } else if (from != "packs" && !rows.empty() && widgets::Clicked(pointer, welcome.Rect)) {
    focus = 1;
  }
  const std::vector<std::string> points = Points();
  for (size_t i = 0; i < points.size(); ++i) {
    // An unusable point ignores the click, so Choose is reached only with one that is ready.
    if (widgets::Clicked(pointer, PointRect(int(i))) && Usable(points[i]).first) Choose(points[i]);
  }
  if (from == "packs") {
    if (packs) packs->Update(pointer, measure);
    return Step::Stay;
  }
  if (from == "vacio") {
    for (const WorldChip& chip : WorldChips(measure)) {
      if (widgets::Clicked(pointer, chip.Rect)) world = chip.Id;
    }
  }
  // Built again because a click above may have changed the starting point, and with it the rows
  // and their places.
  for (const Row& row : Rows()) updateOption(row, pointer, measure);
  return Step::Stay;
}

}  // namespace tarvik::home
