// The HTTP client: libcurl behind a small interface. A Client holds its settings and a pool of
// connections shared by its requests; it is safe to use from many threads at once. Each
// request has its own limits (time, body size) and stops at a stop request; the answer's body
// is streamed to the caller, read like a network stream.
//
// A client can refuse every connection to this machine and its local network: the check runs
// on each address actually dialled, after name resolution, for redirects too.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/tasks/stop.h"

namespace tarvik::http {

inline constexpr ErrorKind kLocalAddress{"http: a local network address was refused"};
inline constexpr ErrorKind kBodyTooLarge{"http: body too large"};
inline constexpr ErrorKind kTransport{"http: transport"};  // every failure of the transfer itself

struct Header {
  std::string name;
  std::string value;
  bool operator==(const Header&) const = default;
};

// Reads the next part of a streamed request body into the buffer; 0 at its end.
using BodyReader = std::function<Result<size_t>(std::span<uint8_t>)>;

struct Request {
  std::string method = "GET";
  std::string url;
  std::vector<Header> headers;
  std::optional<std::string> body;  // the whole body, or:
  BodyReader bodyReader;            // a streamed one, of bodySize bytes (-1: unknown)
  int64_t bodySize = -1;

  // Replaces every header of that name (names compare without case).
  void SetHeader(std::string_view name, std::string value);
  void RemoveHeader(std::string_view name);
};

// Called before a redirect is followed, with the request about to go and those already made
// (oldest first); it may change the request, or stop the transfer with an error.
using RedirectCheck = std::function<Result<void>(Request& next, std::span<const Request> previous)>;

struct ClientOptions {
  std::chrono::milliseconds connectTimeout{0};  // 0: the library's own
  std::chrono::milliseconds headerTimeout{0};   // time for the answer's headers; 0: none
  std::chrono::milliseconds timeout{0};         // default whole-request limit; 0: none
  std::chrono::seconds keepAlive{0};            // TCP keep-alive interval; 0: off
  int maxIdle = 0;                              // connections kept for reuse, in all; 0: a few
  // nullopt: the environment's proxy settings; "": no proxy whatever the environment says.
  std::optional<std::string> proxy;
  bool refuseLocal = false;  // refuse this machine and its local networks
  // Authorities trusted for HTTPS besides the system's, as PEM certificates: the test authority
  // of the stand-ins. The program itself never sets any.
  std::vector<std::string> extraRoots;
  // Redirects: followed when this is empty, at most 10 requests in all, and Authorization is
  // dropped when the host or scheme changes.
  RedirectCheck redirect;
  bool followRedirects = true;
};

struct RequestOptions {
  std::chrono::milliseconds time{0};  // the whole request, body included; 0: the client's
  int64_t maxBody = -1;               // more answer bytes than this fail with kBodyTooLarge
  tasks::StopToken stop;              // stopping ends the transfer (kCancelled, or kTimeout at its deadline)
  RedirectCheck redirect;             // in place of the client's check, for this request
};

// An answer whose body is still coming. It belongs to the Client that sent it, which must
// outlive it; one thread reads it at a time.
class Response {
 public:
  Response(Response&&) noexcept;
  Response& operator=(Response&&) noexcept;
  ~Response();

  int Status() const;
  // "404 Not Found".
  const std::string& StatusLine() const;
  const std::vector<Header>& Headers() const;
  // The first header of that name (without case), if any.
  std::optional<std::string> HeaderValue(std::string_view name) const;
  // The declared length of the body; -1 when unknown.
  int64_t ContentLength() const;
  // The address that answered, after redirects.
  const std::string& Url() const;

  // The next part of the body; kEndOfStream ("EOF") at its end.
  Result<size_t> Read(std::span<uint8_t> buffer);
  // The rest of the body; kBodyTooLarge beyond `limit` bytes.
  Result<std::string> ReadAll(size_t limit);
  // Drops the rest of the body and the transfer.
  void Close();

  struct Transfer;
  explicit Response(std::unique_ptr<Transfer> transfer);

 private:
  std::unique_ptr<Transfer> transfer_;
};

class Client {
 public:
  explicit Client(ClientOptions options = {});
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  const ClientOptions& Options() const;

  // Starts reading the trusted authorities on a helper thread, for a caller that knows HTTPS
  // requests are coming: the first of them then need not wait for the reading (tens of
  // milliseconds of parsing, during which every request started meanwhile waits too). Does
  // nothing once they are read or being read. Given the address the requests go to, a plain
  // http one has only the library loaded (a dozen libraries mapped and bound), as its
  // transfers read no authorities.
  void Warm(std::string_view url = {});

  // Sends the request and returns once the final answer's headers are in (any status).
  Result<Response> Send(Request request, const RequestOptions& options = {});
  // Send, then the whole body within options.maxBody (or 64 MiB when it is unset).
  struct Whole {
    int status = 0;
    std::string statusLine;
    std::vector<Header> headers;
    std::string body;
  };
  Result<Whole> Fetch(Request request, RequestOptions options = {});

  struct Shared;

 private:
  ClientOptions options_;
  std::shared_ptr<Shared> shared_;  // transfers still reading keep it
  std::once_flag warmed_;
  std::thread warming_;
};

// Whether an IP address (4 or 16 bytes) is this machine's or a local network's: loopback,
// private, link-local, unspecified or multicast. An IPv4 address in IPv6 form counts as IPv4.
bool IsLocalAddress(std::span<const uint8_t> ip);
// The same for an address in text; a text that is no IP address counts as local (refused).
bool IsLocalAddressText(std::string_view ip);

}  // namespace tarvik::http
