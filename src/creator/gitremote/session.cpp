#include "creator/gitremote/session.h"

#include "foundation/files/file.h"
#include "foundation/json/json.h"
#include "platform/os/secret.h"

namespace tarvik::gitremote {
namespace {

struct Saved {
  std::string Service;
  std::string Token;  // protected
  static constexpr auto Fields(auto& f) { return f("service", &Saved::Service), f("token", &Saved::Token); }
};

constexpr size_t kMaxSessionBytes = 64 << 10;

// What the file holds; nothing when it is missing or does not decode.
std::optional<Saved> readSaved(const files::Path& file) {
  auto text = files::Read(file, kMaxSessionBytes);
  if (!text) return std::nullopt;
  Saved saved;
  if (!json::DecodeInto(*text, saved)) return std::nullopt;
  return saved;
}

}  // namespace

Result<Session> SessionFrom(const std::optional<std::string>& token,
                            const std::optional<std::string>& service, const files::Path& folder) {
  const files::Path file = folder / "session.json";
  auto box = [&] { return os::SecretBox::Open({.keyFile = files::ToUtf8(folder / "session.key")}); };
  if (token && !token->empty() && service && !service->empty()) {
    Session given{.Service = *service, .Token = *token};
    TRY_VOID(files::MakeFolders(folder, files::kPrivateFolderMode));
    TRY(os::SecretBox secrets, box());
    // The session saved already is not written again: a write is two flushes to the disk, at
    // the start of every push.
    if (const auto kept = readSaved(file); kept && kept->Service == *service) {
      if (const auto plain = secrets.Unprotect(kept->Token); plain && *plain == *token) return given;
    }
    TRY(std::string sealed, secrets.Protect(*token));
    TRY(std::string text, json::Encode(Saved{.Service = *service, .Token = sealed}));
    TRY_VOID(files::WriteReplace(file, text, files::kPrivateFileMode));
    return given;
  }
  const auto kept = readSaved(file);
  if (!kept) return Session{.Service = service.value_or(""), .Token = ""};
  const Saved& saved = *kept;
  // An address given alone that is not the saved one gets no token: it was not given for it.
  if (service && !service->empty() && *service != saved.Service)
    return Session{.Service = *service, .Token = ""};
  TRY(os::SecretBox secrets, box());
  auto plain = secrets.Unprotect(saved.Token);
  if (!plain) return Session{.Service = saved.Service, .Token = ""};
  return Session{.Service = saved.Service, .Token = *plain};
}

}  // namespace tarvik::gitremote
