// The own-games tab's drawing: its header, the game cards or the empty state, the busy overlay
// of the start job, and the open-repository and upload dialogs.
#include <ctime>

#include <fmt/core.h>

#include "creator/localgame/git.h"
#include "game/render/pens.h"
#include "ui/home/view.h"

namespace tarvik::home {
namespace {

using gfx::Align;
using namespace launcherkit;

// Black at alpha 140 of 255, a little over half opaque. The start overlay and both dialogs fill
// the whole 1024x600 with it before their panel, so the screen beneath stays visible but dimmed.
constexpr gfx::Color kShade{0, 0, 0, 140};

}  // namespace

// The returned function holds a reference to the kit, so it must not be called once the kit is
// gone. It measures the Text face only; widths for Display text have to be asked of the kit
// directly.
MeasureFn View::measurer() const {
  return [&kit = kit_](std::string_view text, double size, float weight) {
    return kit.Measure(text, Type::Text, size, weight);
  };
}

// The box is the measured text plus 8 on each side, so a text 40 wide gets a box 56 wide. Measure
// and Letter must keep the same face, size and weight, or the text would sit off centre or run out
// of the box.
void View::coverLabel(const render::Canvas& dst, std::string_view text, double x, double y,
                      gfx::Color color) {
  const double w = kit_.Measure(text, Type::Text, 11, 600) + 16;
  kit_.FillRound(dst, {int(x), int(y)}, {int(x + w), int(y) + 22}, {0, 0, 0, 150}, 6);
  kit_.Letter(dst, text, x + 8, y + 4, Type::Text, color, Align::Start, 11, 600);
}

// Unlike coverLabel, the box here is given by the caller and the label is neither measured nor
// cut, so it has to be short enough for the rectangle. Under the pointer the black background goes
// from alpha 150 to 210.
void View::pill(const render::Canvas& dst, const gfx::Rect& r, std::string_view label, gfx::Color color,
                const widgets::Pointer& pointer) {
  const uint8_t alpha = widgets::CursorIn(pointer, r) ? 210 : 150;
  kit_.FillRound(dst, Lo(r), Hi(r), {0, 0, 0, alpha}, 6);
  kit_.Letter(dst, label, (r.X0 + r.X1) / 2.0, r.Y0 + 4, Type::Text, color, Align::Center, 11, 600);
}

void View::ownGames(const render::Canvas& dst, const Home& home, const widgets::Pointer& pointer,
                    uint64_t frame) {
  const OwnGamesTab& own = home.own;
  // An open creation form takes the tab's whole place: neither the heading nor the cards are drawn
  // under it.
  if (own.form) return createForm(dst, home, *own.form, pointer, frame);
  kit_.Letter(dst, "Mis juegos", 124, 78, Type::Text, kBright, Align::Start, 22, 700);
  // The count stands 12 to the right of the heading: 136 is the heading's x of 124 plus that gap.
  // The heading must be measured at the 22 and 700 it is drawn with.
  if (!own.games.empty())
    kit_.Letter(dst, std::to_string(own.games.size()), 136 + kit_.Measure("Mis juegos", Type::Text, 22, 700),
                85, Type::Text, kDim, Align::Start, 15, 500);
  kit_.Letter(dst, "Corren en tu máquina y entrás como GM. Cada Publicar guarda una versión.", 124, 114,
              Type::Text, kDim, Align::Start, 13, 400);
  // When this is false the tab ends with its heading and subtitle, with no warning, buttons or
  // cards.
  if (!own.Games()) return;
  const std::string& warning = memo(Key("warning|{}", own.facts.size()), [&] { return own.Warning(); });
  lines(dst, warning, 124, 132, 870, 12, 500, kAmber, 16);
  kit_.Knob(dst, Lo(kCreateServer), Hi(kCreateServer), "CREAR SERVIDOR", Style::Primary, true, pointer);
  kit_.Knob(dst, Lo(kOpenRepoButton), Hi(kOpenRepoButton), "ABRIR REPO", Style::Secondary, true, pointer);
  if (own.games.empty()) {
    // An empty list means "no games yet" only once own.listed is set. Until then nothing is drawn
    // here, so the invitation to create a first game doesn't show before it is known to be true.
    if (!own.listed) return;
    kit_.Glass(dst, {124, 150}, {994, 350}, 14);
    kit_.Letter(dst, "Todavía no creaste ningún juego", 148, 172, Type::Display, kGold, Align::Start, 20,
                700);
    lines(
        dst,
        "Armá el tuyo a partir de una base o desde cero. Corre en tu máquina, entrás como GM y lo cambiás en "
        "Modo Estudio, con Diradi 1 a tu lado.",
        148, 212, 822, 14, 400, kBright, 21);
    kit_.Knob(dst, Lo(kEmptyCreate), Hi(kEmptyCreate), "CREAR SERVIDOR", Style::Primary, true, pointer);
    return;
  }
  // Cards go through this clip, so one scrolled partly past the top is cut at 146 and can't paint
  // over the heading and buttons above.
  const render::Canvas clip = dst.Clip({85, 146, 1024, 600});
  for (size_t i = 0; i < own.games.size(); ++i) {
    const gfx::Rect r = GameCard(int(i), own.scroll);
    // Skips cards that lie wholly outside the visible band. A card running from 590 to 790 still
    // passes both tests and the clip cuts its lower part; one starting at 601 is left out.
    if (r.Y1 >= kGamesTop && r.Y0 <= 600) gameCard(clip, own, r, own.games[i], pointer);
  }
}

void View::gameCard(const render::Canvas& dst, const OwnGamesTab& own, const gfx::Rect& r,
                    const localgame::Game& game, const widgets::Pointer& pointer) {
  // A game without facts gives null here and is drawn like a local one, with the LOCAL label and
  // the upload pill naming Tarvik.
  const localgame::Facts* facts = own.FactsOf(game.ID);
  // True only when facts is not null, so every later use of facts->Origin has to stay behind a
  // test of this flag.
  const bool outside = facts && !facts->Origin.empty();
  const launcherkit::Realm realm = launcherkit::RealmOf(game.World);
  kit_.Glass(dst, Lo(r), Hi(r), 12);
  // The cover goes over the top 96 of the glass. The labels come after it, as they lie on the
  // picture and would be hidden by it otherwise.
  kit_.Blit(dst, Cover(kit_, dst, r.X1 - r.X0, 96, realm), r.X0, r.Y0);
  coverLabel(dst, outside ? "REPO" : "LOCAL", r.X0 + 10, r.Y0 + 8, kGold);
  const double width = r.X1 - r.X0;
  // The key carries what tells one card's text from another's: whether the game started empty and
  // the realm's name.
  const std::string& world = memo(Key("world|{}|{}", game.From == "vacio", realm.Name), [&] {
    return kit_.Fit(
        game.From == "vacio" ? "Juego vacío · " + std::string(realm.Name) : std::string(realm.Name),
        Type::Text, 11, 600, width - 152);
  });
  coverLabel(dst, world, r.X0 + 10, r.Y0 + 66, kBright);
  if (widgets::CursorIn(pointer, r)) kit_.StrokeRound(dst, Lo(r), Hi(r), Fade(kGold, 0.45), 12, 1);
  kit_.Letter(dst, kit_.Fit(game.Name, Type::Text, 15, 700, width - 24), r.X0 + 12, r.Y0 + 106, Type::Text,
              kBright, Align::Start, 15, 700);
  const int64_t now = int64_t(std::time(nullptr));
  const int64_t made = game.Created.Unix();
  // A creation time ahead of this machine's clock counts as zero elapsed: now 1000 and made 1060
  // give -60, which becomes 0. Without a character, its separator is left out too.
  const std::string line = (game.Character.empty() ? std::string() : game.Character + " · ") + "Creado " +
                           Ago(std::max<int64_t>(0, now - made));
  kit_.Letter(dst, kit_.Fit(line, Type::Text, 12, 400, width - 24), r.X0 + 12, r.Y0 + 129, Type::Text, kDim,
              Align::Start, 12, 400);
  const GameButtons b = GameButtonsOf(r);
  kit_.Knob(dst, Lo(b.Play), Hi(b.Play), "JUGAR", Style::Primary, true, pointer);
  kit_.Knob(dst, Lo(b.Studio), Hi(b.Studio), "ESTUDIO", Style::Secondary, true, pointer);
  pill(dst, b.Folder, "Carpeta", kBright, pointer);
  // The key is the origin, or empty for a local game, so cards that upload to the same place share
  // one label. The function reads facts only when outside holds.
  const std::string& up = memo(Key("up|{}", outside ? facts->Origin : std::string()), [&] {
    return outside ? "Subir a " + HostName(facts->Origin) : std::string("Subir a Tarvik");
  });
  pill(dst, b.Upload, up, kGold, pointer);
  // own.confirm holds the ID of a single game, so at most the card with that ID asks for
  // confirmation, in red.
  const bool armed = own.confirm == game.ID;
  pill(dst, b.Delete, armed ? "¿Seguro?" : "Borrar", armed ? kRed : kBright, pointer);
}

void View::busy(const render::Canvas& dst, const OwnGamesTab& own, const widgets::Pointer& pointer,
                uint64_t frame) {
  render::FillRect(dst, 0, 0, 1024, 600, kShade);
  kit_.Glass(dst, {324, 190}, {784, 410}, 18);
  kit_.Tracked(dst, kit_.Fit(own.name, Type::Display, 22, 900, 412), 554, 214, Type::Display, kGold,
               Align::Center, 22, 900, 1.5);
  // Both arms are string_view, which gives the conditional one type and avoids copying the stage
  // text. The fallback shows until the job reports a stage.
  kit_.Letter(dst,
              own.shown.Stage.empty() ? std::string_view("Preparando...") : std::string_view(own.shown.Stage),
              554, 254, Type::Text, kDim, Align::Center, 13, 400);
  ProgressBar(kit_, dst, {354, 286}, {754, 296}, frame, own.shown);
  kit_.Knob(dst, Lo(kBusyCancel), Hi(kBusyCancel), "Cancelar", Style::Secondary, true, pointer);
}

// One flag, working, drives the dialog: it decides the state of the address field, which message
// is shown, whether ABRIR is live and what the closing button says.
void View::repoDialog(const render::Canvas& dst, const RepoDialog& repo, const widgets::Pointer& pointer,
                      uint64_t frame) {
  const bool working = repo.Working();
  render::FillRect(dst, 0, 0, 1024, 600, kShade);
  kit_.Glass(dst, {324, 130}, {784, 470}, 18);
  kit_.Letter(dst, "Abrir un repositorio", 348, 152, Type::Display, kGold, Align::Start, 20, 700);
  lines(dst,
        fmt::format(
            "Pegá (Ctrl+V) la carpeta de un clon o la dirección del repositorio de una base ({}). Usa tu "
            "git y tus credenciales: cada Publicar del Studio es un commit tuyo en main que sube solo y "
            "llega a los jugadores.",
            kRepoExample),
        348, 188, 412, 13, 400, kDim, 19, 4);
  kit_.Inset(dst, repo.where, fmt::format("{} o la carpeta de tu clon", kRepoExample), !working, frame);
  // Progress and outcome share the same spot, so just one of them is drawn. The outcome is red
  // after a failure and gold otherwise.
  if (working) {
    lines(dst, repo.stage, 348, 334, 412, 13, 500, kDim, 18, 3);
  } else {
    lines(dst, repo.said, 348, 334, 412, 13, 500, repo.failed ? kRed : kGold, 18, 3);
  }
  kit_.Knob(dst, Lo(kRepoOpen), Hi(kRepoOpen), "ABRIR", Style::Primary, !working, pointer);
  // The closing button stays live in both states, since it is also the way to cancel work under
  // way.
  kit_.Knob(dst, Lo(kRepoClose), Hi(kRepoClose), working ? "Cancelar" : "Cerrar", Style::Link, true, pointer);
}

// Shows where the game will go, then one status message, the buttons and a footer. The footer
// depends on the destination alone and stays the same while an upload runs.
void View::uploadDialog(const render::Canvas& dst, const UploadDialog& up, const widgets::Pointer& pointer,
                        uint64_t frame) {
  const bool idle = !up.Working();
  render::FillRect(dst, 0, 0, 1024, 600, kShade);
  kit_.Glass(dst, {324, 90}, {784, 510}, 18);
  const std::string& title = memo(Key("uptitle|{}", up.facts.Origin), [&] {
    return up.Outside() ? "Subir a " + HostName(up.facts.Origin) : std::string("Subir a Tarvik");
  });
  kit_.Letter(dst, title, 348, 112, Type::Display, kGold, Align::Start, 20, 700);
  kit_.Letter(dst, kit_.Fit(up.game.Name, Type::Text, 14, 600, 412), 348, 146, Type::Text, kBright,
              Align::Start, 14, 600);
  // The destination is picked in order: the outside origin, then a remote already set, then a new
  // project. Only the last case shows a name field, because in the other two the address is
  // already settled.
  if (up.Outside()) {
    kit_.Letter(dst,
                kit_.Fit("Se sube a " + localgame::ShowAddress(up.facts.Origin) + " (main)", Type::Text, 13,
                         400, 412),
                348, 174, Type::Text, kDim, Align::Start, 13, 400);
  } else if (!up.facts.Remote.empty()) {
    kit_.Letter(dst, kit_.Fit("Se sube a " + up.facts.Remote, Type::Text, 13, 400, 412), 348, 174, Type::Text,
                kDim, Align::Start, 13, 400);
  } else {
    kit_.Letter(dst, "Nombre del proyecto (tarvik://tu-cuenta/nombre)", 348, 172, Type::Text, kDim,
                Align::Start, 12, 500);
    kit_.Inset(dst, up.name, "nombre-del-proyecto", idle, frame);
  }
  if (!idle) {
    lines(dst, up.stage, 348, 246, 412, 13, 500, kDim, 18, 4);
  } else if (up.failed) {
    // Failure is tested before the text, so a failed upload never falls through to the gold
    // message or the hints below.
    lines(dst, up.said, 348, 246, 412, 13, 500, kRed, 18, 4);
  } else if (!up.said.empty()) {
    lines(dst, up.said, 348, 246, 412, 13, 500, kGold, 18, 4);
  } else {
    std::string warn;
    // The hints go from the most basic need to the most specific, and only the first that applies
    // is shown. Without git, for instance, the media warning stays hidden even if facts.Own has
    // paths. If none applies, warn stays empty.
    if (!up.facts.Repo.Git) {
      warn = "instalá git para guardar versiones y subir tu juego";
    } else if (!up.facts.Repo.Repo) {
      warn = "Este juego todavía no guarda versiones: se arma la primera al abrirlo.";
    } else if (!up.facts.Own.empty()) {
      // The error value is built just to borrow its wording; it is not returned or thrown.
      warn = localgame::OwnMediaError{.Paths = up.facts.Own}.Text();
    }
    lines(dst, warn, 348, 246, 412, 13, 500, kAmber, 18, 4);
  }
  kit_.Knob(dst, Lo(kUploadGo), Hi(kUploadGo), "SUBIR", Style::Primary, idle, pointer);
  kit_.Knob(dst, Lo(kUploadClose), Hi(kUploadClose), idle ? "Cerrar" : "Cancelar", Style::Link, true,
            pointer);
  if (up.Outside()) {
    lines(dst,
          "Primero trae lo que otros subieron y actualiza assets.manifest; después empuja main con tu git y "
          "tus "
          "credenciales.",
          348, 422, 412, 12, 500, kDim, 16, 2);
    lines(dst,
          "Si es el repositorio de una base de Tarvik, su servidor la toma enseguida. Cada Publicar del "
          "Studio ya "
          "sube solo.",
          348, 462, 412, 12, 400, kFaint, 16);
  } else {
    // An empty quota line is taken as not read yet and shows the waiting text.
    lines(dst,
          up.quotaLine.empty() ? std::string_view("Leyendo tu cuota...") : std::string_view(up.quotaLine),
          348, 422, 412, 12, 500, kDim, 16, 2);
    lines(dst, "Por ahora solo se pueden usar gráficos, sonidos y música de los packs de Tarvik.", 348, 462,
          412, 12, 400, kFaint, 16);
  }
}

}  // namespace tarvik::home
