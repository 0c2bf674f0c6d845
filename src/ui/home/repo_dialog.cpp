#include "ui/home/repo_dialog.h"

#include <array>

#include "foundation/text/unicode.h"
#include "foundation/text/words.h"

namespace tarvik::home {
namespace {

struct HostRow {
  std::string_view Word, Name;
};
constexpr std::array<HostRow, 3> kHosts{
    {{"github", "GitHub"}, {"gitlab", "GitLab"}, {"codeberg", "Codeberg"}}};

bool ctrl(const gfx::Input& input) {
  return input.Held(gfx::Key::LeftControl) || input.Held(gfx::Key::RightControl) ||
         input.Held(gfx::Key::LeftSuper) || input.Held(gfx::Key::RightSuper);
}

bool alt(const gfx::Input& input) { return input.Held(gfx::Key::LeftAlt) || input.Held(gfx::Key::RightAlt); }

// The host of an address written as a URL: between "://" and the path, without user and port.
std::string_view urlHost(std::string_view address) {
  const size_t scheme = address.find("://");
  if (scheme == std::string_view::npos || scheme == 0) return {};
  std::string_view rest = address.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  if (rest.starts_with('[')) return rest.substr(0, rest.find(']') + 1);
  return rest.substr(0, rest.find(':'));
}

}  // namespace

std::string HostName(std::string_view address) {
  std::string_view host = urlHost(address);
  if (host.empty()) {
    if (const size_t at = address.find('@'); at != std::string_view::npos) {
      host = address.substr(at + 1);
      host = host.substr(0, host.find(':'));
    } else {
      host = address;
    }
  }
  const std::string lower = text::ToLower(host);
  for (const HostRow& row : kHosts) {
    if (lower.find(row.Word) != std::string::npos) return std::string(row.Name);
  }
  return "su repo";
}

RepoDialog::~RepoDialog() { cancel_.Stop(); }

bool RepoDialog::Update(const gfx::Input& input, const widgets::Pointer& pointer) {
  const bool working = Working();
  if (!working && ctrl(input) && input.JustPressed(gfx::Key::V) && !paste_.Pending()) {
    if (games_.Clipboard) {
      paste_ = tasks::Job<std::string>::Start(
          crew_, [read = games_.Clipboard](const tasks::StopToken& stop) { return read(stop); });
    } else {
      said = "No pude leer el portapapeles: no hay portapapeles";
      failed = true;
    }
  }
  if (!working && !ctrl(input)) where.Update(input);
  if (input.JustPressed(gfx::Key::Escape) || widgets::Clicked(pointer, kRepoClose)) {
    cancel_.Stop();
    return false;
  }
  if (!working &&
      (widgets::Clicked(pointer, kRepoOpen) || (input.JustPressed(gfx::Key::Return) && !alt(input))))
    Start();
  return true;
}

void RepoDialog::Start() {
  if (Working()) return;
  const std::string target(text::TrimSpace(where.Value));
  if (target.empty()) {
    said = "Escribí la carpeta de un clon o la dirección del repositorio.";
    failed = true;
    return;
  }
  cancel_ = tasks::StopSource();
  stages_.emplace(kStageRoom);
  said.clear();
  failed = false;
  stage = "Abriendo...";
  work_ = tasks::Job<localgame::Game>::Start(
      crew_,
      [open = games_.OpenRepo, context = cancel_.Token(), target,
       stages = *stages_](const tasks::StopToken&) mutable -> Result<localgame::Game> {
        if (!open) return Fail("este cliente no abre juegos propios");
        return open(context, target, [&stages](std::string_view said) { stages.TrySend(std::string(said)); });
      });
}

std::optional<localgame::Game> RepoDialog::Poll() {
  if (auto pasted = paste_.Poll()) {
    if (!*pasted) {
      said = "No pude leer el portapapeles: " + pasted->error().Text();
      failed = true;
    } else {
      std::string joined = where.Value;
      bool blank = false;
      for (const char c : **pasted) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
          blank = true;
          continue;
        }
        if (blank) joined += ' ';
        blank = false;
        joined += c;
      }
      where.Value = std::string(text::TrimSpace(joined));
    }
  }
  if (stages_) {
    while (auto text = stages_->TryReceive()) stage = std::move(*text);
  }
  if (auto opened = work_.Poll()) {
    cancel_.Stop();
    stage.clear();
    if (!*opened) {
      said = opened->error().Text();
      failed = true;
      return std::nullopt;
    }
    return std::move(**opened);
  }
  return std::nullopt;
}

}  // namespace tarvik::home
