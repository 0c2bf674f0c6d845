// A stand-in for the game server, so that tests and demonstrations can drive every exchange a
// client has with one: the engine preamble, content connections (manifest pages, artifacts,
// chunks), the greeting with its proof, tickets, characters, entering the world and playing in
// it (walking, talking, fighting, picking up, wearing, trading, server windows). It keeps
// its TLS certificate and key in a folder, records every message a client sent, and lets the
// caller inject messages and switch on the faults a client must notice.
//
// Each connection runs on a thread of its own, answering in the order asked; Close ends them all.
// After EnterWorld, ChangeMap goes out before any message that belongs to a map.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/clock/clock.h"
#include "foundation/clock/test_time.h"
#include "foundation/crypto/ed25519.h"
#include "foundation/error/error.h"
#include "foundation/files/path.h"
#include "online/idclient/client.h"
#include "platform/net/dial.h"
#include "platform/net/stream.h"
#include "sample/standin/studio.h"
#include "sample/standin/world.h"
#include "wire/protocol/codec.h"
#include "wire/protocol/session.h"
#include "wire/protocol/world.h"

namespace tarvik::standin {

// Refusal codes the stand-in sends in Failure.
enum class Refusal : uint8_t {
  kVersion = 1,
  kFiles = 2,
  kNoCharacter = 3,
  kOnline = 4,  // this connection already plays a character
  kNameTaken = 5,
  kBadName = 6,
  kBadCharacter = 7,
  kBusy = 10,  // the server cannot take the player now
  kTicket = 14,
  kNotSignedIn = 15,
  kComeBack = 19,  // a come-back token that is unknown, used or past its window
};

// One file of the served base.
struct ContentFile {
  std::string Path;
  std::string Bytes;
};

// What content connections hand out.
struct Content {
  std::string Base = "sample";
  std::string Name = "Sample";
  std::string Licenses;
  std::string Hash;  // the base's content hash that Hello must name
  std::vector<std::string> Mods;
  std::vector<ContentFile> Files;
  size_t FilesPerPage = 256;  // manifest entries per page, at most 256
  std::string ArtifactsURL;   // empty: no artifact store
};

struct Options {
  files::Path Folder;  // keeps the certificate and the server's key
  std::string ServerID = "standin";
  uint16_t Protocol = protocol::kProtocolVersion;
  protocol::Schema Schema;
  protocol::Pace Pace;
  std::string EngineCode = "dev";
  std::string EngineCommit = "dev";
  std::string EngineBuilt = "dev";
  crypto::PublicKey Issuer;  // the key that signs tickets
  protocol::ChangeMap Start{.Map = 1, .X = 50, .Y = 50, .Heading = 3, .Name = "Start"};
  uint16_t MapSize = 100;        // tiles on each side of the start map
  standin::Scenery Scenery;      // creatures and items on the map, and their tables
  std::vector<Place> Elsewhere;  // the other maps, which exits and "telep" lead to
  // Accounts whose characters are game masters: they may "telep <map> <x> <y>".
  std::set<std::string> GameMasters;
  uint64_t Seed = 1;  // of the random source that moves creatures and sizes blows
  // Characters of each account (the ticket's "sub"), before any is created.
  std::map<std::string, std::vector<std::string>> Accounts;
  // Where the accounts' characters are kept across starts, as a real server keeps them; empty:
  // only for this start.
  files::Path Kept;
  // A certificate made for this start only, not the kept one: the client sees another one.
  bool ChangedCertificate = false;
  standin::Content Content;
  // With Studio on, game masters may edit this base through the editor protocol (studio.h).
  bool Studio = false;
  StudioSetup Editing;
};

// Faults that can be switched on at any time; each applies to the next greeting.
struct Switches {
  std::atomic<bool> WrongProof = false;  // the proof signs another fingerprint
  std::atomic<bool> NotWelcome = false;  // Hello is answered with Account in place of Welcome
};

// Faults of content connections, each acted out on the socket for every content connection,
// and what they delivered. An index counts the answers of its kind from the server's start
// (pages: the page number asked for); -1 switches a fault off.
struct ContentFaults {
  std::atomic<int> FailPage = -1;  // this page is answered with Failure PageCode
  std::atomic<uint8_t> PageCode = 10;
  std::atomic<int64_t> FailChunk = -1;  // this chunk answer is Failure ChunkCode instead
  std::atomic<uint8_t> ChunkCode = 10;
  std::atomic<int64_t> Reorder = -1;      // this chunk answer goes after the next one
  std::atomic<int64_t> Short = -1;        // this chunk answer carries 1000 bytes
  std::atomic<int64_t> Oversized = -1;    // this chunk answer carries one byte too many (or, when
                                          // full, names a content one byte larger)
  std::atomic<int> Pages = 0;             // >0: every manifest page claims this page count
  std::atomic<bool> HostilePath = false;  // the first listed file is placed at "../escape"
  std::atomic<int> ChunkPauseMs = 0;      // each chunk answer waits this long first (a slow line)

  std::atomic<int64_t> PagesSent = 0;
  std::atomic<int64_t> ChunksSent = 0;  // chunk answers, failures included
  std::atomic<int64_t> ChunkBytes = 0;  // data bytes in chunk answers
};

// A restart as the stand-in plays it: every player in the world gets a come-back token good for
// `Window` seconds in a Restarting notice, every play connection ends, greetings are refused with
// `Refuse` for `Down`, and the server comes back on the same address and certificate (with other
// content when given).
struct RestartPlan {
  uint16_t Window = 60;
  std::chrono::milliseconds Down{1000};
  uint8_t Refuse = uint8_t(Refusal::kBusy);
  std::optional<standin::Content> Content;
  std::optional<std::string> Engine;  // the engine code it comes back with
};

class Server {
 public:
  // Keeps (or makes) the certificate and key in options.Folder, and listens with TLS 1.3 on
  // `address` ("127.0.0.1:0" picks a port).
  static Result<std::unique_ptr<Server>> Start(Options options, const clock::Wall& wall,
                                               std::string_view address = "127.0.0.1:0");
  // A server that only serves the streams it is given (an in-memory pipe), with no listener.
  static Result<std::unique_ptr<Server>> Detached(Options options, const clock::Wall& wall);
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  ~Server();

  // Serves one connection on a thread of its own.
  void Serve(std::unique_ptr<net::Stream> stream);
  // Stops listening and ends every connection; waits for their threads.
  void Close();

  std::string Address() const;
  // Lower-case hexadecimal SHA-256 of the certificate's DER bytes, as the client computes it.
  std::string CertificateFingerprint() const;
  // From now on presents a fresh certificate (not stored), listening again on the same address;
  // connections already open keep theirs. Not to be called at once with Close.
  Result<> ChangeCertificate();
  const crypto::PublicKey& Key() const { return key_.Public; }
  // The server key's fingerprint, which tickets name as "srv_key".
  std::string KeyFingerprint() const;
  Switches& Faults() { return switches_; }
  ContentFaults& Contents() { return contents_; }
  StudioFaults& Studio() { return studio_; }
  // As a server restarted with other content: every later answer (greetings included) is about
  // this content; connections stay open.
  void Restart(standin::Content content);
  // The content being served now.
  standin::Content Serving() const { return served()->Content; }
  // The engine code the preamble answers with now.
  std::string EngineCode() const;
  // Announces a restart to the players and drops them; Resume with a token takes one back.
  void AnnounceRestart(const RestartPlan& plan);

  // Sends a message on every play connection that has greeted (Restarting, Bye, anything).
  // Map-bound messages go only to connections that have entered the world.
  Result<> Inject(protocol::MessageRef message);

  // What clients sent, decoded, in arrival order over all connections.
  std::vector<std::string> ReceivedNames() const;
  template <protocol::MessageRecord T>
  std::vector<T> ReceivedOf() const {
    std::lock_guard lock(mutex_);
    std::vector<T> out;
    for (const auto& message : received_) {
      if (const T* record = message.As<T>()) out.push_back(*record);
    }
    return out;
  }
  // Waits until `count` messages of kind T have arrived; false after `limit`.
  template <protocol::MessageRecord T>
  bool WaitFor(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) const {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, clock::TestLimit(limit), [&] {
      size_t seen = 0;
      for (const auto& message : received_) seen += message.Is<T>() ? 1 : 0;
      return seen >= count;
    });
  }
  // Each wandering creature tries one step; the program calls it once a second, tests at will.
  void Wander();
  // The creatures alive now, by actor id.
  std::map<uint32_t, PlacedCreature> Creatures() const;
  // Where a player stands, by actor id.
  World::Standing Where(uint32_t actor) const { return world_.Where(actor); }

  // The characters an account has now.
  std::vector<std::string> Characters(const std::string& account) const;

  // Registers this server in the identity service's directory, signed with the server's key.
  // From then on the directory's identifier is the server's: Welcome names it and tickets
  // must be for it.
  Result<std::string> Announce(const idclient::Client& directory, const idclient::Listing& listing);
  // A signed heartbeat (the accounts signed in since the start, the content hash), and a signed
  // report of an account's characters. Both need Announce first.
  Result<> Beat(const idclient::Client& directory);
  Result<> ReportCharacters(const idclient::Client& directory, const std::string& account);

 private:
  class Session;
  friend class Session;
  Server(Options options, const clock::Wall& wall);
  Result<> prepare(std::string_view address, bool listen);
  // Writes the accounts' characters to Kept, when set; called with mutex_ held.
  void keep() const;
  void acceptLoop();
  void record(protocol::Message message);
  // The directory's identifier once announced, else the one the options give.
  std::string serverID() const;

  Options options_;
  const clock::Wall& wall_;
  Switches switches_;
  ContentFaults contents_;
  StudioFaults studio_;
  std::unique_ptr<Editor> editor_;  // with Options::Studio
  // The content being served and the hash of each of its files, replaced whole by Restart.
  struct Served {
    standin::Content Content;
    std::vector<protocol::Hash> Hashes;
  };
  std::shared_ptr<const Served> served() const;
  static std::shared_ptr<const Served> serve(standin::Content content);
  std::shared_ptr<const Served> served_;  // guarded by mutex_
  crypto::KeyPair key_;
  std::string fingerprint_;  // guarded by mutex_: ChangeCertificate replaces it
  std::unique_ptr<net::Listener> listener_;
  std::thread acceptor_;

  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::vector<protocol::Message> received_;
  std::set<std::string> usedNonces_;
  std::set<std::string> signedIn_;  // accounts, by the tickets they came with
  std::string directoryID_;
  // Come-back tokens not taken yet: the account and character each brings back, and until when.
  struct Comeback {
    std::string Account;
    std::string Character;
    int64_t Until = 0;  // Unix seconds
  };
  std::map<std::string, Comeback> comebacks_;
  std::string engine_;  // guarded by mutex_: a restart may change it
  std::chrono::steady_clock::time_point downUntil_{};
  uint8_t downRefusal_ = 0;
  std::map<std::string, std::vector<std::string>> accounts_;
  uint32_t nextActor_ = kFirstPlayer;
  World world_;
  std::vector<std::shared_ptr<Session>> sessions_;
  std::vector<std::thread> threads_;
  bool closed_ = false;
};

}  // namespace tarvik::standin
