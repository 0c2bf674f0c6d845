// Every game window on the play screen over the sample world, drawn by the real interface kit, for
// the sample base's layout and the built-in one at the drawing scales 1, 1.5 and 2. Each window is
// opened the way a game opens it (a server message, a press, a key step), its record must be in the
// windows' state, and what the kit draws of it must stay on the screen. With
// TARVIK_WINDOW_SHOTS naming a folder, each frame is written there as a PNG to be looked at.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

#include "foundation/clock/clock.h"
#include "foundation/files/file.h"
#include "foundation/files/scratch.h"
#include "foundation/files/stream.h"
#include "model/serverdata/server.h"
#include "model/uilayout/keys.h"
#include "model/uilayout/layout.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/test_window.h"
#include "platform/image/codec.h"
#include "platform/net/pipe.h"
#include "support/sample_game.h"
#include "ui/app/open_game.h"
#include "ui/play/play_screen.h"

namespace tarvik::play {
namespace {

struct Shot {
  bool Sample;  // the sample base's layout, else the built-in one
  double Scale;
};

// The scale goes into the name as tenths, since gtest takes only letters, digits and underscores
// in a parameter's name: {true, 1.5} gives "sample_x15" and {false, 2} gives "builtin_x20". The
// same name begins the file name of each picture written.
std::string NameOf(const Shot& s) {
  return std::string(s.Sample ? "sample" : "builtin") + "_x" +
         std::to_string(static_cast<int>(std::lround(s.Scale * 10)));
}

// One window: how it opens and closes, and the kind of record it shows as.
struct Window {
  std::string Name;
  // Looked for in the windows' state once the window is open. It need not match Name: the bank
  // shows as "shop".
  std::string Kind;
  // Gets both sides, the screen for presses and the server's end for messages, and need only start
  // the opening: the test then runs updates until a record appears.
  std::function<void(PlayScreen&, transport::Conn&)> Open;
  std::function<void(PlayScreen&, transport::Conn&)> Close;
};

void Serve(transport::Conn& server, protocol::Message m) { ASSERT_TRUE(server.Send({std::move(m)})); }

// The first n goods of the base's items that can be carried and have a price, from slot 0.
std::vector<protocol::ShopSlot> Goods(const serverdata::Server& data, int n) {
  std::vector<protocol::ShopSlot> goods;
  if (!data.Items) return goods;
  for (const auto& [number, item] : *data.Items) {
    if (static_cast<int>(goods.size()) == n) break;
    if (item.Fixed || item.Value <= 0 || number == 1) continue;  // 1 is gold
    // The slot is the count so far, so slots run on without gaps although item numbers are passed
    // over above. Slot 2 gets a stack of 250, the others 1, 2, 4, 5 and so on.
    const int i = static_cast<int>(goods.size());
    goods.push_back({.Slot = static_cast<uint8_t>(i),
                     .Item = static_cast<uint16_t>(number),
                     .Amount = static_cast<uint16_t>(i == 2 ? 250 : 1 + i),
                     .Price = static_cast<int32_t>(item.Value),
                     .Graphic = static_cast<uint32_t>(item.Graphic),
                     .Name = item.Name});
  }
  return goods;
}

// The windows in the order the test opens them: nine for the built-in layout, eleven for the
// sample base's, which also changes several kinds and the press that chooses a good. The shop and
// bank entries keep a reference to `data`, so it must outlive the returned list.
std::vector<Window> Windows(bool sample, const serverdata::Server& data) {
  std::vector<Window> w;
  // These two return a step holding its own copy of the text, as the step runs after this function
  // has returned. This one goes through the play screen's presses, the next straight to the
  // windows.
  const auto press = [](const std::string& text) {
    return [text](PlayScreen& s, transport::Conn&) { s.Press(text); };
  };
  const auto windowPress = [](const std::string& text) {
    return [text](PlayScreen& s, transport::Conn&) { s.Windows().Press(text); };
  };
  w.push_back({"shop", sample ? "trade" : "shop",
               [&data, sample](PlayScreen& s, transport::Conn& c) {
                 Serve(c, protocol::Shop{.Kind = 1, .Slots = Goods(data, 8)});
                 // The press needs goods to choose from, so updates run until the game holds the
                 // shop, 200 at most.
                 for (int i = 0; i < 200 && !s.Game().Shop; ++i) ASSERT_TRUE(s.Update({}));
                 s.Windows().Press(sample ? "shop:goods:1" : "shop:line:1");  // a good chosen
               },
               windowPress("shop:close")});
  // The bank comes by the same message as the shop, with Kind 2, and closes by the same press.
  w.push_back({"bank", "shop",
               [&data](PlayScreen&, transport::Conn& c) {
                 Serve(c, protocol::Shop{.Kind = 2, .Slots = Goods(data, 3)});
               },
               windowPress("shop:close")});
  w.push_back({"sign", "sign",
               [](PlayScreen&, transport::Conn& c) {
                 Serve(c,
                       protocol::Sign{.Text = "Ferrow: la plaza. Al este, el bosque; al sur, la Costa Gris. "
                                              "¡Cuidado con los lobos después del anochecer!"});
               },
               windowPress("sign:close")});
  w.push_back({"skills", sample ? "skillsBase" : "skills", press("skills"), windowPress("skills:close")});
  w.push_back({"creatures", "creatures",
               [](PlayScreen&, transport::Conn& c) {
                 Serve(c, protocol::Creatures{.Names = {"Lobo gris", "Murciélago", "Araña de cueva"}});
               },
               windowPress("creature:close")});
  w.push_back({"amount", sample ? "amountBase" : "amount",
               [](PlayScreen& s, transport::Conn&) { s.Windows().AskDrop(3, 250, "Poción roja"); },
               windowPress("prompt:cancel")});
  w.push_back({"tip", "tip",
               [](PlayScreen& s, transport::Conn&) {
                 s.Windows().ShowTip(
                     "Hacé doble clic en un objeto del inventario para usarlo. Con la tecla T tirás lo que "
                     "tenés elegido; ¿querés guardar oro? Buscá al banquero de la plaza.");
               },
               windowPress("tip:ok")});
  w.push_back(
      {"options", sample ? "optionsBase" : "options", press("options"), [](PlayScreen& s, transport::Conn&) {
         // With no options form in the layout the plain close press does. With one, the button is
         // found by its action and pressed by its index: a close button third in Items gives
         // "options:item:2".
         const auto& options = s.Layout().Options;
         if (!options) {
           s.Windows().Press("options:close");
           return;
         }
         // The base's form closes through its own button.
         for (size_t i = 0; i < options->Items.size(); ++i)
           if (options->Items[i].Action == "close") s.Windows().Press("options:item:" + std::to_string(i));
       }});
  w.push_back({"dialog", sample ? "form" : "dialog",
               [](PlayScreen&, transport::Conn& c) {
                 Serve(c, protocol::Window{.Kind = clientcore::kCraftingWindow,
                                           .Title = "Herrería",
                                           .Lines = {"¿Qué querés forjar? Elegí una pieza y cuántas."},
                                           .Rows = {{.Key = 1, .Text = "Espada corta (3 lingotes)"},
                                                    {.Key = 2, .Text = "Casco de hierro (2 lingotes)"},
                                                    {.Key = 3, .Text = "Escudo azul (4 lingotes)"}},
                                           .Inputs = {{.Label = "Cantidad", .Value = "1", .Max = 3}},
                                           .Buttons = {"Forjar"}});
               },
               [](PlayScreen&, transport::Conn& c) {
                 // The server closes this one too, by a message of the same kind with Closed set.
                 Serve(c, protocol::Window{.Kind = clientcore::kCraftingWindow, .Closed = true});
               }});
  if (sample) {
    w.push_back({"sheet", "sheet", press("sheet:ayuda"), windowPress("sheet:close")});
    w.push_back({"worldmap", "worldmap", press("map"), press("map")});
  }
  return w;
}

// Members are made in this order and undone in reverse: `folder` reads `scratch`, and `log` takes
// `wall` and `console`, so each must stay below what it uses.
class WindowShots : public gfx::testing::GfxTest, public ::testing::WithParamInterface<Shot> {
 protected:
  files::ScratchFolder scratch{"shots"};
  files::Path folder = scratch.Root();
  clock::SystemWall wall;
  files::StringWriter console;
  log::Logger log{wall, &console};
};

// Draw items that show something: a box or outline that is not see-through, a text, a picture.
bool Visible(const dmgui::Draw& d) {
  // The alphas measure transparency: 0 is solid and 1 shows nothing. An item with a see-through
  // box still counts if its text, picture or outline shows.
  return (d.Alpha < 1 && !(d.Size.X <= 0 || d.Size.Y <= 0)) || (!d.Text.empty() && d.TextAlpha < 1) ||
         (!d.Image.empty() && d.ImageAlpha < 1) || (d.Stroke > 0 && d.StrokeAlpha < 1);
}

TEST_P(WindowShots, EachWindowOpensOnScreen) {
  const Shot shot = GetParam();
  auto opened = testsupport::OpenSampleGame(folder, log);
  ASSERT_TRUE(opened.has_value()) << opened.error().Text();
  auto data = serverdata::LoadServerData(opened->World.Base);
  ASSERT_TRUE(data.has_value()) << data.error().Text();
  app::App& app = *opened->App;
  // Changed before the screen's size is read below, as width, height and the scale all come from
  // the layout in use.
  if (!shot.Sample) {
    ASSERT_TRUE(app.UseInterface(uilayout::BuiltinLayout(), uilayout::BuiltinKeys()));
  }

  auto [client, end] = net::Pipe();
  auto server = transport::NewConn(std::move(end));
  protocol::Schema schema;
  schema.Inventory = 20;
  schema.Spells = 10;
  schema.Skills = {"Magia",      "Combate con armas", "Tácticas",    "Defensa con escudos",
                   "Arquería",   "Meditar",           "Tala",        "Pesca",
                   "Minería",    "Herrería",          "Carpintería", "Comercio",
                   "Navegación", "Supervivencia"};
  schema.MaxSkill = 100;
  protocol::Inventory inventory;
  for (const protocol::ShopSlot& g : Goods(*data, 6))
    inventory.Slots.push_back({.Slot = g.Slot,
                               .Item = g.Item,
                               .Amount = g.Amount,
                               .Equipped = g.Slot == 0,
                               .Graphic = g.Graphic,
                               .Name = g.Name});
  protocol::Skills skills{.Points = 7};
  // Fourteen skills get 0, 7, 14 and so on up to 91, all within MaxSkill, one value for each name
  // in the schema.
  for (size_t i = 0; i < schema.Skills.size(); ++i)
    skills.Values.push_back(static_cast<uint8_t>(i * 7 % 100));
  ASSERT_TRUE(server->Send(
      {protocol::EnterWorld{.ID = 1}, protocol::ChangeMap{.Map = 1, .Name = "Costa"},
       protocol::Spawn{
           .ID = 1, .Name = "Ana", .X = 58, .Y = 45, .Heading = 3, .Look = {.Body = 1, .Head = 1}},
       protocol::Stats{.Gold = 1234, .Level = 3}, inventory, skills}));
  auto game = std::make_unique<clientcore::Game>(
      clientcore::GameContent::Of(std::make_shared<const content::Shared>(app.Assets().Shared), nullptr));
  game->Use(schema);
  // The link is given the game itself, not the pointer. Moving `game` into the screen below hands
  // over ownership and leaves the object where it is.
  auto link = clientcore::Link::Resume(std::move(client), *game);
  ASSERT_TRUE(link) << link.error().Text();
  const auto& logical = app.Layout().Screen;
  const int width = static_cast<int>(logical.Width), height = static_cast<int>(logical.Height);
  // An outside size of the logical size times the scale makes the application settle on that
  // scale: 800 by 600 at 1.5 would ask for 1200 by 900. `fitted` is then the size of the picture
  // drawn below.
  const gfx::Size fitted = app.Layout(static_cast<int>(std::lround(width * shot.Scale)),
                                      static_cast<int>(std::lround(height * shot.Scale)));
  ASSERT_DOUBLE_EQ(app.Scale(), shot.Scale);
  PlayScreen screen(app, std::move(*link), std::move(game));
  // The sleep after each update gives messages time to cross the pipe, so a wait of 200 ticks
  // lasts at least 200 ms.
  const auto ticks = [&](int n) {
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(screen.Update({}));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  for (int i = 0; i < 200 && !screen.Game().Ready(); ++i) ticks(1);
  ASSERT_TRUE(screen.Game().Ready());
  ticks(3);
  screen.Windows().CloseTip();  // the entry tip is a window of its own below
  ticks(2);
  // The loop below reads an empty state as "nothing open"; a window left here would end the first
  // wait for opening at once.
  ASSERT_EQ(screen.Windows().State(), "");

  const size_t idle = screen.Core().GUI().size();  // the game screen with no window open
  auto binding = window_->Bind();
  // Null when the variable is unset: each frame is still drawn, but none is written.
  const char* out = std::getenv("TARVIK_WINDOW_SHOTS");
  for (const Window& w : Windows(shot.Sample, *data)) {
    SCOPED_TRACE(w.Name);
    w.Open(screen, *server);
    for (int i = 0; i < 100 && screen.Windows().State().empty(); ++i) ticks(1);
    ticks(4);
    ASSERT_TRUE(screen.Core().Running()) << screen.Core().Failure();
    const std::string state = screen.Windows().State();
    // The closing quote matters: "kind":"options" must not be found in "kind":"optionsBase".
    EXPECT_NE(state.find("\"kind\":\"" + w.Kind + "\""), std::string::npos) << state;

    // Whatever the kit shows stands on the screen, not beyond its edges.
    const auto& list = screen.Core().GUI();
    ASSERT_FALSE(list.empty());
    size_t shown = 0;
    for (const dmgui::Draw& d : list) {
      if (!Visible(d) || d.Pos.X <= -10000) continue;  // the click catcher under a window
      // Only the part inside the item's clip is judged: a box from 10 to 110 clipped at 60 counts
      // as 10 to 60. An item without width or height comes out empty and is passed over.
      const double x0 = std::max(d.Pos.X, d.Clip.Min.X), y0 = std::max(d.Pos.Y, d.Clip.Min.Y);
      const double x1 = std::min(d.Pos.X + d.Size.X, d.Clip.Max.X),
                   y1 = std::min(d.Pos.Y + d.Size.Y, d.Clip.Max.Y);
      if (x1 <= x0 || y1 <= y0) continue;  // clipped away entirely
      ++shown;
      // The limits are the layout's logical size, so they are the same at each scale. Touching an
      // edge is allowed.
      EXPECT_TRUE(x0 >= 0 && y0 >= 0 && x1 <= width && y1 <= height)
          << "'" << d.Text << d.Image << "' at " << x0 << "," << y0 << " to " << x1 << "," << y1;
    }
    // Without this the loop above would pass when it had checked nothing.
    EXPECT_GT(shown, 0u);
    EXPECT_GT(list.size(), idle) << "the window added nothing to the kit's drawing";

    gfx::Image image = gfx::Image::New(fitted.Width, fitted.Height);
    gfx::Fill(image, app::kScreenBack);  // as the application draws its screen
    screen.Draw(render::Canvas::Screen(image, app.Scale()));
    if (out) {
      const std::string name = NameOf(shot) + "_" + w.Name + ".png";
      ASSERT_TRUE(image::WritePng(files::Path(out) / name, gfx::ReadPixels(image)));
    }

    w.Close(screen, *server);
    // The next window's wait for opening relies on this one being gone; otherwise its check would
    // read the old record.
    for (int i = 0; i < 100 && !screen.Windows().State().empty(); ++i) ticks(1);
    EXPECT_EQ(screen.Windows().State(), "") << "left open";
  }
}

// gtest needs the names to differ: two shots of one layout whose scales round to the same tenths,
// such as 1.5 and 1.52, would clash.
INSTANTIATE_TEST_SUITE_P(Layouts, WindowShots,
                         ::testing::Values(Shot{true, 1}, Shot{true, 1.5}, Shot{true, 2}, Shot{false, 1},
                                           Shot{false, 1.5}, Shot{false, 2}),
                         [](const ::testing::TestParamInfo<Shot>& info) { return NameOf(info.param); });

}  // namespace
}  // namespace tarvik::play
