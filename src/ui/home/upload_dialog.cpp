/*
 * Publishes one own game through a background job, while a second job reads the account's quota.
 * Update takes the input and may call Start, which hands the worker copies of what it needs and a
 * channel for the stage texts. Poll has to keep being called, since stages, quota and outcome
 * reach the dialog's fields there. Closing or destroying the dialog stops the upload through
 * cancel_.
 */
#include "ui/home/upload_dialog.h"

#include <fmt/core.h>

#include "creator/localgame/host.h"
#include "online/repos/manifest.h"
#include "ui/home/home.h"
#include "ui/home/repo_dialog.h"

namespace tarvik::home {
namespace {

constexpr clock::Nanos kQuotaLimit = 20 * clock::kSecond;

bool alt(const gfx::Input& input) { return input.Held(gfx::Key::LeftAlt) || input.Held(gfx::Key::RightAlt); }

}  // namespace

std::string QuotaLine(const idclient::Quota& q) {
  return fmt::format("Tu cuota: {} de {} proyectos · {} de {} subidas hoy · {} de {} subidos hoy", q.Projects,
                     q.MaxProjects, q.PushesToday, q.MaxPushesDay, SizeWords(q.UploadedToday),
                     SizeWords(q.MaxUploadDay));
}

UploadDialog::UploadDialog(tasks::Crew& crew, const clock::Monotonic& clock, const OwnGames& games,
                           localgame::Game g, localgame::Facts f, std::string session, std::string account)
    : game(std::move(g)),
      facts(std::move(f)),
      crew_(crew),
      clock_(clock),
      games_(games),
      session_(std::move(session)),
      account_(std::move(account)) {
  // Reads the member, as the parameter g has been moved from by now.
  name.Value = localgame::ProjectName(game);
  ReadQuota();
}

UploadDialog::~UploadDialog() { cancel_.Stop(); }

// Does nothing while a read is pending or for a game with an outside origin. The time limit sits
// on a token of its own, so stopping cancel_ does not end the read.
void UploadDialog::ReadQuota() {
  if (quota_.Pending() || Outside()) return;
  quota_ = tasks::Job<idclient::Quota>::Start(
      crew_,
      [read = games_.Quota, context = tasks::StopToken().WithTimeout(clock_, kQuotaLimit),
       session = session_](const tasks::StopToken&) -> Result<idclient::Quota> {
        if (!read) return Fail("no hay servicio de proyectos");
        return read(context, session);
      });
}

bool UploadDialog::Update(const gfx::Input& input, const widgets::Pointer& pointer) {
  const bool idle = !Working();
  // The name is frozen while an upload runs, and once the game has a remote or an origin.
  if (idle && Naming()) name.Update(input);
  if (input.JustPressed(gfx::Key::Escape) || widgets::Clicked(pointer, kUploadClose)) {
    cancel_.Stop();
    return false;
  }
  // Return held with Alt does not start an upload.
  if (idle && (widgets::Clicked(pointer, kUploadGo) || (input.JustPressed(gfx::Key::Return) && !alt(input))))
    Start();
  return true;
}

void UploadDialog::Start() {
  if (Working()) return;
  if (Naming() && !repos::IsName(name.Value)) {
    said = "El nombre del proyecto va en minúsculas, números y guiones, de 3 a 40.";
    failed = true;
    return;
  }
  localgame::Upload upload{.Session = session_,
                           .Name = name.Value,
                           .Title = game.Name,
                           .Author = localgame::AuthorOf(localgame::AccountOf(account_).Name)};
  // Poll stops the source when an upload ends, so a second upload needs a fresh one or it would
  // start cancelled.
  cancel_ = tasks::StopSource();
  // A new channel keeps late stages of an earlier upload out of this one.
  stages_.emplace(kStageRoom);
  said.clear();
  failed = false;
  stage = "Revisando el juego...";
  work_ = tasks::Job<localgame::Uploaded>::Start(
      crew_,
      [run = games_.Upload, context = cancel_.Token(), id = game.ID, upload,
       stages = *stages_](const tasks::StopToken&) mutable -> Result<localgame::Uploaded> {
        if (!run) return Fail("este cliente no sube juegos propios");
        return run(context, id, upload,
                   [&stages](std::string_view said) { stages.TrySend(std::string(said)); });
      });
}

bool UploadDialog::Poll() {
  // Drains the channel, so the newest stage is the one left showing.
  if (stages_) {
    while (auto text = stages_->TryReceive()) stage = std::move(*text);
  }
  if (auto read = quota_.Poll())
    quotaLine = *read ? QuotaLine(**read) : "No se pudo leer tu cuota: " + read->error().Text();
  auto ended = work_.Poll();
  if (!ended) return false;
  cancel_.Stop();
  stage.clear();
  if (!*ended) {
    failed = true;
    said = ended->error().Is(kCancelled) ? std::string("Cancelado.") : ended->error().Text();
  } else {
    failed = false;
    said = (*ended)->Said();
    // From here Naming() is false, and a further upload no longer asks for a name.
    if (!Outside()) facts.Remote = (*ended)->URL();
  }
  ReadQuota();
  return true;
}

}  // namespace tarvik::home
