/*
 * Serves one client on the thread that calls Run: each message is received, recorded on the server
 * and matched by opcode to a route, whose handler replies or passes the act to the world. Other
 * threads send on the same connection through Deliver and Inject, so the stage flags and the
 * messages going out are kept under mutex_. A new player usually passes hello, authenticate and
 * then login or create, while a returning one uses resume. These last three end in enter, which
 * sends the map and joins the world. The account and actor set on the way decide what later
 * handlers allow.
 */
#include "sample/standin/session.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "foundation/text/numbers.h"
#include "foundation/text/words.h"
#include "sample/standin/tickets.h"
#include "sample/standin/windows.h"
#include "wire/identity/identity.h"
#include "wire/protocol/extensions.h"
#include "wire/protocol/preamble.h"
#include "wire/protocol/resources.h"

namespace tarvik::standin {

using namespace protocol;

// The trailing blank means that a bare "telep" does not match. The spectate word has none, because
// it may stand alone.
constexpr std::string_view kTeleport = "telep ";
constexpr std::string_view kSpectate = "espectar";
constexpr std::string_view kStopSpectating = "noespectar";

namespace {

// Messages that belong to the map the client is on: a client drops them until ChangeMap has
// told it which map that is.
constexpr std::array<Op, 10> kMapBound = {Spawn::kOp,     Ground::kOp,        Tiles::kOp,   MapTiles::kOp,
                                          FarActors::kOp, FarMoves::kOp,      FarGone::kOp, Sign::kOp,
                                          Creatures::kOp, protocol::Shop::kOp};

bool mapBound(Op op) { return std::ranges::find(kMapBound, op) != kMapBound.end(); }

Failure refuse(Refusal code) { return Failure{.Code = uint8_t(code)}; }

// The cast is unchecked, so T must be the type that belongs to the message's opcode. The routes
// keep to this by pairing T::kOp with as<T>; a new row has to do the same.
template <class T>
const T& as(MessageRef message) {
  return *static_cast<const T*>(message.Record());
}

// The raw answer to the engine preamble: the magic, version 1, a little-endian length, JSON.
std::vector<std::byte> preambleAnswer(const Options& options, const std::string& code) {
  const std::string body = nlohmann::json{
      {"code", code},
      {"commit", options.EngineCommit},
      {"built", options.EngineBuilt},
      {"protocol",
       options.Protocol}}.dump();
  // The header takes 15 bytes: 12 of magic, one of version and two of length. A body of 300 bytes,
  // 0x012c, puts 0x2c at 13 and 0x01 at 14, and the JSON starts at 15.
  std::vector<std::byte> out(15 + body.size());
  std::memcpy(out.data(), "vexal engine", 12);
  out[12] = std::byte{1};
  out[13] = std::byte(body.size() & 0xff);
  out[14] = std::byte(body.size() >> 8);
  std::memcpy(out.data() + 15, body.data(), body.size());
  return out;
}

}  // namespace

template <class T, void (World::*Act)(uint32_t, const T&)>
Server::Session::Route Server::Session::play() {
  // Act is a template argument, so the lambda captures nothing and converts to the plain function
  // pointer that Route holds. An act before entry still returns success, since a failure would end
  // the connection.
  return {T::kOp, [](Session& s, MessageRef m) -> Result<> {
            if (s.actor_ != 0) (s.server_.world_.*Act)(s.actor_, as<T>(m));
            return {};
          }};
}

std::span<const Server::Session::Route> Server::Session::routes() {
  // Built on the first call and shared by all sessions; C++ runs this initialization once even
  // when several session threads arrive together.
  static const auto table = std::to_array<Route>({
      {Ping::kOp, [](Session& s, MessageRef m) { return s.send({Pong{.Seq = as<Ping>(m).Seq}}); }},
      {GetManifest::kOp, [](Session& s, MessageRef m) { return s.manifest(as<GetManifest>(m).Page); }},
      {GetArtifacts::kOp,
       [](Session& s, MessageRef) {
         return s.send({Artifacts{.URL = s.server_.served()->Content.ArtifactsURL}});
       }},
      {GetChunk::kOp, [](Session& s, MessageRef m) { return s.chunk(as<GetChunk>(m)); }},
      {Hello::kOp, [](Session& s, MessageRef m) { return s.hello(as<Hello>(m)); }},
      {Authenticate::kOp, [](Session& s, MessageRef m) { return s.authenticate(as<Authenticate>(m)); }},
      {Login::kOp, [](Session& s, MessageRef m) { return s.login(as<Login>(m).Name); }},
      {protocol::Resume::kOp, [](Session& s, MessageRef m) { return s.resume(as<protocol::Resume>(m)); }},
      {RollDice::kOp,
       [](Session& s, MessageRef) {
         return s.send(
             {Dice{.Strength = 18, .Agility = 17, .Intelligence = 16, .Charisma = 15, .Constitution = 14}});
       }},
      {CreateCharacter::kOp, [](Session& s, MessageRef m) { return s.create(as<CreateCharacter>(m)); }},
      {DeleteCharacter::kOp, [](Session& s, MessageRef m) { return s.remove(as<DeleteCharacter>(m).Name); }},
      {Command::kOp, [](Session& s, MessageRef m) { return s.command(as<Command>(m)); }},
      {WindowAction::kOp, [](Session& s, MessageRef m) { return s.windowAction(as<WindowAction>(m)); }},
      {StudioCall::kOp, [](Session& s, MessageRef m) { return s.studio(as<StudioCall>(m)); }},
      play<Move, &World::Step>(),
      play<protocol::Turn, &World::Turn>(),
      play<protocol::Say, &World::Say>(),
      play<protocol::Attack, &World::Attack>(),
      play<Click, &World::Look>(),
      play<Action, &World::Use>(),
      play<PickUp, &World::PickUp>(),
      play<Equip, &World::Equip>(),
      play<Buy, &World::Buy>(),
      play<Sell, &World::Sell>(),
      play<Deposit, &World::Deposit>(),
      play<Withdraw, &World::Withdraw>(),
      play<CloseShop, &World::CloseShop>(),
      play<AssignSkills, &World::AssignSkills>(),
      play<protocol::Cast, &World::Cast>(),
      play<protocol::Drop, &World::Drop>(),
      play<protocol::Train, &World::Train>(),
      // What a client's scripts and extensions call comes back to them as it went.
      {ExtCall::kOp,
       [](Session& s, MessageRef m) -> Result<> {
         const auto& call = as<ExtCall>(m);
         if (s.actor_ == 0) return {};
         return s.send({Ext{.Name = call.Name, .Payload = call.Payload}});
       }},
      {ScriptCall::kOp,
       [](Session& s, MessageRef m) -> Result<> {
         const auto& call = as<ScriptCall>(m);
         if (s.actor_ == 0) return {};
         return s.send({ScriptMessage{.Channel = call.Channel, .Data = call.Data}});
       }},
  });
  return table;
}

Server::Session::Session(Server& server, std::unique_ptr<net::Stream> stream)
    : server_(server), conn_(transport::NewConn(std::move(stream))) {}

void Server::Session::Run() {
  // Two zero bytes at the start lead to the preamble exchange, after which the same connection
  // goes on with messages. Any other start goes straight to the loop.
  if (auto head = conn_->Peek(2); head && (*head)[0] == 0 && (*head)[1] == 0) {
    if (!answerPreamble()) return conn_->Close();
  }
  while (true) {
    auto message = conn_->Receive();
    if (!message) break;
    const MessageRef ref = *message;
    // Recording comes before answering, so kinds without a route are recorded too, and a waiter
    // may see a message before its reply has gone out.
    server_.record(std::move(*message));
    if (!answer(ref)) break;
  }
  conn_->Close();
  // enter sets actor_ before it sends the map, so Leave is also called for an actor whose map
  // could not be sent and who never joined.
  if (actor_ != 0) server_.world_.Leave(actor_);
}

// A message held back here is dropped, not queued for later.
bool Server::Session::allowed(MessageRef message) const { return mapSent_ || !mapBound(message.Opcode()); }

Result<> Server::Session::sendNow(std::span<const MessageRef> messages) {
  std::vector<MessageRef> out;
  for (const MessageRef& message : messages)
    if (allowed(message)) out.push_back(message);
  // Having nothing left to send counts as success, so a dropped message does not end the
  // connection.
  if (out.empty()) return {};
  return conn_->Send(out);
}

void Server::Session::Deliver(std::span<const MessageRef> messages) {
  std::lock_guard lock(mutex_);
  (void)sendNow(messages);  // a client that has gone leaves the world when its reader ends
}

// Takes no lock, so another thread can close the connection while a send holds mutex_.
void Server::Session::Close() { conn_->Close(); }

Result<> Server::Session::Inject(MessageRef message) {
  std::lock_guard lock(mutex_);
  // An injection before the greeting is dropped and reported as success. After it, sendNow still
  // holds back map-bound kinds until the map has gone out.
  if (!greeted_) return {};
  return sendNow(std::span(&message, 1));
}

bool Server::Session::answerPreamble() {
  std::array<std::byte, 15> question{};
  size_t done = 0;
  // A read may bring fewer than 15 bytes, so it repeats until the question is full. A read of 0 is
  // the end of the stream and fails the preamble.
  while (done < question.size()) {
    auto got = conn_->Raw().Read(std::span(question).subspan(done));
    if (!got || *got == 0) return false;
    done += *got;
  }
  if (question != PreambleRequest()) return false;
  return conn_->WriteRaw(preambleAnswer(server_.options_, server_.EngineCode())).has_value();
}

Result<> Server::Session::send(std::initializer_list<MessageRef> messages) {
  std::lock_guard lock(mutex_);
  return sendNow(std::span(messages.begin(), messages.size()));
}

// The reply to one client message; false ends the connection.
bool Server::Session::answer(MessageRef message) {
  const std::span<const Route> table = routes();
  const auto route = std::ranges::find(table, message.Opcode(), &Route::Code);
  // A kind without a route keeps the connection open. A refusal is an ordinary message that was
  // sent, so it counts as success too; only a failed Result ends the connection.
  return route == table.end() || route->Answer(*this, message).has_value();
}

Result<> Server::Session::manifest(uint16_t page) {
  const auto served = server_.served();
  const Content& content = served->Content;
  ContentFaults& faults = server_.contents_;
  const size_t per = std::clamp<size_t>(content.FilesPerPage, 1, kMaxList);
  // Rounds up: 25 files at 10 a page give (25 + 9) / 10 = 3 pages. Empty content still has one
  // page, so page 0 can be answered and carry the base and hash.
  const size_t pages = std::max<size_t>(1, (content.Files.size() + per - 1) / per);
  ++faults.PagesSent;
  // Compared before the range check, so a page past the end can also be made to fail with the
  // chosen code.
  if (int(page) == faults.FailPage) return send({Failure{.Code = faults.PageCode.load()}});
  if (page >= pages) return send({refuse(Refusal::kFiles)});
  // A positive faults.Pages changes only the number the client is told; the range check and the
  // slice below keep to the real pages.
  Manifest out{.Base = content.Base,
               .Name = content.Name,
               .Licenses = content.Licenses,
               .Hash = content.Hash,
               .Mods = content.Mods,
               .Pages = uint16_t(faults.Pages > 0 ? faults.Pages.load() : int(pages))};
  // The last page stops at the end of the list: with 25 files at 10 a page, page 2 runs from 20 to
  // 24.
  for (size_t i = page * per; i < std::min(content.Files.size(), (page + 1) * per); ++i) {
    out.Files.push_back({.Path = content.Files[i].Path,
                         .Hash = served->Hashes[i],
                         .Size = uint32_t(content.Files[i].Bytes.size())});
  }
  // Only the outgoing copy is changed; the served content keeps its path, and chunks are found by
  // hash anyway.
  if (faults.HostilePath && !out.Files.empty()) out.Files.front().Path = "../escape";
  return send({out});
}

// A file the base does not hold, or an offset past its end, is a changed base to the client.
Result<> Server::Session::chunk(const GetChunk& ask) {
  const auto served = server_.served();
  ContentFaults& faults = server_.contents_;
  // Sleeps on this session's own thread with no lock held, so other connections go on.
  if (const int pause = faults.ChunkPauseMs; pause > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
  // The counter belongs to the server, so asks from all connections share one numbering, and
  // refused asks take a number as well. It is read once, so every fault below is compared with the
  // same number.
  const int64_t index = faults.ChunksSent++;
  const auto& hashes = served->Hashes;
  // A client asks for one content's chunks in a row: look where the last one was first.
  auto found = lastContent_ < hashes.size() && hashes[lastContent_] == ask.Hash
                   ? hashes.begin() + ptrdiff_t(lastContent_)
                   : std::ranges::find(hashes, ask.Hash);
  if (found != hashes.end()) lastContent_ = size_t(found - hashes.begin());
  if (index == faults.FailChunk) return send({Failure{.Code = faults.ChunkCode.load()}});
  if (found == hashes.end()) return send({refuse(Refusal::kFiles)});
  const std::string& bytes = served->Content.Files[size_t(found - hashes.begin())].Bytes;
  // For a file of 100 bytes, offset 99 yields one byte and offset 100 is refused. An empty file
  // accepts offset 0 and gets a chunk without data, so the client can still complete it.
  if (ask.Offset > bytes.size() || (ask.Offset == bytes.size() && !bytes.empty())) {
    return send({refuse(Refusal::kFiles)});
  }
  // The check above keeps the offset within the file, so this unsigned subtraction cannot wrap.
  size_t size = std::min(kChunkBytes, bytes.size() - ask.Offset);
  if (index == faults.Short) size = std::min<size_t>(size, 1000);
  // Size is that of the whole file, not of this piece.
  Chunk out{.Hash = ask.Hash, .Offset = ask.Offset, .Size = uint32_t(bytes.size())};
  out.Data.assign(bytes.begin() + ask.Offset, bytes.begin() + ask.Offset + size);
  if (index == faults.Oversized) {
    // One byte too many; a full chunk, which the wire cannot carry larger, names a larger content.
    if (out.Data.size() < kMaxBytes) {
      out.Data.push_back('+');
    } else {
      ++out.Size;
    }
  }
  faults.ChunkBytes += int64_t(out.Data.size());
  // A chunk held back gets no answer now. If the ask for chunk 4 is held and chunk 5 is asked
  // next, that ask is answered with 5 and then 4. A refusal in between leaves the held one
  // waiting.
  if (index == faults.Reorder) {
    held_ = std::move(out);
    return {};
  }
  if (held_) {
    const Chunk later = std::move(*held_);
    // Moving the chunk out leaves the optional engaged, so without the reset the next ask would
    // send an emptied chunk again.
    held_.reset();
    return send({out, later});
  }
  return send({out});
}

Result<> Server::Session::hello(const Hello& hello) {
  const Options& options = server_.options_;
  {
    // The refusal is sent with the server's mutex_ held, and send then takes the session's. Code
    // that holds the session's mutex_ must therefore not take the server's, or the two could wait
    // for each other.
    std::lock_guard lock(server_.mutex_);
    if (std::chrono::steady_clock::now() < server_.downUntil_)
      return send({Failure{.Code = server_.downRefusal_}});
  }
  if (hello.Version != options.Protocol) return send({refuse(Refusal::kVersion)});
  const auto served = server_.served();
  // Compared with the content served now, so a client that fetched its files before a Restart to
  // other content is told to fetch again.
  if (hello.Base != served->Content.Base || hello.Hash != served->Content.Hash) {
    return send({refuse(Refusal::kFiles)});
  }
  {
    std::lock_guard lock(mutex_);
    greeted_ = true;
  }
  // The connection already counts as greeted here, so injections go out although the client gets
  // an empty Account in place of a Welcome.
  if (server_.switches_.NotWelcome) return send({Account{}});
  // The proof signs the fingerprint of the certificate, which ties the server's key to the TLS
  // connection. WrongProof signs 64 zeros instead: the signature is well formed but does not fit
  // the certificate.
  const std::string signedFingerprint =
      server_.switches_.WrongProof ? std::string(64, '0') : server_.CertificateFingerprint();
  const crypto::Signature proof = crypto::Sign(server_.key_.Private, identity::TlsMessage(signedFingerprint));
  Welcome welcome{.Base = served->Content.Base,
                  .Schema = options.Schema,
                  .ServerID = server_.serverID(),
                  .Pace = options.Pace};
  const auto* key = reinterpret_cast<const uint8_t*>(server_.key_.Public.Bytes.data());
  // The lengths are fixed, so the key must hold at least 32 bytes and the signature below at least
  // 64.
  welcome.ServerKey.assign(key, key + 32);
  const auto* signature = reinterpret_cast<const uint8_t*>(proof.Bytes.data());
  welcome.Proof.assign(signature, signature + 64);
  return send({welcome});
}

Result<> Server::Session::authenticate(const Authenticate& ask) {
  const std::string ticket(ask.Token.begin(), ask.Token.end());
  auto claims = CheckTicket(ticket, server_.options_.Issuer, server_.serverID(), server_.KeyFingerprint(),
                            server_.wall_.Now().UnixSeconds());
  std::vector<std::string> characters;
  {
    std::lock_guard lock(server_.mutex_);
    // A ticket that fails its check never reaches the insert, so its nonce is not used up. Testing
    // and inserting under one lock lets only one of two connections with the same ticket through.
    if (!claims || !server_.usedNonces_.insert(claims->Nonce).second) {
      claims = Fail("ticket refused");
    } else {
      // Indexing adds an empty list for an account seen for the first time, and the next keep
      // writes that entry too.
      characters = server_.accounts_[claims->Sub];
      server_.signedIn_.insert(claims->Sub);
    }
  }
  if (!claims) return send({refuse(Refusal::kTicket)});
  // Set only once the ticket is accepted; a nonempty account_ is what the later handlers take as
  // signed in. A refused second try leaves the earlier account in place.
  account_ = claims->Sub;
  return send({Account{.Name = claims->Name, .Characters = characters}});
}

bool Server::Session::owns(const std::string& name) {
  std::lock_guard lock(server_.mutex_);
  const auto& list = server_.accounts_[account_];
  return std::ranges::find(list, name) != list.end();
}

Result<> Server::Session::login(const std::string& name) {
  // Comes before owns, which indexes accounts_ and would add an entry for the empty name.
  if (account_.empty()) return send({refuse(Refusal::kNotSignedIn)});
  if (!owns(name)) return send({refuse(Refusal::kNoCharacter)});
  return enter(name);
}

// EnterWorld and, in the same write, the map: nothing map-bound can come between them.
// Then the player joins the world, where the others see it.
Result<> Server::Session::enter(const std::string& name) {
  // A connection enters once: actor_ is never set back to 0, so a second login, create or resume
  // ends here.
  if (actor_ != 0) return send({refuse(Refusal::kOnline)});
  {
    std::lock_guard lock(server_.mutex_);
    // Taken under the server's lock, so no two sessions get the same number. 0 stands for not
    // entered and must not be handed out.
    actor_ = server_.nextActor_++;
  }
  {
    std::lock_guard lock(mutex_);
    // Goes straight to conn_, because send would lock mutex_ a second time. On failure mapSent_
    // and playing_ stay unset, and the failed Result ends the connection.
    TRY_VOID(conn_->Send({EnterWorld{.ID = actor_}, server_.options_.Start}));
    mapSent_ = true;
    playing_ = Playing{.Account = account_, .Character = name};
  }
  // Join is given this session as the peer, and Deliver locks mutex_, so the lock above has to be
  // released first.
  server_.world_.Join(actor_, name, *this, server_.options_.GameMasters.contains(account_));
  return {};
}

std::optional<Server::Session::Playing> Server::Session::InWorld() {
  std::lock_guard lock(mutex_);
  return playing_;
}

// A come-back token is taken once, within its window, in place of a ticket and a Login.
Result<> Server::Session::resume(const protocol::Resume& ask) {
  const std::string token(ask.Token.begin(), ask.Token.end());
  std::optional<Comeback> grant;
  {
    std::lock_guard lock(server_.mutex_);
    const auto found = server_.comebacks_.find(token);
    if (found != server_.comebacks_.end()) {
      // The last second still counts: with Until at 1300 the token works at 1300 and not at 1301.
      // It is erased either way, so an expired one is spent as well.
      if (found->second.Until >= server_.wall_.Now().UnixSeconds()) grant = found->second;
      server_.comebacks_.erase(found);
    }
  }
  if (!grant) return send({refuse(Refusal::kComeBack)});
  account_ = grant->Account;
  return enter(grant->Character);
}

Result<> Server::Session::create(const CreateCharacter& ask) {
  if (account_.empty()) return send({refuse(Refusal::kNotSignedIn)});
  const Schema& schema = server_.options_.Schema;
  // The limits count bytes, so an accented letter in UTF-8 counts as two.
  if (ask.Name.size() < 3 || ask.Name.size() > 20) return send({refuse(Refusal::kBadName)});
  const auto chosen = [](uint8_t place, const std::vector<std::string>& list) {
    // A place must lie within the list and have a name; an empty entry is a gap that cannot be
    // chosen.
    return place < list.size() && !list[place].empty();
  };
  // Summed in 32 bits because the single values are bytes: three skills of 200 make 600, where a
  // byte would wrap to 88 and could pass the limit.
  uint32_t points = 0;
  for (const uint8_t given : ask.Skills) points += given;
  if (!chosen(ask.Class, schema.Classes) || !chosen(ask.Race, schema.Races) ||
      !chosen(ask.Gender, schema.Genders) || !chosen(ask.Home, schema.Homes) ||
      ask.Skills.size() != schema.Skills.size() || points > schema.SkillPoints) {
    return send({refuse(Refusal::kBadCharacter)});
  }
  {
    std::lock_guard lock(server_.mutex_);
    // The name must be free in every account, not just this one. The search and the insertion
    // share one lock, so two clients cannot both take it.
    for (const auto& [account, list] : server_.accounts_) {
      if (std::ranges::find(list, ask.Name) != list.end()) return send({refuse(Refusal::kNameTaken)});
    }
    server_.accounts_[account_].push_back(ask.Name);
    server_.keep();
  }
  // The character is already kept at this point. A client that is in the world gets kOnline here,
  // yet the new name stays on its account.
  return enter(ask.Name);
}

Result<> Server::Session::remove(const std::string& name) {
  if (account_.empty()) return send({refuse(Refusal::kNotSignedIn)});
  {
    std::lock_guard lock(server_.mutex_);
    auto& list = server_.accounts_[account_];
    const auto found = std::ranges::find(list, name);
    if (found == list.end()) return send({refuse(Refusal::kNoCharacter)});
    list.erase(found);
    server_.keep();
  }
  return send({Deleted{}});
}

// "telep <map> <x> <y>" moves a game master and "espectar" (alone, "+", "-" or a name with "+"
// for its blanks) and "noespectar" start and end spectating; "ventana <kind>" opens a server
// window; other commands are only recorded.
Result<> Server::Session::command(const Command& command) {
  const std::string_view text = command.Text;
  const bool master = server_.options_.GameMasters.contains(account_);
  if (actor_ != 0 && master && text == kStopSpectating) {
    // With no watch running there is nothing to end, and the client gets no answer.
    if (watched_.empty()) return {};
    watched_.clear();
    // The watch ends first, so that the spectator's screen never shows the own view.
    TRY_VOID(send({Watch{.On = false}}));
    server_.world_.StopSpectating(actor_);
    return {};
  }
  if (actor_ != 0 && master && text.starts_with(kSpectate)) {
    const std::string_view rest = text.substr(kSpectate.size());
    // A bare "espectar" acts as "+". A word that merely begins with it, such as "espectara", is
    // not taken as a request and falls through to the checks below.
    if (rest.empty()) return spectate("+");
    if (rest.front() == ' ') return spectate(rest.substr(1));
  }
  if (actor_ != 0 && text.starts_with(kTeleport)) {
    if (!server_.options_.GameMasters.contains(account_)) return {};
    std::vector<int64_t> numbers;
    for (const std::string_view word : text::SplitWords(text.substr(kTeleport.size()))) {
      // Each number must lie between 1 and 65535, so the casts below lose nothing. One bad word,
      // or a count other than three, makes the whole command do nothing.
      auto number = text::ParseInt(word, 1, UINT16_MAX);
      if (!number) return {};
      numbers.push_back(*number);
    }
    if (numbers.size() == 3)
      (void)server_.world_.Teleport(actor_, uint16_t(numbers[0]), uint16_t(numbers[1]), uint16_t(numbers[2]));
    return {};
  }
  // The two extra characters are the blank and at least one letter of the kind. The size is tested
  // first, so the index after it stays within the text.
  if (actor_ == 0 || !text.starts_with(kWindowCommand) || text.size() < kWindowCommand.size() + 2 ||
      text[kWindowCommand.size()] != ' ')
    return {};
  // The new result replaces the open window even when the kind is unknown, so a later press on the
  // former window is ignored.
  open_ = WindowOf(text.substr(kWindowCommand.size() + 1));
  if (!open_) return {};
  return send({*open_});
}

// Follows a player: who it is, what it did last and what it keeps in the bank.
Result<> Server::Session::spectate(std::string_view which) {
  std::string name(which);
  // "Ana+Luz" becomes "Ana Luz", while a lone "+" or "-" is a request of its own and must stay as
  // it is.
  if (which != "+" && which != "-") std::ranges::replace(name, '+', ' ');
  const std::optional<World::Followed> f = server_.world_.Spectate(actor_, watched_, name);
  // When nobody is found, watched_ is left alone and the current watch goes on.
  if (!f) return {};
  watched_ = f->Name;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const Watch watch{.On = true,
                    .Name = f->Name,
                    .About = fmt::format("nivel {}", f->Level),
                    .Doing = fmt::format("en el mapa {} ({}, {})", f->Map, f->X, f->Y)};
  const Deed deed{
      .When = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count()),
      .Text = "empezó a ser espectado",
      .Count = 1};
  const Ext bank{.Name = std::string(kWatchBankExt), .Payload = std::to_string(f->Banked)};
  return send({watch, deed, bank});
}

Result<> Server::Session::windowAction(const WindowAction& action) {
  if (!open_) return {};
  // The answer is worked out from the window still open, so the reset for kNoButton has to come
  // after it.
  std::optional<Window> answer = Pressed(*open_, action);
  if (action.Button == kNoButton) open_.reset();
  if (!answer) return {};
  // A closing answer is still sent but is not kept. Any other answer becomes the window against
  // which the next press is judged.
  if (answer->Closed) {
    open_.reset();
  } else {
    open_ = *answer;
  }
  return send({*answer});
}

// Editor requests: only a signed-in game master of a server with the editor on may edit.
Result<> Server::Session::studio(const StudioCall& call) {
  const bool may = !account_.empty() && server_.options_.GameMasters.contains(account_);
  bool hangup = false;
  World& world = server_.world_;
  const uint32_t actor = actor_;
  // The callbacks borrow world and copy the actor number; an actor of 0, a client not in the
  // world, makes acts such as Companion and Goto answer false.
  const Presence here{
      .Companion = [&world,
                    actor](const std::string& name) { return actor != 0 && world.Companion(actor, name); },
      .Say = [&world,
              actor](const std::string& text) { return actor != 0 && world.CompanionSays(actor, text); },
      .Creature = [&world](uint32_t id) -> int64_t {
        // Creatures returns its map by value, so it needs a name here: found points into it. An
        // unknown id gives 0.
        const auto all = world.Creatures();
        const auto found = all.find(id);
        return found == all.end() ? 0 : found->second.Kind;
      },
      .Goto =
          [&world, actor](int64_t map, int64_t x, int64_t y) {
            return actor != 0 && map <= UINT16_MAX && x <= UINT16_MAX && y <= UINT16_MAX &&
                   world.Teleport(actor, uint16_t(map), uint16_t(x), uint16_t(y));
          },
      .GotoCreature =
          [&world, actor](int64_t creature) {
            return actor != 0 && creature <= UINT16_MAX && world.ToCreature(actor, uint16_t(creature));
          },
      .Around = [&world, actor](int64_t limit) { return NearOnEditor(world, actor, limit); },
      .Where =
          [&world, actor]() {
            const World::Standing at = world.Where(actor);
            return std::array<int64_t, 3>{at.Map, at.X, at.Y};
          }};
  // Without the Studio option no editor is opened, so Take then gets a null pointer for it.
  const auto out = desk_.Take(call, may, server_.editor_.get(), account_, server_.studio_, hangup, &here);
  // On a hangup the replies in out are dropped, and the failed Result makes answer end the loop in
  // Run.
  if (hangup) {
    conn_->Close();
    return Fail("studio: hung up");
  }
  // The parts go out one by one in order, and the first failed send stops the rest.
  for (const StudioReply& part : out) TRY_VOID(send({part}));
  return {};
}

}  // namespace tarvik::standin
