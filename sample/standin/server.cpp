#include <algorithm>
#include <array>
#include <cstring>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "foundation/crypto/random.h"
#include "foundation/crypto/sha256.h"
#include "foundation/text/encoding.h"
#include "platform/net/tls.h"
#include "sample/standin/certificate.h"
#include "sample/standin/standin.h"
#include "sample/standin/tickets.h"
#include "wire/identity/identity.h"
#include "wire/protocol/actions.h"
#include "wire/protocol/preamble.h"
#include "wire/protocol/resources.h"
#include "wire/transport/conn.h"

namespace tarvik::standin {

using namespace protocol;

namespace {

// Messages that belong to the map the client is on: a client drops them until ChangeMap has
// told it which map that is.
constexpr std::array<Op, 10> kMapBound = {Spawn::kOp,     Ground::kOp,        Tiles::kOp,   MapTiles::kOp,
                                          FarActors::kOp, FarMoves::kOp,      FarGone::kOp, Sign::kOp,
                                          Creatures::kOp, protocol::Shop::kOp};

bool mapBound(Op op) { return std::ranges::find(kMapBound, op) != kMapBound.end(); }

Failure refuse(Refusal code) { return Failure{.Code = uint8_t(code)}; }

// The raw answer to the engine preamble: the magic, version 1, a little-endian length, JSON.
std::vector<std::byte> preambleAnswer(const Options& options) {
  const std::string body = nlohmann::json{
      {"code", options.EngineCode},
      {"commit", options.EngineCommit},
      {"built", options.EngineBuilt},
      {"protocol",
       options.Protocol}}.dump();
  std::vector<std::byte> out(15 + body.size());
  std::memcpy(out.data(), "vexal engine", 12);
  out[12] = std::byte{1};
  out[13] = std::byte(body.size() & 0xff);
  out[14] = std::byte(body.size() >> 8);
  std::memcpy(out.data() + 15, body.data(), body.size());
  return out;
}

}  // namespace

// One client connection: content requests in any order, the greeting and what follows it.
class Server::Session final : public World::Peer {
 public:
  Session(Server& server, std::unique_ptr<net::Stream> stream)
      : server_(server), conn_(transport::NewConn(std::move(stream))) {}

  void Run() {
    if (auto head = conn_->Peek(2); head && (*head)[0] == 0 && (*head)[1] == 0) {
      if (!answerPreamble()) return conn_->Close();
    }
    while (true) {
      auto message = conn_->Receive();
      if (!message) break;
      const MessageRef ref = *message;
      server_.record(std::move(*message));
      if (!answer(ref)) break;
    }
    conn_->Close();
    if (actor_ != 0) server_.world_.Leave(actor_);
  }

  void Deliver(std::span<const MessageRef> messages) override {
    std::lock_guard lock(mutex_);
    (void)conn_->Send(messages);  // a client that has gone leaves the world when its reader ends
  }

  void Close() { conn_->Close(); }

  // Sends when the connection is at the stage the message needs.
  Result<> Inject(MessageRef message) {
    std::lock_guard lock(mutex_);
    if (!greeted_ || (mapBound(message.Opcode()) && !entered_)) return {};
    return conn_->Send({message});
  }

 private:
  bool answerPreamble() {
    std::array<std::byte, 15> question{};
    size_t done = 0;
    while (done < question.size()) {
      auto got = conn_->Raw().Read(std::span(question).subspan(done));
      if (!got || *got == 0) return false;
      done += *got;
    }
    if (question != PreambleRequest()) return false;
    return conn_->WriteRaw(preambleAnswer(server_.options_)).has_value();
  }

  Result<> send(std::initializer_list<MessageRef> messages) {
    std::lock_guard lock(mutex_);
    return conn_->Send(messages);
  }

  // The reply to one client message; false ends the connection.
  bool answer(MessageRef message) {
    const Op op = message.Opcode();
    const void* record = message.Record();
    Result<> sent;
    if (op == Ping::kOp) {
      sent = send({Pong{.Seq = static_cast<const Ping*>(record)->Seq}});
    } else if (op == GetManifest::kOp) {
      sent = manifest(static_cast<const GetManifest*>(record)->Page);
    } else if (op == GetArtifacts::kOp) {
      sent = send({Artifacts{.URL = server_.options_.Content.ArtifactsURL}});
    } else if (op == GetChunk::kOp) {
      sent = chunk(*static_cast<const GetChunk*>(record));
    } else if (op == Hello::kOp) {
      sent = hello(*static_cast<const Hello*>(record));
    } else if (op == Authenticate::kOp) {
      sent = authenticate(*static_cast<const Authenticate*>(record));
    } else if (op == Login::kOp) {
      sent = login(static_cast<const Login*>(record)->Name);
    } else if (op == RollDice::kOp) {
      sent =
          send({Dice{.Strength = 18, .Agility = 17, .Intelligence = 16, .Charisma = 15, .Constitution = 14}});
    } else if (op == CreateCharacter::kOp) {
      sent = create(*static_cast<const CreateCharacter*>(record));
    } else if (op == DeleteCharacter::kOp) {
      sent = remove(static_cast<const DeleteCharacter*>(record)->Name);
    } else if (op == Move::kOp) {
      if (actor_ != 0) server_.world_.Step(actor_, static_cast<const Move*>(record)->Heading);
    } else if (op == protocol::Say::kOp) {
      if (actor_ != 0) server_.world_.Say(actor_, *static_cast<const protocol::Say*>(record));
    }
    // Anything else is recorded and, for now, gets no answer.
    return sent.has_value();
  }

  Result<> manifest(uint16_t page) {
    const Content& content = server_.options_.Content;
    const size_t per = std::clamp<size_t>(content.FilesPerPage, 1, kMaxList);
    const size_t pages = std::max<size_t>(1, (content.Files.size() + per - 1) / per);
    if (page >= pages) return send({refuse(Refusal::kFiles)});
    Manifest out{.Base = content.Base,
                 .Name = content.Name,
                 .Licenses = content.Licenses,
                 .Hash = content.Hash,
                 .Mods = content.Mods,
                 .Pages = uint16_t(pages)};
    for (size_t i = page * per; i < std::min(content.Files.size(), (page + 1) * per); ++i) {
      out.Files.push_back({.Path = content.Files[i].Path,
                           .Hash = server_.hashes_[i],
                           .Size = uint32_t(content.Files[i].Bytes.size())});
    }
    return send({out});
  }

  // A file the base does not hold, or an offset past its end, is a changed base to the client.
  Result<> chunk(const GetChunk& ask) {
    const auto& hashes = server_.hashes_;
    const auto found = std::ranges::find(hashes, ask.Hash);
    if (found == hashes.end()) return send({refuse(Refusal::kFiles)});
    const std::string& bytes = server_.options_.Content.Files[size_t(found - hashes.begin())].Bytes;
    if (ask.Offset > bytes.size() || (ask.Offset == bytes.size() && !bytes.empty())) {
      return send({refuse(Refusal::kFiles)});
    }
    const size_t size = std::min(kChunkBytes, bytes.size() - ask.Offset);
    Chunk out{.Hash = ask.Hash, .Offset = ask.Offset, .Size = uint32_t(bytes.size())};
    out.Data.assign(bytes.begin() + ask.Offset, bytes.begin() + ask.Offset + size);
    return send({out});
  }

  Result<> hello(const Hello& hello) {
    const Options& options = server_.options_;
    if (hello.Version != options.Protocol) return send({refuse(Refusal::kVersion)});
    if (hello.Base != options.Content.Base || hello.Hash != options.Content.Hash) {
      return send({refuse(Refusal::kFiles)});
    }
    {
      std::lock_guard lock(mutex_);
      greeted_ = true;
    }
    if (server_.switches_.NotWelcome) return send({Account{}});
    const std::string signedFingerprint =
        server_.switches_.WrongProof ? std::string(64, '0') : server_.CertificateFingerprint();
    const crypto::Signature proof =
        crypto::Sign(server_.key_.Private, identity::TlsMessage(signedFingerprint));
    Welcome welcome{.Base = options.Content.Base,
                    .Schema = options.Schema,
                    .ServerID = options.ServerID,
                    .Pace = options.Pace};
    const auto* key = reinterpret_cast<const uint8_t*>(server_.key_.Public.Bytes.data());
    welcome.ServerKey.assign(key, key + 32);
    const auto* signature = reinterpret_cast<const uint8_t*>(proof.Bytes.data());
    welcome.Proof.assign(signature, signature + 64);
    return send({welcome});
  }

  Result<> authenticate(const Authenticate& ask) {
    const std::string ticket(ask.Token.begin(), ask.Token.end());
    auto claims = CheckTicket(ticket, server_.options_.Issuer, server_.options_.ServerID,
                              server_.KeyFingerprint(), server_.wall_.Now().UnixSeconds());
    std::vector<std::string> characters;
    {
      std::lock_guard lock(server_.mutex_);
      if (!claims || !server_.usedNonces_.insert(claims->Nonce).second) {
        claims = Fail("ticket refused");
      } else {
        characters = server_.accounts_[claims->Sub];
      }
    }
    if (!claims) return send({refuse(Refusal::kTicket)});
    account_ = claims->Sub;
    return send({Account{.Name = claims->Name, .Characters = characters}});
  }

  bool owns(const std::string& name) {
    std::lock_guard lock(server_.mutex_);
    const auto& list = server_.accounts_[account_];
    return std::ranges::find(list, name) != list.end();
  }

  Result<> login(const std::string& name) {
    if (account_.empty()) return send({refuse(Refusal::kNotSignedIn)});
    if (!owns(name)) return send({refuse(Refusal::kNoCharacter)});
    return enter(name);
  }

  // EnterWorld and, in the same write, the map: nothing map-bound can come between them.
  // Then the player joins the world, where the others see it.
  Result<> enter(const std::string& name) {
    if (actor_ != 0) return send({refuse(Refusal::kOnline)});
    {
      std::lock_guard lock(server_.mutex_);
      actor_ = server_.nextActor_++;
    }
    {
      std::lock_guard lock(mutex_);
      entered_ = true;
      TRY_VOID(conn_->Send({EnterWorld{.ID = actor_}, server_.options_.Start}));
    }
    server_.world_.Join(actor_, name, *this);
    return {};
  }

  Result<> create(const CreateCharacter& ask) {
    if (account_.empty()) return send({refuse(Refusal::kNotSignedIn)});
    const Schema& schema = server_.options_.Schema;
    if (ask.Name.size() < 3 || ask.Name.size() > 20) return send({refuse(Refusal::kBadName)});
    const auto chosen = [](uint8_t place, const std::vector<std::string>& list) {
      return place < list.size() && !list[place].empty();
    };
    uint32_t points = 0;
    for (const uint8_t given : ask.Skills) points += given;
    if (!chosen(ask.Class, schema.Classes) || !chosen(ask.Race, schema.Races) ||
        !chosen(ask.Gender, schema.Genders) || !chosen(ask.Home, schema.Homes) ||
        ask.Skills.size() != schema.Skills.size() || points > schema.SkillPoints) {
      return send({refuse(Refusal::kBadCharacter)});
    }
    {
      std::lock_guard lock(server_.mutex_);
      for (const auto& [account, list] : server_.accounts_) {
        if (std::ranges::find(list, ask.Name) != list.end()) return send({refuse(Refusal::kNameTaken)});
      }
      server_.accounts_[account_].push_back(ask.Name);
    }
    return enter(ask.Name);
  }

  Result<> remove(const std::string& name) {
    if (account_.empty()) return send({refuse(Refusal::kNotSignedIn)});
    {
      std::lock_guard lock(server_.mutex_);
      auto& list = server_.accounts_[account_];
      const auto found = std::ranges::find(list, name);
      if (found == list.end()) return send({refuse(Refusal::kNoCharacter)});
      list.erase(found);
    }
    return send({Deleted{}});
  }

  Server& server_;
  std::unique_ptr<transport::Conn> conn_;
  std::mutex mutex_;  // guards the stage below and keeps a reply and an injection whole
  bool greeted_ = false;
  bool entered_ = false;
  // Only the session's own thread touches these.
  std::string account_;  // the signed-in account
  uint32_t actor_ = 0;   // the player's actor in the world, once entered
};

Server::Server(Options options, const clock::Wall& wall)
    : options_(std::move(options)),
      wall_(wall),
      accounts_(options_.Accounts),
      world_(options_.Start, options_.MapSize) {}

Server::~Server() { Close(); }

Result<std::unique_ptr<Server>> Server::Start(Options options, const clock::Wall& wall,
                                              std::string_view address) {
  std::unique_ptr<Server> server(new Server(std::move(options), wall));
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
  for (const ContentFile& file : options_.Content.Files) {
    const crypto::Sha256Digest digest = crypto::Sha256Of(std::string_view(file.Bytes));
    Hash hash{};
    std::memcpy(hash.data(), digest.data(), hash.size());
    hashes_.push_back(hash);
  }
  if (!listen) return {};
  TRY(listener_, net::ListenTls(address, certificate.Pem));
  acceptor_ = std::thread([this] { acceptLoop(); });
  return {};
}

void Server::acceptLoop() {
  while (true) {
    auto stream = listener_->Accept();
    if (!stream) return;
    Serve(std::move(*stream));
  }
}

void Server::Serve(std::unique_ptr<net::Stream> stream) {
  auto session = std::make_shared<Session>(*this, std::move(stream));
  std::lock_guard lock(mutex_);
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

std::string Server::Address() const { return listener_ ? listener_->Address() : "pipe"; }

std::string Server::KeyFingerprint() const { return identity::Fingerprint(key_.Public.Bytes); }

Result<> Server::Inject(MessageRef message) {
  std::vector<std::shared_ptr<Session>> sessions;
  {
    std::lock_guard lock(mutex_);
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

std::vector<std::string> Server::Characters(const std::string& account) const {
  std::lock_guard lock(mutex_);
  const auto found = accounts_.find(account);
  return found == accounts_.end() ? std::vector<std::string>{} : found->second;
}

}  // namespace tarvik::standin
