// A small HTTP/1.1 file server over our own sockets, plain or HTTPS, for the stand-ins of the
// outside file services. It answers GET and HEAD from a table of files by path, and each path
// can be given a fault that the answer acts out on the socket for real: slow, stalled, cut,
// endless, wrong bytes, a wrong declared length, any status, a redirect. It counts what it
// delivered, by path.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "foundation/error/error.h"
#include "platform/net/dial.h"
#include "platform/net/tls.h"

namespace tarvik::storestandin {

struct Fault {
  enum class Kind {
    kNone,
    kSlow,         // `Bytes` bytes every `Pause`, to the end
    kStall,        // `Bytes` bytes, then nothing, the connection kept open
    kCut,          // `Bytes` bytes, then the connection closes
    kEndless,      // a body of no declared length that never ends
    kWrongBytes,   // the right length, every byte changed
    kWrongLength,  // the body as it is, its declared length off by `Bytes` (may be negative)
    kStatus,       // `Status` with the text `Location` as its body
    kRedirect,     // `Status` (a 3xx) to `Location`
  };
  Kind What = Kind::kNone;
  int64_t Bytes = 0;
  std::chrono::milliseconds Pause{0};
  int Status = 0;
  std::string Location;
  int Times = -1;  // answers it applies to before it goes; -1: all of them

  static Fault Slow(int64_t bytes, std::chrono::milliseconds pause) { return {Kind::kSlow, bytes, pause}; }
  static Fault Stall(int64_t after) { return {Kind::kStall, after}; }
  static Fault Cut(int64_t after) { return {Kind::kCut, after}; }
  static Fault Endless() { return {Kind::kEndless}; }
  static Fault WrongBytes() { return {Kind::kWrongBytes}; }
  static Fault WrongLength(int64_t by) { return {Kind::kWrongLength, by}; }
  static Fault Answer(int status, std::string body = {}) {
    return {Kind::kStatus, 0, {}, status, std::move(body)};
  }
  static Fault Redirect(std::string location, int status = 302) {
    return {Kind::kRedirect, 0, {}, status, std::move(location)};
  }
};

// What one path delivered: its answers and the body bytes sent.
struct Delivered {
  int64_t Requests = 0;
  int64_t Bytes = 0;
};

// A request to the control route ("_control/..."), through which a program flips faults.
struct ControlRequest {
  std::string Path;  // after "_control/"
  std::map<std::string, std::string> Query;
  std::string Body;
};
struct ControlAnswer {
  int Status = 200;
  std::string Body;
};
using Control = std::function<ControlAnswer(const ControlRequest&)>;

class FileServer {
 public:
  // Listens on `address` (port 0: a free one); with a certificate, speaks HTTPS.
  static Result<std::unique_ptr<FileServer>> Start(
      const std::string& address = "127.0.0.1:0", std::optional<net::Certificate> certificate = std::nullopt);
  ~FileServer();  // Close()

  // "http://127.0.0.1:41234" or "https://localhost:41234" (the name the test authority covers).
  std::string Url() const;
  int Port() const;
  void Close();

  // Files by path without the leading "/" ("motor/minimum.json").
  void Put(std::string path, std::string bytes);
  void Drop(const std::string& path);
  std::optional<std::string> Get(const std::string& path) const;

  // A fault for one path; Clear drops every fault.
  void SetFault(std::string path, Fault fault);
  void Clear();

  // Serves "_control/..." through the handler (absent: those paths are plain files).
  void SetControl(Control control);

  Delivered Count(const std::string& path) const;
  int64_t TotalBytes() const;
  int64_t TotalRequests() const;
  // Connections accepted since the start.
  int64_t Accepted() const;

  struct Impl;

 private:
  explicit FileServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarvik::storestandin
