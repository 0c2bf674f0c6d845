// A stand-in for the identity and projects service, so that tests and demonstrations can drive
// every exchange the client has with it: accounts confirmed with mailed codes, sessions, entry
// tickets for game servers, their characters, the server directory and its signed requests,
// and projects with their versions, contents and branches. Every answer is the service's
// envelope; refusals carry its codes and messages.
//
// It serves plain HTTP on a loopback port, and HTTPS on another when asked. Tests start it in-process, read
// the mail it "sends" and switch on faults at any time; each fault counts the answers it shaped.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/clock/clock.h"
#include "foundation/crypto/ed25519.h"
#include "foundation/error/error.h"
#include "online/repos/lock.h"

namespace tarvik::idservice {

// An account that is confirmed when the service starts, with a session open (Service::SessionOf).
struct ReadyAccount {
  std::string Email;
  std::string Name;
  std::string Password;
  std::string Session;  // the session's token; empty: one made at random
};

struct Options {
  crypto::KeyPair Issuer;  // signs the entry tickets that game servers check
  int64_t SessionSeconds = 24 * 3600;
  int64_t OnlineSeconds = 90;  // a server is online this long after its last heartbeat
  int64_t SignedSlack = 300;   // how far a signed request's time may be from now
  std::vector<repos::Pack> Packs;
  std::vector<ReadyAccount> Accounts;
  // The directory's list waits, up to ListWait, until this many servers are listed, so that a
  // client that starts beside servers still starting finds them, as it would find a directory
  // that had known them for long (0: the list answers at once).
  int ExpectedServers = 0;
  std::chrono::milliseconds ListWait{10'000};
  // Also serve HTTPS, with a certificate from an authority made at start that only clients
  // given RootPem() trust.
  bool Https = false;
  // Answer the control routes that a test driving the program uses: GET /control/mail?to=ADDRESS
  // (the newest code sent there), POST /control/faults (any of the switches below, and
  // "redirect" with "redirectStatus") and GET /control/delivered (the counts by fault).
  bool Control = false;
  // Each mail sent, as it goes (the program prints them); tests read Mail() instead.
  std::function<void(std::string_view to, std::string_view code)> OnMail;
};

// Faults that apply from the next request on.
struct Switches {
  // Every request answered with this status (0: off), as a refusal envelope or, when Bare is
  // set, as a body that is no envelope at all.
  std::atomic<int> Status = 0;
  std::atomic<bool> Bare = false;
  std::atomic<bool> ExpiredSessions = false;  // every session has run out
  std::atomic<bool> ForeignSessions = false;  // no session is known here
  std::atomic<bool> ExpiredTickets = false;   // tickets issued long enough ago to have run out
  std::atomic<bool> ForeignTickets = false;   // tickets signed by a key no server trusts
  // Branch moves that bring earlier versions along are refused with 400 and no code, as a
  // service that takes one version per move does.
  std::atomic<bool> OneVersionPerMove = false;
  // Blobs are handed out with their last byte changed, as a damaged store or link would.
  std::atomic<bool> DamagedBlobs = false;
  // Each blob upload waits this long before it is taken (0: off).
  std::atomic<int> SlowBlobMillis = 0;
};

struct Mail {
  std::string To;
  std::string Code;
};

class Service {
 public:
  static Result<std::unique_ptr<Service>> Start(Options options, const clock::Wall& wall,
                                                std::string_view address = "127.0.0.1:0");
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // "http://127.0.0.1:41234".
  std::string URL() const;
  // "https://127.0.0.1:41235", the same service over TLS ("" unless Options::Https), and the
  // root certificate that its certificate chains to.
  std::string HttpsURL() const;
  std::string RootPem() const;
  const crypto::PublicKey& IssuerKey() const;
  // The session opened at start for a ready account.
  std::optional<std::string> SessionOf(std::string_view email) const;

  // Mail sent so far, oldest first; the newest code sent to an address.
  std::vector<Mail> Mails() const;
  std::optional<std::string> LastCode(std::string_view to) const;

  Switches& Faults();
  // Every request answered with a redirect (301, 302, 303, 307 or 308) to this address followed
  // by the request's own path and query: another host, another scheme, a local address. "": off.
  void SetRedirect(std::string to, int status = 307);
  // Files at this path are refused when a version's files are checked ("refused", code "bad_file").
  void RefusePath(std::string path);
  // Every blob stored so far, as SHA-256 -> content.
  size_t Blobs() const;
  // How many answers a fault shaped: "status", "redirect", "expired session", "foreign session",
  // "expired ticket", "foreign ticket".
  int Delivered(std::string_view fault) const;
  // Requests whose signature failed, and requests answered at all.
  int BadSignatures() const;
  int Requests() const;

  void Close();

  struct State;

 private:
  explicit Service(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace tarvik::idservice
