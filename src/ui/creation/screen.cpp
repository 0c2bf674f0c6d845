/*
 * Runs the creation form tick by tick: Update collects finished background jobs, hands the form's
 * state to the interface engine for one frame and applies the presses that come back. Rolling,
 * joining again and creating each start a job, and takeResults picks up what it returns. closed_
 * marks the end, either by leaving or by handing the link to the play screen, so code after a call
 * that may end the screen checks it again. A departure waits in ending_ until the tick's work is
 * over.
 */
#include "ui/creation/screen.h"

#include <algorithm>

#include "foundation/json/json.h"
#include "foundation/text/numbers.h"
#include "ui/keys/key_codes.h"
#include "ui/widgets/problem.h"

namespace tarvik::creation {

// Lines "a" and "b" become one text with a line break between them; with no lines Failure stays
// empty and Failed gives its fixed text. The engine is switched off but kept, so it still has to
// be closed.
void Kit::Stop(const std::vector<std::string>& lines) {
  Failure.clear();
  for (const std::string& line : lines) Failure.append(Failure.empty() ? "" : "\n").append(line);
  if (Engine) Engine->SwitchOff();
}

void Kit::Close() {
  if (Engine) Engine->Close();
}

// Members are built in declaration order: host_ takes over the host before its schema is read, and
// link_ is filled before form_ asks it for the welcome, so the link must not be null.
CreateScreen::CreateScreen(app::App& app, std::unique_ptr<clientcore::Link> link, Host host)
    : app_(app),
      host_(std::move(host)),
      link_(std::make_shared<Held>(Held{std::move(link)})),
      form_(app.Layout().CreateScreen(), link_->Link->Welcome().Schema, host_.Schema.get()) {
  if (host_.StartKit) {
    KitStart started = host_.StartKit(form_.Layout());
    kit_.Engine = std::move(started.Engine);
    kit_.Failure = std::move(started.Failure);
  }
  if (host_.Built) host_.Built(*this);
}

CreateScreen::~CreateScreen() { Close(); }

std::unique_ptr<CreateScreen> NewCreateScreen(app::App& app, std::unique_ptr<clientcore::Link> link,
                                              Host host) {
  return std::make_unique<CreateScreen>(app, std::move(link), std::move(host));
}

std::unique_ptr<app::Screen> OpenCreateScreen(app::App& app, std::unique_ptr<clientcore::Link> link,
                                              Host host) {
  auto screen = NewCreateScreen(app, std::move(link), std::move(host));
  screen->Roll();
  return screen;
}

// A second call does nothing, which lets both leave and the destructor call it. A task still
// waiting on the link holds its own share of it and ends once the link is closed here.
void CreateScreen::Close() {
  if (closed_) return;
  closed_ = true;
  kit_.Close();
  if (link_ && link_->Link) link_->Link->Close();
  rolling_.Abandon();
  creating_.Abandon();
  renewing_.Abandon();
}

bool CreateScreen::linkClosed() const { return !link_ || !link_->Link || link_->Link->Closed(); }

bool CreateScreen::pressed(std::string_view press) const {
  return std::ranges::find(presses_, press) != presses_.end();
}

CreationState CreateScreen::State() const {
  return form_.State(app_.Assets().Shared.Animations.Heads, host_.Measure);
}

void CreateScreen::Roll() {
  if (linkClosed()) {
    renew();
    return;
  }
  rolling_ = tasks::Job<protocol::Dice>::Start(
      *host_.Crew, [held = link_](const tasks::StopToken&) { return held->Link->Roll(); });
}

void CreateScreen::renew() {
  if (!host_.Rejoin) {
    // The game process joined with the one ticket the launcher handed it; a second join could
    // only fail, so the session ends here with the reason, and the launcher can start it anew.
    leave({.Message = std::string(kConnectionLost), .Failed = true});
    return;
  }
  form_.Said = kRenewing;
  renewing_ = tasks::Job<Renewed>::Start(
      *host_.Crew, [rejoin = host_.Rejoin](const tasks::StopToken&) -> Result<Renewed> {
        TRY(std::unique_ptr<clientcore::Link> link, rejoin());
        // The new link is handed over only together with its dice. When the roll fails, the link
        // is closed and link_ keeps the old one, so the next press finds it closed and joins
        // again.
        auto dice = link->Roll();
        if (!dice) {
          link->Close();
          return Fail(std::move(dice.error()));
        }
        return Renewed{std::make_shared<Held>(Held{std::move(link)}), *dice};
      });
}

void CreateScreen::create() {
  // Free points are checked before the link, so a character that cannot be sent yet does not cause
  // a new join. Clearing Details returns a two-page form to its first page, where skill presses
  // are applied.
  const std::string unspent = UnspentMessage(form_.Free(), app_.Assets().Texts);
  if (!unspent.empty() && !form_.Layout().Skills.Later) {
    form_.Said = form_.Unspent = unspent;
    form_.Details = false;
    return;
  }
  if (linkClosed()) {
    renew();
    return;
  }
  protocol::CreateCharacter message = form_.Message();
  creatingName_ = message.Name;
  form_.Said = kCreating;
  // NewGame runs here on the frame loop, while the captures are built; only Enter runs in the
  // task.
  creating_ = tasks::Job<std::unique_ptr<clientcore::Game>>::Start(
      *host_.Crew, [held = link_, enter = host_.Enter, game = host_.NewGame(link_->Link->Welcome()),
                    message = std::move(message)](const tasks::StopToken&) mutable {
        return enter(*held->Link, std::move(game), message);
      });
}

void CreateScreen::leave(app::Departure departure) {
  Close();
  if (!ending_) ending_ = std::move(departure);
}

void CreateScreen::takeResults() {
  if (auto rolled = rolling_.Poll()) {
    if (*rolled) {
      form_.Dice = **rolled;
    } else {
      form_.Said = widgets::Problem(rolled->error());
    }
  }
  if (auto renewed = renewing_.Poll()) {
    if (*renewed) {
      if (link_ && link_->Link) link_->Link->Close();
      link_ = std::move((*renewed)->Link);
      form_.Dice = (*renewed)->Dice;
      form_.Said = kRenewed;
      // With fixed attributes on show the new dice change nothing the player must look at, so
      // creation goes on at once. Otherwise kRenewed stays and the player presses again.
      if (form_.Shown().Shown) create();
    } else {
      form_.Said = widgets::Problem(renewed->error());
    }
  }
  if (auto created = creating_.Poll()) {
    if (*created) {
      app_.SetPlayed(creatingName_);
      kit_.Close();
      // The link leaves the shared holder and closed_ is set before Show, so a later Close returns
      // early and the connection stays open for the play screen.
      std::unique_ptr<clientcore::Link> link = std::move(link_->Link);
      closed_ = true;
      rolling_.Abandon();
      renewing_.Abandon();
      app_.Show(app_.Screens().Play(app_, std::move(link), std::move(**created), creatingName_));
    } else {
      form_.Said = widgets::Problem(created->error());
    }
  }
}

Result<> CreateScreen::Update(const gfx::Input& input) {
  step(input);
  if (ending_) {
    // The departure may end the application and this screen with it: nothing after it.
    app::App& app = app_;
    app::Departure departure = std::move(*ending_);
    ending_.reset();
    app.Leave(std::move(departure));
  }
  return {};
}

void CreateScreen::step(const gfx::Input& input) {
  if (closed_) return;
  takeResults();
  if (closed_) return;
  presses_.clear();
  const bool escape = input.JustPressed(gfx::Key::Escape);
  if (!kit_.Running()) {
    if (escape) leave({});
    return;
  }
  coreFrame(host_.ReadGUI ? host_.ReadGUI(input) : std::vector<dmgui::InputEvent>{});
  if (form_.Details) {
    detailsUpdate(input);
    return;
  }
  if (Creating() || Renewing()) return;
  if (pressed("back") || escape) {
    leave({});
    return;
  }
  if (Rolling()) return;
  // Read now because chooseCore empties presses_. The frame's other presses are applied before
  // create runs, so points given in the same frame count.
  const bool createPressed = pressed("create");
  if (form_.TwoPages()) {
    chooseCore(input);
    if (createPressed && !closed_) {
      form_.Details = true;
      form_.Said.clear();
    }
  } else {
    form_.Name.Update(input);
    chooseCore(input);
    if (createPressed && !closed_) create();
  }
}

void CreateScreen::detailsUpdate(const gfx::Input& input) {
  if (Creating()) return;
  if (pressed("details:back") || input.JustPressed(gfx::Key::Escape)) {
    form_.Details = false;
    return;
  }
  form_.Name.Update(input);
  const bool enter = input.JustPressed(gfx::Key::Return) && !keys::AltHeld(input);
  if (pressed("details:create") || enter) create();
}

void CreateScreen::chooseCore(const gfx::Input& input) {
  const std::vector<std::string> presses = std::move(presses_);
  presses_.clear();
  for (const std::string& press : presses) {
    if (form_.Apply(press) == Wants::Roll) {
      Roll();
      if (closed_) return;
    }
  }
  form_.Recount(app_.Assets().Texts);
  form_.FollowHelp(app_.CursorAt(input.Cursor));
}

// The state is encoded before this frame's presses are applied, so what they change reaches the
// interface a frame later.
void CreateScreen::coreFrame(std::vector<dmgui::InputEvent> events) {
  auto state = json::Encode(State());
  if (!state) {
    app_.Log().Printf("client GUI: {}", state.error().Text());
    return;
  }
  ++tick_;
  exchange::Input in;
  in.View.Tick = tick_;
  gfx::Size size = host_.WindowSize ? host_.WindowSize() : gfx::Size{};
  if (size.Width == 0 || size.Height == 0) {
    const auto& screen = app_.Layout().Screen;
    size = {text::SatCast<int>(screen.Width), text::SatCast<int>(screen.Height)};
  }
  in.View.Screen = {0, 0, size.Width, size.Height};
  in.View.Panel = exchange::Panel{.State = std::move(*state)};
  in.GUI = std::move(events);
  exchange::Output out = kit_.Engine->Frame(in);
  if (out.GUISet) kit_.GUI = std::move(out.GUI);
  for (const std::string& line : out.Log) app_.Log().Printf("client GUI: {}", line);
  for (const std::string& line : out.Reports) app_.Log().Printf("client GUI: {}", line);
  // A report stops the interface and drops the presses of the same frame, so step finds none to
  // act on.
  if (!out.Reports.empty()) {
    kit_.Stop(out.Reports);
    return;
  }
  presses_.insert(presses_.end(), std::make_move_iterator(out.Presses.begin()),
                  std::make_move_iterator(out.Presses.end()));
}

void CreateScreen::Draw(const render::Canvas& canvas) {
  if (kit_.Running()) {
    if (host_.DrawGUI) host_.DrawGUI(canvas, kit_.GUI, tick_);
  } else if (host_.DrawFailure) {
    host_.DrawFailure(canvas, kit_.Failed());
  }
}

}  // namespace tarvik::creation
