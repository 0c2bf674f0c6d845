/*
 * Drives a session through two background jobs, polled once per Update. The join's result either
 * goes to character creation or starts the entering job, whose link and game then go to the play
 * screen. A failure or Escape drops both jobs before leaving, and a result nobody collects has its
 * connection closed by closeLate.
 */
#include "ui/enter/enter_screen.h"

#include <utility>

#include "ui/enter/enter.h"
#include "ui/widgets/problem.h"

namespace tarvik::enter {
namespace {

// A connection that arrives after nobody waits for it is closed.
template <class T>
void closeLate(Result<T>&& late) {
  if (late && late->Link) late->Link->Close();
}

}  // namespace

EnterScreen::EnterScreen(app::App& app, tasks::Crew& crew, widgets::Sans sans, std::string character,
                         bool create)
    : app_(app), crew_(crew), sans_(std::move(sans)), name_(std::move(character)), create_(create) {
  // The join function is copied into the job, so the background work never reaches back into the
  // application or this screen.
  joining_ = tasks::Job<app::Joined>::Start(
      crew_,
      [join = app_.Join()](const tasks::StopToken&) -> Result<app::Joined> {
        if (!join) return Fail("no hay un servidor al que conectarse");
        return join();
      },
      closeLate<app::Joined>);
}

EnterScreen::~EnterScreen() { drop(); }

void EnterScreen::startEntering(app::Joined joined) {
  // Built here rather than in the job because it reads the application, and before the link is
  // moved away below.
  std::unique_ptr<clientcore::Game> game = NewGame(app_, joined.Link->Welcome());
  entered_ = true;
  entering_ = tasks::Job<Entered>::Start(
      crew_,
      [link = std::move(joined.Link), game = std::move(game),
       name = name_](const tasks::StopToken&) mutable -> Result<Entered> {
        auto in = Enter(*link, std::move(game), protocol::Login{.Name = name});
        if (!in) {
          // A failed result carries no link, so closeLate could not close this one.
          link->Close();
          return Fail(in.error());
        }
        return Entered{std::move(link), std::move(*in)};
      },
      closeLate<Entered>);
}

Result<> EnterScreen::Update(const gfx::Input& input) {
  ++frames_;
  if (auto joined = joining_.Poll()) {
    if (!*joined) {
      fail(joined->error());
    } else if (create_) {
      if (!app_.Screens().Create) {
        (*joined)->Link->Close();
        fail(Errorf("character creation is not available here"));
      } else {
        app_.OpenCreate(std::move((*joined)->Link));
      }
    } else {
      startEntering(std::move(**joined));
    }
    return {};
  }
  if (auto entered = entering_.Poll()) {
    if (!*entered) {
      fail(entered->error());
      return {};
    }
    app_.SetPlayed(name_);
    app_.Show(app_.Screens().Play(app_, std::move((*entered)->Link), std::move((*entered)->Game), name_));
    return {};
  }
  // Reached only on a frame when neither job delivered; a result that arrives together with Escape
  // wins.
  if (input.JustPressed(gfx::Key::Escape)) giveUp();
  return {};
}

// The departure is the last thing done: the leave function may end the session.
void EnterScreen::fail(const Error& error) {
  drop();
  app_.Leave({.Message = widgets::Problem(error), .Failed = true});
}

void EnterScreen::giveUp() {
  drop();
  app_.Leave({});
}

// Runs from fail, giveUp, Close and the destructor, so it has to be harmless when repeated.
void EnterScreen::drop() {
  joining_ = {};
  entering_ = {};
}

std::string_view EnterScreen::Showing() const {
  // The count runs across both jobs and is not reset: if the join took 40 frames, "Entrando..."
  // shows at once.
  if (frames_ < kQuietFrames) return {};
  return entered_ ? "Entrando..." : "Conectando...";
}

void EnterScreen::Draw(const render::Canvas& canvas) {
  const std::string_view text = Showing();
  if (text.empty() || !sans_) return;
  gfx::Size size = app_.Outer();
  if (size.Width <= 0 || size.Height <= 0) size = app_.GameView();
  widgets::Write(canvas, sans_, text, size.Width / 2.0, size.Height / 2.0, {150, 150, 150, 255},
                 gfx::Align::Center, 11);
}

}  // namespace tarvik::enter
