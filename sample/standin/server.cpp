#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "foundation/crypto/random.h"
#include "foundation/crypto/sha256.h"
#include "foundation/files/file.h"
#include "foundation/json/json.h"
#include "foundation/text/encoding.h"
#include "platform/net/tls.h"
#include "sample/standin/certificate.h"
#include "sample/standin/session.h"
#include "sample/standin/standin.h"
#include "wire/identity/identity.h"

namespace tarvik::standin {

using namespace protocol;

Server::Server(Options options, const clock::Wall& wall)
    : options_(std::move(options)),
      wall_(wall),
      engine_(options_.EngineCode),
      accounts_(options_.Accounts),
      world_(options_.Start,
             {.Map = options_.MapSize,
              .Inventory = options_.Schema.Inventory,
              .Bank = options_.Schema.Bank,
              .Skills = uint16_t(options_.Schema.Skills.size()),
              .SkillPoints = options_.Schema.SkillPoints,
              .MaxSkill = options_.Schema.MaxSkill},
             options_.Scenery, options_.Seed, options_.Elsewhere) {
  if (options_.Kept.empty()) return;
  if (auto text = files::Read(options_.Kept)) {
    if (auto kept = json::Decode<std::map<std::string, std::vector<std::string>>>(*text)) {
      // The kept file wins over the options: an account in both takes the file's list whole, and
      // one found only in the options stays. A file that cannot be read or decoded leaves the
      // options as they are.
      for (auto& [account, names] : *kept) accounts_[account] = std::move(names);
    }
  }
}

// Takes no lock itself; the sessions call it with mutex_ held, right after they change accounts_.
// It writes the whole map, and a failed write leaves the change in memory only.
void Server::keep() const {
  if (options_.Kept.empty()) return;
  if (auto text = json::Encode(accounts_)) (void)files::WriteReplace(options_.Kept, *text);
}

Server::~Server() { Close(); }

Result<std::unique_ptr<Server>> Server::Start(Options options, const clock::Wall& wall,
                                              std::string_view address) {
  std::unique_ptr<Server> server(new Server(std::move(options), wall));
  // When prepare fails, the pointer destroys the server, and Close copes with a listener and an
  // acceptor that were never set.
  TRY_VOID(server->prepare(address, true));
  return server;
}

Result<std::unique_ptr<Server>> Server::Detached(Options options, const clock::Wall& wall) {
  std::unique_ptr<Server> server(new Server(std::move(options), wall));
  TRY_VOID(server->prepare("", false));
  return server;
}

Result<> Server::prepare(std::string_view address, bool listen) {
  TRY(key_, identity::LoadOrCreateKey(options_.Folder / "identity.key"));
  TRY(const KeptCertificate certificate, KeepCertificate(options_.Folder, options_.ChangedCertificate));
  fingerprint_ = certificate.Fingerprint;
  served_ = serve(options_.Content);
  if (options_.Studio) {
    StudioSetup setup = options_.Editing;
    if (setup.Game.empty()) setup.Game = options_.Content.Base;
    if (setup.Name.empty()) setup.Name = options_.Content.Name;
    TRY(editor_, Editor::Open(std::move(setup)));
  }
  if (!listen) return {};
  TRY(listener_, net::ListenTls(address, certificate.Pem));
  // The acceptor starts last, because a client may connect at once and its session reads the key,
  // the fingerprint, the content and the editor.
  acceptor_ = std::thread([this] { acceptLoop(); });
  return {};
}

std::shared_ptr<const Server::Served> Server::serve(standin::Content content) {
  auto out = std::make_shared<Served>();
  for (const ContentFile& file : content.Files) {
    const crypto::Sha256Digest digest = crypto::Sha256Of(std::string_view(file.Bytes));
    Hash hash{};
    // Hash keeps as many leading bytes of the digest as it has room for. Hashes[i] belongs to
    // Files[i], and the sessions rely on that shared index.
    std::memcpy(hash.data(), digest.data(), hash.size());
    out->Hashes.push_back(hash);
  }
  out->Content = std::move(content);
  return out;
}

std::shared_ptr<const Server::Served> Server::served() const {
  std::lock_guard lock(mutex_);
  return served_;
}

void Server::Restart(standin::Content content) {
  // The hashing is done before the lock is taken, so sessions wait only for the pointer swap.
  auto fresh = serve(std::move(content));
  std::lock_guard lock(mutex_);
  served_ = std::move(fresh);
}

void Server::AnnounceRestart(const RestartPlan& plan) {
  std::vector<std::shared_ptr<Session>> sessions;
  {
    std::lock_guard lock(mutex_);
    sessions = sessions_;
    // The refusal is in force before any session is closed, so a client that reconnects at once is
    // already turned away by hello.
    downUntil_ = std::chrono::steady_clock::now() + plan.Down;
    downRefusal_ = plan.Refuse;
    if (plan.Engine) engine_ = *plan.Engine;
  }
  // Restart locks mutex_ itself, so the block above has to end first.
  if (plan.Content) Restart(*plan.Content);
  // A window of 0 counts as 300 seconds here: at wall time 1000 the token lasts until 1300, and a
  // window of 60 gives 1060. The client is still told the plan's own number.
  const int64_t until = wall_.Now().UnixSeconds() + (plan.Window == 0 ? 300 : plan.Window);
  for (const auto& session : sessions) {
    if (const auto playing = session->InWorld()) {
      const std::string token =
          text::Hex(std::span<const std::byte>(crypto::RandomBytes(16).value_or(std::vector<std::byte>(16))));
      {
        // The token is stored before it is sent, so a fast client cannot come back with one the
        // server does not know yet.
        std::lock_guard lock(mutex_);
        comebacks_[token] = {.Account = playing->Account, .Character = playing->Character, .Until = until};
      }
      (void)session->Inject(
          Restarting{.Token = {token.begin(), token.end()}, .Window = plan.Window, .Reason = "reinicio"});
    }
    session->Close();
  }
}

void Server::acceptLoop() {
  while (true) {
    auto stream = listener_->Accept();
    // A failed Accept ends the loop; Close and ChangeCertificate close the listener to bring that
    // about.
    if (!stream) return;
    Serve(std::move(*stream));
  }
}

void Server::Serve(std::unique_ptr<net::Stream> stream) {
  auto session = std::make_shared<Session>(*this, std::move(stream));
  std::lock_guard lock(mutex_);
  // Checked under the lock under which Close sets it: a session is either listed in time for Close
  // to end it, or is closed here and gets no thread.
  if (closed_) return session->Close();
  sessions_.push_back(session);
  threads_.emplace_back([session] { session->Run(); });
}

void Server::Close() {
  if (listener_) listener_->Close();
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    for (const auto& session : sessions_) session->Close();
    // The threads are joined outside the lock, because a session still needs mutex_ to record a
    // message before it ends. A second Close finds no threads left.
    threads.swap(threads_);
  }
  for (auto& thread : threads) thread.join();
}

Result<> Server::ChangeCertificate() {
  TRY(const KeptCertificate fresh, KeepCertificate(options_.Folder, true));
  {
    std::lock_guard lock(mutex_);
    fingerprint_ = fresh.Fingerprint;
  }
  if (!listener_) return {};
  // The address is read before the listener closes, so that the new one opens at the same place.
  // The acceptor must be joined before listener_ is replaced, since its loop reads that pointer.
  const std::string address = listener_->Address();
  listener_->Close();
  if (acceptor_.joinable()) acceptor_.join();
  TRY(listener_, net::ListenTls(address, fresh.Pem));
  acceptor_ = std::thread([this] { acceptLoop(); });
  return {};
}

std::string Server::CertificateFingerprint() const {
  std::lock_guard lock(mutex_);
  return fingerprint_;
}

std::string Server::EngineCode() const {
  std::lock_guard lock(mutex_);
  return engine_;
}

std::string Server::Address() const { return listener_ ? listener_->Address() : "pipe"; }

std::string Server::KeyFingerprint() const { return identity::Fingerprint(key_.Public.Bytes); }

Result<> Server::Inject(MessageRef message) {
  std::vector<std::shared_ptr<Session>> sessions;
  {
    std::lock_guard lock(mutex_);
    // The list is copied so that sending to a slow client does not hold mutex_ against the other
    // sessions.
    sessions = sessions_;
  }
  for (const auto& session : sessions) {
    // A client that has gone away is no failure of the injection.
    (void)session->Inject(message);
  }
  return {};
}

void Server::record(Message message) {
  {
    std::lock_guard lock(mutex_);
    received_.push_back(std::move(message));
  }
  arrived_.notify_all();
}

std::vector<std::string> Server::ReceivedNames() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  for (const auto& message : received_) names.emplace_back(message.Name());
  return names;
}

void Server::Wander() { world_.Wander(); }

std::map<uint32_t, PlacedCreature> Server::Creatures() const { return world_.Creatures(); }

std::vector<std::string> Server::Characters(const std::string& account) const {
  std::lock_guard lock(mutex_);
  const auto found = accounts_.find(account);
  return found == accounts_.end() ? std::vector<std::string>{} : found->second;
}

}  // namespace tarvik::standin
