/*
 * Runs the account forms as one screen whose mode decides which fields, labels and request apply.
 * Each Update first collects finished jobs through poll, then, unless one is still pending,
 * handles typing, clicks and keys; act checks the fields and starts the job for the mode. Jobs
 * work on copies of the typed values, and their results touch the screen only in poll. The fields
 * are shared by the modes, so an e-mail typed to log in is still there to confirm or reset. A
 * password is kept aside between log-in or creation and confirmation, so that a confirmed account
 * can enter at once.
 */
#include "ui/shell/login.h"

#include "foundation/text/words.h"
#include "ui/launcherkit/scenery.h"
#include "ui/shell/look.h"
#include "ui/widgets/problem.h"

namespace tarvik::shell {
namespace {

using launcherkit::Style;
using launcherkit::Type;
using W = LoginScreen::Which;

constexpr std::string_view kNoDirectory =
    "Este cliente no tiene la dirección del servicio de cuentas: inicialo con --id o con VEXAL_ID.";

// A confirmation with no password kept: the player logs in by hand.
constexpr ErrorKind kConfirmed{"confirmed"};

struct ModeRow {
  std::vector<W> fields;
  std::vector<std::string_view> placeholders;
  std::string_view button;
  std::string_view title;
};

// Rows stand in the order of LoginMode's values, which index the table directly: Forgot is 3 and
// gives the fourth row. A new mode needs its row at the same position, with as many placeholders
// as fields.
const ModeRow& rowOf(LoginMode mode) {
  static const ModeRow kRows[] = {
      {{W::kEmail, W::kPassword}, {"Email", "Contraseña"}, "ENTRAR", "Una cuenta para todos los servidores"},
      {{W::kEmail, W::kName, W::kPassword},
       {"Email", "Nombre público", "Contraseña (8 o más)"},
       "CREAR CUENTA",
       "Creá tu cuenta de vexal"},
      {{W::kCode}, {"Código que te mandamos por mail"}, "CONFIRMAR", "Confirmá tu email"},
      {{W::kEmail}, {"Email de tu cuenta"}, "MANDAR CÓDIGO", "Recuperá tu contraseña"},
      {{W::kCode, W::kPassword},
       {"Código que te mandamos por mail", "Contraseña nueva (8 o más)"},
       "CAMBIAR",
       "Elegí una contraseña nueva"},
  };
  return kRows[static_cast<int>(mode)];
}

bool altHeld(const gfx::Input& input) {
  return input.Held(gfx::Key::LeftAlt) || input.Held(gfx::Key::RightAlt);
}

}  // namespace

LoginScreen::LoginScreen(Shell& shell, std::string message) : sh_(shell), message_(std::move(message)) {
  // Indexed by Which: 254 for the e-mail, 20 for the name, 72 for the password and 12 for the
  // code.
  constexpr int64_t kMax[] = {254, 20, 72, 12};
  for (size_t i = 0; i < fields_.size(); ++i) fields_[i].Max = kMax[i];
  fields_[kPassword].Look.Secret = true;
  fields_[kEmail].Value = sh_.Prefs().Account;
  setMode(LoginMode::LogIn);
  // Said before anything is typed: no request could go anywhere.
  if (!sh_.Config().Dir && message_.empty()) {
    message_ = std::string(kNoDirectory);
    failed_ = true;
  }
}

std::vector<LoginScreen::Which> LoginScreen::Fields() const { return rowOf(mode_).fields; }

std::string LoginScreen::trimmed(Which which) const {
  return std::string(text::TrimSpace(fields_[which].Value));
}

// Lays the form out from the top, 54 per field, and hangs the rest from the y reached. Log-in has
// two fields, so y ends at 308, the button spans 314 to 364 and the panel ends at 422; Create has
// three and its panel ends at 476. Field values and the message are left alone, so callers clear
// or set those themselves.
void LoginScreen::setMode(LoginMode mode) {
  mode_ = mode;
  focus_ = 0;
  int y = 200;
  for (const W which : rowOf(mode).fields) {
    fields_[which].Rect = {354, y, 670, y + 44};
    y += 54;
  }
  submit_ = {{354, y + 6, 670, y + 56}, std::string(rowOf(mode).button)};
  if (mode == LoginMode::LogIn) {
    switchMode_ = {{354, y + 74, 506, y + 96}, "Crear cuenta"};
    forgot_ = {{518, y + 74, 670, y + 96}, "Olvidé la contraseña"};
  } else {
    switchMode_ = {{354, y + 74, 670, y + 96}, "Volver a entrar"};
  }
  panel_ = {322, 96, 702, y + 114};
  quit_ = {{914, 560, 1004, 586}, "Salir"};
}

// Starts the request of the current mode. Update calls it only when no job is pending, so a job is
// not replaced halfway.
void LoginScreen::act() {
  for (const W which : Fields()) {
    // A password of spaces alone counts as empty, though otherwise it is sent exactly as typed,
    // unlike the trimmed e-mail, name and code.
    if (trimmed(which).empty()) {
      message_ = "Completá todos los campos.";
      failed_ = true;
      return;
    }
  }
  message_ = "Un momento...";
  failed_ = false;
  // Everything the job needs is copied into locals, so its lambda does not reach into the screen.
  // The clock goes by pointer and has to outlive the job.
  const std::shared_ptr<Directory> dir = sh_.Config().Dir;
  const clock::Monotonic* clock = &sh_.Clock();
  const std::string email = trimmed(kEmail), name = trimmed(kName), code = trimmed(kCode);
  const auto limited = [clock](const tasks::StopToken& stop) { return stop.WithTimeout(*clock, kIdLimit); };
  const auto noDirectory = [] { return Fail("{}", kNoDirectory); };
  switch (mode_) {
    case LoginMode::LogIn:
      // Empties the visible field at once; the copy in kept_ serves this job and a confirmation
      // that may follow.
      kept_ = std::exchange(fields_[kPassword].Value, "");
      session_ = tasks::Job<idclient::Session>::Start(
          sh_.Crew(), [=, password = kept_](const tasks::StopToken& stop) -> Result<idclient::Session> {
            if (!dir) return noDirectory();
            return dir->LogIn(limited(stop), email, password);
          });
      break;
    case LoginMode::Create:
      // Copied, not moved out, so after a refused creation the player need not type the password
      // again.
      kept_ = fields_[kPassword].Value;
      session_ = tasks::Job<idclient::Session>::Start(
          sh_.Crew(), [=, password = kept_](const tasks::StopToken& stop) -> Result<idclient::Session> {
            if (!dir) return noDirectory();
            // One context for both calls, so the time limit covers creation and log-in together.
            const Context context = limited(stop);
            TRY_VOID(dir->CreateAccount(context, email, name, password));
            return dir->LogIn(context, email, password);
          });
      break;
    case LoginMode::Confirm:
      session_ = tasks::Job<idclient::Session>::Start(
          sh_.Crew(), [=, password = kept_](const tasks::StopToken& stop) -> Result<idclient::Session> {
            if (!dir) return noDirectory();
            const Context context = limited(stop);
            TRY_VOID(dir->Verify(context, email, code));
            // Not a real failure: this kind tells poll that the code was accepted but there is no
            // password to log in with.
            if (password.empty()) return Fail(kConfirmed, "confirmed");
            return dir->LogIn(context, email, password);
          });
      break;
    case LoginMode::Forgot:
      working_ = tasks::Job<std::string>::Start(
          sh_.Crew(), [=](const tasks::StopToken& stop) -> Result<std::string> {
            if (!dir) return noDirectory();
            TRY_VOID(dir->Forgot(limited(stop), email));
            return "Si la cuenta existe, te mandamos un código a " + email + ".";
          });
      break;
    case LoginMode::Reset:
      working_ = tasks::Job<std::string>::Start(
          sh_.Crew(),
          [=, password = fields_[kPassword].Value](const tasks::StopToken& stop) -> Result<std::string> {
            if (!dir) return noDirectory();
            TRY_VOID(dir->Reset(limited(stop), email, code, password));
            return std::string("Contraseña cambiada: ya podés entrar.");
          });
      break;
  }
}

void LoginScreen::poll() {
  // This job serves only Forgot and Reset, so success leads from Forgot to Reset and from Reset to
  // LogIn.
  if (auto done = working_.Poll()) {
    if (!*done) {
      message_ = widgets::IdProblem(done->error());
      failed_ = true;
    } else {
      fields_[kPassword].Value.clear();
      fields_[kCode].Value.clear();
      setMode(mode_ == LoginMode::Forgot ? LoginMode::Reset : LoginMode::LogIn);
      message_ = **done;
      failed_ = false;
      // Tests the mode just set, so the e-mail is stored after a completed reset and not after
      // merely asking for a code.
      if (mode_ == LoginMode::LogIn) {
        const std::string email = trimmed(kEmail);
        sh_.Change([&](clientcore::Prefs& p) { p.Account = email; });
      }
    }
  }
  auto done = session_.Poll();
  if (!done) return;
  if (!*done) {
    const Error& error = done->error();
    const auto* refused = error.Find<idclient::Error>();
    if (error.Is(kConfirmed)) {
      fields_[kCode].Value.clear();
      setMode(LoginMode::LogIn);
      message_ = "Cuenta confirmada: ya podés entrar.";
      failed_ = false;
    } else if (refused && refused->Status == 403 &&
               (mode_ == LoginMode::LogIn || mode_ == LoginMode::Create)) {
      fields_[kPassword].Value.clear();
      setMode(LoginMode::Confirm);
      message_ = "Te mandamos un código a " + trimmed(kEmail) + ".";
      failed_ = false;
    } else {
      // Cleared only for a failed log-in. After a wrong code in Confirm it must survive, or the
      // next try could not log in.
      if (mode_ == LoginMode::LogIn) kept_.clear();
      message_ = widgets::IdProblem(error);
      failed_ = true;
    }
    return;
  }
  kept_.clear();
  const std::string email = trimmed(kEmail), token = (*done)->Token;
  // E-mail and session are stored in one change, before Home shows the greeting.
  sh_.Change([&](clientcore::Prefs& p) {
    p.Account = email;
    p.Session = token;
  });
  sh_.Home("Hola, " + (*done)->Name + ".");
}

Result<> LoginScreen::Update(const gfx::Input& input, const widgets::Pointer& pointer) {
  pointer_ = pointer;
  // Runs before the Busy check, or a finished job would never be collected and the screen would
  // stay locked.
  poll();
  // While a request is pending all input is ignored, Escape and the quit button included.
  if (Busy()) return {};
  std::vector<widgets::Field> shown;
  const std::vector<W> which = Fields();
  // These copies only tell MoveFocus where the fields are; typing goes to the original in fields_.
  for (const W w : which) shown.push_back(fields_[w]);
  focus_ = widgets::MoveFocus(input, pointer, shown, focus_);
  if (focus_ < which.size()) fields_[which[focus_]].Update(input);

  // Return with Alt held does not submit.
  const bool enter = input.JustPressed(gfx::Key::Return) && !altHeld(input);
  // One chain, so a tick does at most one of these actions and submitting comes first.
  if (widgets::Clicked(pointer, submit_.Rect) || enter) {
    act();
  } else if (widgets::Clicked(pointer, switchMode_.Rect)) {
    message_.clear();
    setMode(mode_ == LoginMode::LogIn ? LoginMode::Create : LoginMode::LogIn);
  } else if (mode_ == LoginMode::LogIn && widgets::Clicked(pointer, forgot_.Rect)) {
    message_.clear();
    setMode(LoginMode::Forgot);
  } else if (mode_ == LoginMode::Create && input.JustPressed(gfx::Key::F2)) {
    setMode(LoginMode::Confirm);
  } else if (widgets::Clicked(pointer, quit_.Rect)) {
    return Fail(gfx::End());
  } else if (input.JustPressed(gfx::Key::Escape)) {
    // Escape steps back to log-in from the other modes and ends the program's loop only from
    // there, with the same End error as the quit button.
    if (mode_ == LoginMode::LogIn) return Fail(gfx::End());
    message_.clear();
    setMode(LoginMode::LogIn);
  }
  return {};
}

void LoginScreen::Draw(const render::Canvas& dst) {
  launcherkit::Kit& kit = sh_.Kit();
  sh_.Backdrop().Scenery(dst, sh_.Frame());
  const gfx::Point min{panel_.X0, panel_.Y0}, max{panel_.X1, panel_.Y1};
  kit.Glass(dst, min, max, 18);
  const double mid = (panel_.X0 + panel_.X1) / 2.0;
  kit.Tracked(dst, "ORVANE", mid, panel_.Y0 + 26, Type::Display, launcherkit::kGold, gfx::Align::Center, 30,
              900, 3);
  kit.Letter(dst, rowOf(mode_).title, mid, panel_.Y0 + 70, Type::Text, launcherkit::kDim, gfx::Align::Center,
             13, 500);
  const ModeRow& row = rowOf(mode_);
  for (size_t i = 0; i < row.fields.size(); ++i) {
    const widgets::Field& f = fields_[row.fields[i]];
    // i indexes the same row that Update used for focus_, so the highlighted field is the one
    // receiving keys.
    kit.Inset(dst, f, row.placeholders[i], i == focus_, sh_.Frame(), f.Look.Secret);
  }
  const widgets::Pointer pointer = pointer_;
  const auto knob = [&](const Button& b, Style style, bool live) {
    kit.Knob(dst, {b.Rect.X0, b.Rect.Y0}, {b.Rect.X1, b.Rect.Y1}, b.Label, style, live, pointer);
  };
  // Drawn as not live during a request, matching Update, which takes no submit then.
  knob(submit_, Style::Primary, !Busy());
  knob(switchMode_, Style::Link, true);
  if (mode_ == LoginMode::LogIn) knob(forgot_, Style::Link, true);
  kit.Letter(dst,
             mode_ == LoginMode::Create ? "¿Ya tenés un código? Apretá F2."
                                        : "Tu contraseña va solo a vexal, nunca a los servidores de juego.",
             512, panel_.Y1 + 14, Type::Text, launcherkit::kDim, gfx::Align::Center, 12, 400);
  // Placed from the panel's lower edge, so it follows the mode's height: for log-in, with the edge
  // at 422, the hint is at 436 and this notice at 464.
  if (!message_.empty()) {
    Notice(kit, dst, message_, panel_.Y1 + 42, failed_ ? launcherkit::kRed : launcherkit::kGold);
  }
  knob(quit_, Style::Link, true);
}

}  // namespace tarvik::shell
