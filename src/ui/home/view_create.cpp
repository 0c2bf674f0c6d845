// The create form's drawing: the name, the starting points, the option rows or the pack
// picker, and the foot with CREAR.
#include <algorithm>

#include <fmt/core.h>

#include "foundation/text/grouped.h"
#include "ui/home/view.h"

namespace tarvik::home {
namespace {

using gfx::Align;
using namespace launcherkit;

// Outline of a card that is neither chosen nor under the pointer; source() and packCard() both
// fall back to it.
constexpr gfx::Color kQuiet{14, 14, 15, 60};

// Swaps one long licence name for a shorter label that says what it forbids; any other licence
// passes through unchanged. In that case the result still views the caller's text, so that text
// has to outlive its use.
std::string_view licenceShown(std::string_view licence) {
  return licence == "CC BY-NC-ND 4.0" ? std::string_view("CC BY-NC-ND: no comercial") : licence;
}

}  // namespace

// Paints the form in two columns inside one glass panel: the name and starting points from x 124,
// and the options or the pack picker from x 496. Nothing here changes the form; the chosen
// starting point, form.from, decides what the right column shows, and foot() closes both paths.
void View::createForm(const render::Canvas& dst, const Home& home, const CreateForm& form,
                      const widgets::Pointer& pointer, uint64_t frame) {
  kit_.Letter(dst, "Crear servidor", 124, 64, Type::Display, kGold, Align::Start, 24, 900);
  kit_.Letter(dst, "Corre solo en tu máquina: entrás como GM y seguís en Modo Estudio, con Diradi 1.", 124,
              98, Type::Text, kDim, Align::Start, 13, 400);
  kit_.Glass(dst, {108, 120}, {1008, 534}, 14);
  kit_.Tracked(dst, "NOMBRE", 124, 132, Type::Text, kDim, Align::Start, 11, 600, 1.5);
  kit_.Inset(dst, form.name, "Mi servidor", form.focus == 0, frame);
  kit_.Tracked(dst, "EMPEZAR DE", 124, 206, Type::Text, kDim, Align::Start, 11, 600, 1.5);
  // Until the bases have been listed there are no points to lay out, so a line of text holds their
  // place. The right column and the foot are drawn all the same.
  if (!form.listed) {
    kit_.Letter(dst, "Buscando bases en esta máquina...", 124, 234, Type::Text, kDim, Align::Start, 13, 400);
  } else {
    const std::vector<std::string> points = form.Points();
    for (size_t i = 0; i < points.size(); ++i)
      source(dst, form, points[i], CreateForm::PointRect(int(i)).Y0, pointer);
    // A second pass, run after every point is painted, so that the hint lands on top of the rows
    // and not under one drawn later. It appears only for a point that can't be used, has a reason
    // to give and is under the pointer.
    for (size_t i = 0; i < points.size(); ++i) {
      const auto [usable, why] = form.Usable(points[i]);
      if (usable || why.empty() || !widgets::CursorIn(pointer, CreateForm::PointRect(int(i)))) continue;
      // The box is 340 wide with 12 of padding on each side, which leaves 316 for the text.
      const std::vector<std::string>& reason = wrapped(why, 12, 400, 316);
      // The box's top depends on the number of points, not on which one is hovered, and its height
      // on the wrapped lines. With three points and a two-line reason it runs from 224 + 132 = 356
      // to 356 + 32 + 16 = 404.
      const int y0 = 224 + 44 * int(points.size());
      const int l = int(reason.size());
      kit_.FillRound(dst, {124, y0}, {464, y0 + 16 * l + 16}, {10, 8, 18, 230}, 8);
      kit_.StrokeRound(dst, {124, y0}, {464, y0 + 16 * l + 16}, Fade(kAmber, 0.45), 8, 1);
      for (int j = 0; j < l; ++j)
        kit_.Letter(dst, reason[size_t(j)], 136, y0 + 6 + 16 * j, Type::Text, kAmber, Align::Start, 12, 400);
    }
  }
  // With packs the picker takes the place of the option rows, and is skipped while form.packs is
  // empty. This path returns early, so it has to draw the foot itself.
  if (form.from == "packs") {
    if (form.packs) picker(dst, home, *form.packs, pointer);
    return foot(dst, home, pointer);
  }
  kit_.Tracked(dst, "OPCIONES", 496, 132, Type::Text, kDim, Align::Start, 11, 600, 1.5);
  if (form.from == "vacio") {
    kit_.Letter(dst, "Mapas de", 496, 156, Type::Text, kBright, Align::Start, 14, 600);
    for (const CreateForm::WorldChip& chip : form.WorldChips(measurer()))
      kit_.Chip(dst, chip.Label, chip.Rect.X0, chip.Rect.Y0, chip.Id == form.world, false, pointer);
  }
  const std::vector<CreateForm::Row> rows = form.Rows();
  for (const CreateForm::Row& row : rows) option(dst, home, form, row, pointer, frame);
  // The note hangs 8 below the last option row, wherever that row ends; the check for rows keeps
  // back() from being called on an empty list.
  if (form.from == "vacio" && !rows.empty()) {
    lines(dst,
          "El juego vacío no trae las reglas de Orvane: ni combate, ni experiencia, ni oro. Tomás los mapas "
          "de la "
          "base que elijas y lo demás lo armás en Modo Estudio, con Diradi 1 o a mano.",
          496, rows.back().Rect.Y1 + 8, 498, 13, 400, kDim, 19);
  }
  foot(dst, home, pointer);
}

// Draws one starting point as a 40-high card with its top at t. "vacio" and "packs" have fixed
// texts and icons of their own; any other point is taken as a base and gets its emblem.
void View::source(const render::Canvas& dst, const CreateForm& form, const std::string& point, int t,
                  const widgets::Pointer& pointer) {
  const auto [usable, why] = form.Usable(point);
  const localgame::Source* base = form.SourceOf(point);
  std::string title, second;
  if (point == "vacio") {
    title = "Juego vacío";
    second = "Un mundo sin reglas: lo armás vos, script por script.";
  } else if (point == "packs") {
    title = "Juego nuevo con packs";
    second = "Packs de gráficos, reglas clásicas, un mapa.";
  } else {
    // A base that wasn't found, or has no name, is titled after its realm. Only a base that was
    // found has a version to show on the second line.
    title = base && !base->Name.empty() ? base->Name : std::string(launcherkit::RealmOf(point).Name);
    second = base ? base->Version : std::string();
  }
  // This has to follow the branches above: for a point that can't be used, the reason replaces
  // whatever second line they chose.
  if (!usable) second = why;
  const gfx::Rect r = {124, t, 464, t + 40};
  kit_.FillRound(dst, Lo(r), Hi(r), {0, 0, 0, 90}, 10);
  // Being chosen wins over being hovered, and a point that can't be used doesn't light up under
  // the pointer.
  if (point == form.from) {
    kit_.StrokeRound(dst, Lo(r), Hi(r), kGold, 10, 1.5);
  } else if (usable && widgets::CursorIn(pointer, r)) {
    kit_.StrokeRound(dst, Lo(r), Hi(r), Fade(kGold, 0.45), 10, 1);
  } else {
    kit_.StrokeRound(dst, Lo(r), Hi(r), kQuiet, 10, 1);
  }
  const gfx::Rect icon{130, t + 6, 158, t + 34};
  if (point == "packs") {
    packsIcon(dst, icon, usable);
  } else if (point == "vacio") {
    kit_.StrokeRound(dst, Lo(icon), Hi(icon), kDim, 8, 1);
    kit_.Letter(dst, "+", 144, t + 9, Type::Text, kDim, Align::Center, 18, 300);
  } else {
    kit_.Emblem(dst, Lo(icon), Hi(icon), point, !usable);
  }
  // The text starts at 168 and is cut to 288, so it ends by 456, 8 short of the card's right edge.
  kit_.Letter(dst, kit_.Fit(title, Type::Text, 14, 600, 288), 168, t + 4, Type::Text,
              usable ? kBright : kFaint, Align::Start, 14, 600);
  kit_.Letter(dst, kit_.Fit(second, Type::Text, 11, 400, 288), 168, t + 22, Type::Text,
              usable ? kDim : kFaint, Align::Start, 11, 400);
}

// Draws one option row: title and help on the left, and on the right the control that suits the
// row's key. The welcome row differs, with its text field across the full width below the help.
void View::option(const render::Canvas& dst, const Home& home, const CreateForm& form,
                  const CreateForm::Row& row, const widgets::Pointer& pointer, uint64_t frame) {
  (void)home;
  const int t = row.Rect.Y0;
  const std::string& key = row.About.Key;
  const bool welcomeRow = key == "welcome";
  kit_.Letter(dst, row.About.Title, 496, t + 4, Type::Text, kBright, Align::Start, 14, 600);
  // Beside a control the help gets 342, which ends it at 838, 16 before the control area at 854.
  double helpWidth = welcomeRow ? 498 : 498 - 156;
  if (key == "pvp" || key == "bots") {
    // Chips wider than the control area reach left of it: the help stops short of them.
    std::vector<std::string_view> labels;
    for (const Choice& c :
         key == "pvp" ? std::span<const Choice>(kPvPChoices) : std::span<const Choice>(kBotsChoices))
      labels.push_back(c.Label);
    // Lays the chips out with the same area and labels as the drawing further down, so the limit
    // matches where they really land. If the first chip starts at 800, the help gets 800 - 8 - 496
    // = 296 in place of 342.
    helpWidth = std::min(helpWidth,
                         double(Choices({854, t + 4, 994, t + 34}, labels, measurer()).front().X0 - 8 - 496));
  }
  const std::vector<std::string>& help = wrapped(row.About.Help, 11, 400, helpWidth);
  // Help gets two lines at most, and one in the welcome row: a second would start at t + 38 and
  // run into the field, whose top is at t + 42.
  for (size_t j = 0; j < help.size() && j < (welcomeRow ? 1u : 2u); ++j)
    kit_.Letter(dst, kit_.Fit(help[j], Type::Text, 11, 400, helpWidth), 496, t + 24 + 14 * double(j),
                Type::Text, kDim, Align::Start, 11, 400);
  const gfx::Rect control{854, t + 4, 994, t + 34};
  const auto [minus, plus] = Stepper(control);
  // Shared by the rates and the level cap; the value is centred at 924, the middle of the control
  // area.
  const auto stepper = [&](std::string_view value, bool live) {
    kit_.Knob(dst, Lo(minus), Hi(minus), "−", Style::Secondary, live, pointer);
    kit_.Knob(dst, Lo(plus), Hi(plus), "+", Style::Secondary, live, pointer);
    kit_.Letter(dst, value, 924, t + 9, Type::Text, kGold, Align::Center, 15, 700);
  };
  if (key == "exp" || key == "gold") {
    stepper(RateText(key == "exp" ? form.opts.Exp : form.opts.Gold), true);
  } else if (key == "maxLevel") {
    // With no top level known there is nothing to step from, so a text replaces the buttons.
    // Otherwise a MaxLevel of 0 or less means no choice was made, and the base's own top is shown.
    if (form.top < 1) {
      kit_.Letter(dst, "el de la base", 994, t + 10, Type::Text, kDim, Align::End, 13, 500);
    } else {
      stepper(std::to_string(form.opts.MaxLevel > 0 ? form.opts.MaxLevel : form.top), true);
    }
  } else if (key == "pvp" || key == "bots") {
    const std::span<const Choice> choices =
        key == "pvp" ? std::span<const Choice>(kPvPChoices) : std::span<const Choice>(kBotsChoices);
    std::vector<std::string_view> labels;
    for (const Choice& c : choices) labels.push_back(c.Label);
    const std::vector<gfx::Rect> chips = Choices(control, labels, measurer());
    for (size_t i = 0; i < chips.size(); ++i) {
      // PvP is a yes or no, so a choice's number is first reduced to zero or not zero; bots
      // compare the number itself.
      const bool on =
          key == "pvp" ? (choices[i].Value != 0) == form.opts.PvP : choices[i].Value == form.opts.Bots;
      kit_.Chip(dst, labels[i], chips[i].X0, chips[i].Y0, on, false, pointer);
    }
  } else if (welcomeRow) {
    // A copy, because the form is const here and the field must be placed under this row before it
    // is drawn.
    widgets::Field field = form.welcome;
    field.Rect = {496, t + 42, 994, t + 80};
    const std::string placeholder = kit_.Fit(
        form.motd.empty() ? std::string("El de la base") : fmt::format("El de la base: {}", form.motd),
        Type::Text, 15, 400, 498 - 28);
    kit_.Inset(dst, field, placeholder, form.focus == 1, frame);
  }
}

// Asks the own games, when there are any, whether something stands in the way of creating. A
// problem both turns CREAR off and takes the place of the reassuring line, so the player sees why
// the button is dead.
void View::foot(const render::Canvas& dst, const Home& home, const widgets::Pointer& pointer) {
  const OwnGames* own = home.own.Games();
  std::string problem;
  if (own && own->Problem) {
    if (auto p = own->Problem(); !p) problem = p.error().Text();
  }
  kit_.Knob(dst, Lo(kCreateOk), Hi(kCreateOk), "CREAR", Style::Primary, problem.empty(), pointer);
  kit_.Knob(dst, Lo(kCreateCancel), Hi(kCreateCancel), "Cancelar", Style::Link, true, pointer);
  if (problem.empty()) {
    lines(dst, "Nada se sube: queda en tu máquina hasta que lo publiques.", 124, 554, 340, 12, 500, kFaint,
          16);
  } else {
    lines(dst, problem, 124, 554, 340, 12, 500, kAmber, 16);
  }
}

// Four small squares in a two by two grid, sized from the area: a margin of 5 at each side and a
// gap of 4 make the 14 taken off. For a 28 wide area each square is 7, since 5 + 7 + 4 + 7 + 5 =
// 28.
void View::packsIcon(const render::Canvas& dst, const gfx::Rect& area, bool usable) {
  const gfx::Color ink = usable ? kDim : kFaint;
  kit_.StrokeRound(dst, Lo(area), Hi(area), ink, 8, 1);
  const int s = (area.X1 - area.X0 - 14) / 2;
  for (int i = 0; i < 4; ++i) {
    const int x = area.X0 + 5 + (i % 2) * (s + 4), y = area.Y0 + 5 + (i / 2) * (s + 4);
    kit_.FillRound(dst, {x, y}, {x + s, y + s}, Fade(ink, 0.7), 2);
  }
}

// The right column when starting from packs: pack cards, whole mods as chips, then the first map's
// size and ground, and last the licence that results from the choice. Until the packs are listed
// only a waiting line is drawn.
void View::picker(const render::Canvas& dst, const Home& home, const PackPicker& p,
                  const widgets::Pointer& pointer) {
  (void)home;
  kit_.Tracked(dst, "PACKS", 496, 132, Type::Text, kDim, Align::Start, 11, 600, 1.5);
  if (!p.listed) {
    kit_.Letter(dst, "Buscando packs en esta máquina...", 496, 160, Type::Text, kDim, Align::Start, 13, 400);
    return;
  }
  const std::vector<const localgame::PackCard*> themed = p.Themed();
  // Only the first six themed packs get a card; the chips for whole mods start below them at a
  // fixed height.
  for (size_t i = 0; i < themed.size() && i < 6; ++i)
    packCard(dst, p, *themed[i], PackPicker::CardRect(int(i)), pointer);
  const MeasureFn measure = measurer();
  if (!p.Whole().empty()) {
    kit_.Letter(dst, "Todo un mod", 496, 381, Type::Text, kBright, Align::Start, 13, 600);
    for (const PackPicker::WholeChip& chip : p.WholeChips(measure))
      kit_.Chip(dst, chip.Label, chip.Rect.X0, chip.Rect.Y0, p.Chosen(chip.Card->Info.Manifest.ID), false,
                pointer);
  }
  kit_.Tracked(dst, "PRIMER MAPA", 496, 418, Type::Text, kDim, Align::Start, 11, 600, 1.5);
  kit_.Letter(dst, "Tamaño", 496, 441, Type::Text, kBright, Align::Start, 14, 600);
  const std::vector<gfx::Rect> sizes = p.SizeChips(measure);
  for (size_t i = 0; i < sizes.size(); ++i)
    kit_.Chip(dst, kMapSizes[i].Label, sizes[i].X0, sizes[i].Y0, int(i) == p.size, false, pointer);
  kit_.Letter(dst, "Suelo", 496, 477, Type::Text, kBright, Align::Start, 14, 600);
  const std::vector<packs::Suelo> grounds = p.Grounds();
  if (grounds.empty())
    kit_.Letter(dst, "ningún pack elegido trae suelo", 994, 478, Type::Text, kAmber, Align::End, 13, 500);
  // Chips and grounds are matched by index, so both must come from the same picker state. The chip
  // shows the ground's name, but the choice is compared by category.
  const std::vector<gfx::Rect> chips = p.GroundChips(measure);
  for (size_t i = 0; i < chips.size(); ++i)
    kit_.Chip(dst, grounds[i].Nombre, chips[i].X0, chips[i].Y0, grounds[i].Categoria == p.ground, false,
              pointer);
  const PackPicker::Licensing licence = p.Licence();
  // The key holds both values the sentence is built from, so a change in either makes a new text.
  const std::string& said = memo(Key("licence|{}|{}", licence.Label, licence.Commercial), [&] {
    return licence.Commercial
               ? "Licencia: " + licence.Label + "."
               : "Licencia: " + licence.Label +
                     ". Se juega y se comparte gratis; un servidor pago no puede usar estos gráficos.";
  });
  lines(dst, said, 496, 508, 498, 11, 500, kAmber, 15);
}

// Draws one pack inside r: thumbnail at the left, name and summary beside it, and the count of
// graphics with the licence along the bottom. A chosen pack gets a gold outline and a dot in its
// top right corner.
void View::packCard(const render::Canvas& dst, const PackPicker& p, const localgame::PackCard& card,
                    const gfx::Rect& r, const widgets::Pointer& pointer) {
  const packs::Manifest& m = card.Info.Manifest;
  const bool chosen = p.Chosen(m.ID);
  kit_.FillRound(dst, Lo(r), Hi(r), {0, 0, 0, 90}, 10);
  if (chosen) {
    kit_.StrokeRound(dst, Lo(r), Hi(r), kGold, 10, 1.5);
  } else if (widgets::CursorIn(pointer, r)) {
    kit_.StrokeRound(dst, Lo(r), Hi(r), Fade(kGold, 0.45), 10, 1);
  } else {
    kit_.StrokeRound(dst, Lo(r), Hi(r), kQuiet, 10, 1);
  }
  // The size check also keeps the scaling below from dividing by zero. Without a usable thumbnail
  // a dark plate fills the same 64 by 32 space, so the texts don't move.
  if (const gfx::Image* thumb = p.Thumb(card); thumb && thumb->Width() > 0 && thumb->Height() > 0) {
    gfx::DrawOptions o;
    // Each axis is scaled on its own, so the picture fills the space whatever its shape: 128 by
    // 128 is scaled by 0.5 across and 0.25 down.
    o.Geo = gfx::Matrix::Scaling(64.0 / thumb->Width(), 32.0 / thumb->Height()).Translate(r.X0 + 8, r.Y0 + 8);
    o.Sampling = gfx::Filter::Linear;
    render::DrawImage(dst, *thumb, o);
  } else {
    kit_.FillRound(dst, {r.X0 + 8, r.Y0 + 8}, {r.X0 + 72, r.Y0 + 40}, {14, 12, 22, 240}, 4);
  }
  // Text begins 80 in from the card's left edge and stops 8 before its right one, hence 88.
  const double w = r.X1 - r.X0 - 88;
  kit_.Letter(dst, kit_.Fit(m.Nombre, Type::Text, 13, 600, w), r.X0 + 80, r.Y0 + 4, Type::Text, kBright,
              Align::Start, 13, 600);
  const std::vector<std::string>& summary = wrapped(m.Resumen, 10, 400, w);
  for (size_t j = 0; j < summary.size() && j < 2; ++j)
    kit_.Letter(dst, kit_.Fit(summary[j], Type::Text, 10, 400, w), r.X0 + 80, r.Y0 + 21 + 12 * double(j),
                Type::Text, kDim, Align::Start, 10, 400);
  const std::string& counts = memo(Key("counts|{}|{}", m.Conteos.Cuadros, m.Licencia), [&] {
    return kit_.Fit(
        fmt::format("{} gráficos · {}", text::Grouped(m.Conteos.Cuadros), licenceShown(m.Licencia)),
        Type::Text, 10, 500, r.X1 - r.X0 - 16);
  });
  kit_.Letter(dst, counts, r.X0 + 8, r.Y1 - 17, Type::Text, Fade(kAmber, 0.85), Align::Start, 10, 500);
  if (chosen) kit_.FillRound(dst, {r.X1 - 17, r.Y0 + 9}, {r.X1 - 9, r.Y0 + 17}, kGold, 4);
}

}  // namespace tarvik::home
