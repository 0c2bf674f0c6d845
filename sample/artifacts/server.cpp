/*
 * Runs an HTTP/1.1 server inside the process, with one thread that accepts connections and one
 * thread per connection. A connection's thread reads a request head and body into a Request and
 * hands it to answer(), which chooses between the control handler, a refused method, a fault and
 * the plain file. The boolean it returns decides whether the same connection is read again. Files,
 * faults, counts, the control handler and the connection list are shared with callers under one
 * mutex, which is never held during a socket write or a handler call.
 */
#include "sample/artifacts/server.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

namespace tarvik::storestandin {
namespace {

constexpr size_t kHeadLimit = 64 << 10;
// Largest single write of a body. The deadline is renewed and the count updated after this much,
// so it also sets how finely a broken-off delivery is counted.
constexpr size_t kPiece = 64 << 10;
constexpr auto kIdle = std::chrono::seconds(60);

constexpr int64_t kBodyLimit = int64_t(1) << 30;
// Has no leading slash because it is compared with Request::path, which has lost its own.
constexpr std::string_view kControl = "_control/";

// `path` is stripped of leading slashes and then unescaped; query names and values are unescaped
// too. `bodySize` is the declared length, which serve() checks before it fills `body`.
struct Request {
  std::string method;
  std::string path;
  std::map<std::string, std::string> query;
  bool close = false;
  int64_t bodySize = 0;
  std::string body;
};

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// Compares without regard to case. The four-iterator std::equal also compares lengths, so a prefix
// does not match, and the casts keep negative chars out of std::tolower, where they are undefined.
bool sameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// Turns "%2F" into "/". A percent sign without two hex digits after it stays as it is, and "+" is
// not turned into a space.
std::string unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const std::string hex(text.substr(i + 1, 2));
      char* end = nullptr;
      const long value = std::strtol(hex.c_str(), &end, 16);
      if (hex.size() == 2 && end == hex.c_str() + 2) {
        out += static_cast<char>(value);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Expects the head without its closing blank line. "GET /a/b.txt?x=1 HTTP/1.1" gives method "GET",
// path "a/b.txt" and query x = "1"; a first line with fewer than two spaces gives nullopt.
std::optional<Request> parseHead(std::string_view head) {
  Request request;
  const size_t lineEnd = head.find("\r\n");
  const std::string_view line = head.substr(0, lineEnd);
  const size_t first = line.find(' ');
  const size_t second = line.find(' ', first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) return std::nullopt;
  request.method = std::string(line.substr(0, first));
  std::string_view target = line.substr(first + 1, second - first - 1);
  if (const size_t mark = target.find('?'); mark != std::string_view::npos) {
    std::string_view query = target.substr(mark + 1);
    while (!query.empty()) {
      // Pairs are split before they are unescaped, so an escaped "&" or "=" stays part of its
      // value. A name without "=" gets an empty value, and a repeated name keeps the last one.
      const std::string_view pair = query.substr(0, query.find('&'));
      const size_t equals = pair.find('=');
      request.query[unescape(pair.substr(0, equals))] =
          equals == std::string_view::npos ? "" : unescape(pair.substr(equals + 1));
      // Drops the pair and its "&". The last pair has no "&", so the min keeps the step inside the
      // view: for "b" it removes 1, not 2.
      query.remove_prefix(std::min(query.size(), pair.size() + 1));
    }
    target = target.substr(0, mark);
  }
  while (!target.empty() && target.front() == '/') target.remove_prefix(1);
  request.path = unescape(target);
  // HTTP/1.0 connections end after one answer; later versions stay open unless a header says
  // otherwise.
  request.close = line.substr(second + 1) == "HTTP/1.0";
  std::string_view rest = lineEnd == std::string_view::npos ? "" : head.substr(lineEnd + 2);
  while (!rest.empty()) {
    const size_t end = rest.find("\r\n");
    const std::string_view header = rest.substr(0, end);
    rest = end == std::string_view::npos ? "" : rest.substr(end + 2);
    const size_t colon = header.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = trim(header.substr(0, colon));
    const std::string_view value = trim(header.substr(colon + 1));
    if (sameName(name, "Connection") && sameName(value, "close")) request.close = true;
    if (sameName(name, "Content-Length")) request.bodySize = std::atoll(std::string(value).c_str());
  }
  return request;
}

// A code not listed, such as 405, gets the phrase "Status".
std::string_view reasonOf(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

}  // namespace

struct FileServer::Impl {
  std::unique_ptr<net::Listener> listener;
  bool tls = false;
  std::thread acceptor;

  // Guards the three maps, `connections` and `control`. The two atomics are read without it.
  mutable std::mutex mutex;
  // Shared with the answers that send them: a request holds its file without copying it (the
  // programs served here are hundreds of megabytes).
  std::map<std::string, std::shared_ptr<const std::string>, std::less<>> files;
  std::map<std::string, Fault, std::less<>> faults;
  std::map<std::string, Delivered, std::less<>> counts;

  // Kept on the heap behind a pointer, because its thread uses its address while the vector grows
  // or is moved.
  struct Connection {
    std::unique_ptr<net::Stream> stream;
    std::thread thread;
    std::atomic<bool> done{false};
  };
  std::vector<std::unique_ptr<Connection>> connections;
  std::atomic<bool> closing{false};
  std::atomic<int64_t> accepted{0};
  Control control;

  void accept() {
    for (;;) {
      auto stream = listener->Accept();
      if (!stream) return;
      ++accepted;
      std::lock_guard lock(mutex);
      if (closing) return;
      // Finished connections are cleared away when the next one arrives. Only those marked done
      // are joined here: a thread still serving may be waiting for this same mutex, and joining it
      // would never return.
      std::erase_if(connections, [](std::unique_ptr<Connection>& c) {
        if (!c->done) return false;
        c->thread.join();
        return true;
      });
      auto connection = std::make_unique<Connection>();
      connection->stream = std::move(*stream);
      Connection* raw = connection.get();
      connection->thread = std::thread([this, raw] {
        serve(*raw->stream);
        raw->stream->Close();
        // Set last, so that a join after seeing it waits for next to nothing.
        raw->done = true;
      });
      connections.push_back(std::move(connection));
    }
  }

  void count(const std::string& path, int64_t bytes, bool request) {
    std::lock_guard lock(mutex);
    Delivered& delivered = counts[path];
    delivered.Bytes += bytes;
    if (request) ++delivered.Requests;
  }

  // Sends body bytes, counting them; false once the peer is gone.
  bool send(net::Stream& stream, const std::string& path, std::string_view bytes) {
    // Each piece gets a fresh deadline, so a long body is not bound by a single one. A piece is
    // counted only after its write succeeds.
    while (!bytes.empty()) {
      const std::string_view piece = bytes.substr(0, kPiece);
      if (!stream.SetWriteDeadline(net::After(kIdle)) || !stream.Write(piece)) return false;
      count(path, static_cast<int64_t>(piece.size()), false);
      bytes.remove_prefix(piece.size());
    }
    return true;
  }

  // Without a length no Content-Length is sent, and the client can find the end of the body only
  // by the connection closing.
  bool head(net::Stream& stream, int status, std::optional<int64_t> length,
            const std::vector<std::string>& extra, bool close) {
    std::string text = fmt::format("HTTP/1.1 {} {}\r\n", status, reasonOf(status));
    if (length) text += fmt::format("Content-Length: {}\r\n", *length);
    for (const std::string& line : extra) text += line + "\r\n";
    if (close) text += "Connection: close\r\n";
    text += "\r\n";
    return stream.SetWriteDeadline(net::After(kIdle)) && stream.Write(text).has_value();
  }

  // Waits, the connection open, until the peer or the server closes it.
  void hold(net::Stream& stream) {
    uint8_t byte[256];
    (void)stream.SetReadDeadline(net::kNoDeadline);
    // Whatever arrives is thrown away. `closing` is looked at only between reads, so Close() also
    // closes the stream to end a read that is waiting.
    while (!closing && stream.Read(byte)) {
    }
  }

  // Returns a copy so that the handler runs without the mutex. A handler that calls Put or
  // SetFault would otherwise lock it twice on one thread.
  Control controlHandler() {
    std::lock_guard lock(mutex);
    return control;
  }

  // Uses up one application of the fault. With Times = 1 the copy is returned and the entry
  // erased, so the next request finds none; a count that is not positive never runs down.
  std::optional<Fault> takeFault(const std::string& path) {
    std::lock_guard lock(mutex);
    const auto found = faults.find(path);
    if (found == faults.end()) return std::nullopt;
    Fault fault = found->second;
    if (found->second.Times > 0 && --found->second.Times == 0) faults.erase(found);
    return fault;
  }

  // Answers one request; false when the connection must end.
  bool answer(net::Stream& stream, const Request& request) {
    const bool body = request.method != "HEAD";
    // Comes before the method check, so control requests may use POST. They take no fault and add
    // nothing to Requests, though their reply bytes are counted under the control path.
    if (Control handler = controlHandler(); handler && request.path.starts_with(kControl)) {
      const ControlAnswer reply =
          handler({request.path.substr(kControl.size()), request.query, request.body});
      return head(stream, reply.Status, reply.Body.size(), {"Content-Type: text/plain"}, request.close) &&
             (!body || send(stream, request.path, reply.Body)) && !request.close;
    }
    if (request.method != "GET" && request.method != "HEAD") {
      (void)head(stream, 405, 0, {}, true);
      return false;
    }
    const std::optional<Fault> fault = takeFault(request.path);
    std::shared_ptr<const std::string> file;
    {
      // Only the lookup is locked. The shared pointer keeps these bytes alive if Put or Drop
      // changes the table during the sending.
      std::lock_guard lock(mutex);
      if (const auto found = files.find(request.path); found != files.end()) file = found->second;
    }
    // Counted before the outcome is known, so a 404 or a faulted answer is a request too.
    count(request.path, 0, true);
    const Fault::Kind kind = fault ? fault->What : Fault::Kind::kNone;
    // This and the redirect need no stored file. The other faults do: on a missing path they end
    // in the 404 below.
    if (kind == Fault::Kind::kStatus) {
      return head(stream, fault->Status, fault->Location.size(), {"Content-Type: text/plain"},
                  request.close) &&
             (!body || send(stream, request.path, fault->Location)) && !request.close;
    }
    if (kind == Fault::Kind::kRedirect) {
      return head(stream, fault->Status, 0, {"Location: " + fault->Location}, request.close) &&
             !request.close;
    }
    if (!file) {
      constexpr std::string_view kMissing = "not here\n";
      return head(stream, 404, kMissing.size(), {}, request.close) &&
             (!body || send(stream, request.path, kMissing)) && !request.close;
    }
    const std::string& bytes = *file;
    const int64_t size = static_cast<int64_t>(bytes.size());
    switch (kind) {
      case Fault::Kind::kSlow: {
        if (!head(stream, 200, size, {}, request.close)) return false;
        if (!body) return !request.close;
        // At least 1, since a step of 0 would never advance. A 100000-byte file with a step of
        // 40000 goes out as 40000, 40000 and 20000, with a pause after each.
        const size_t step = static_cast<size_t>(std::max<int64_t>(fault->Bytes, 1));
        for (size_t at = 0; at < bytes.size(); at += step) {
          if (closing || !send(stream, request.path, std::string_view(bytes).substr(at, step))) return false;
          std::this_thread::sleep_for(fault->Pause);
        }
        return !request.close;
      }
      case Fault::Kind::kStall:
      case Fault::Kind::kCut: {
        // Declares the full size and does not announce the close, so the client expects more than
        // the part it gets.
        if (!head(stream, 200, size, {}, false) || !body) return false;
        const size_t part = static_cast<size_t>(std::clamp<int64_t>(fault->Bytes, 0, size));
        if (!send(stream, request.path, std::string_view(bytes).substr(0, part))) return false;
        if (kind == Fault::Kind::kStall) hold(stream);
        return false;
      }
      case Fault::Kind::kEndless: {
        if (!head(stream, 200, std::nullopt, {}, true) || !body) return false;
        // The file is repeated over and over. An empty one is replaced by filler, since sending
        // nothing would spin without ever noticing that the peer has left.
        const std::string piece = bytes.empty() ? std::string(kPiece, 'x') : bytes;
        while (!closing && send(stream, request.path, piece)) {
        }
        return false;
      }
      case Fault::Kind::kWrongBytes: {
        std::string changed = bytes;
        // XOR with a nonzero value alters every byte and keeps the length: "k" becomes "1".
        for (char& c : changed) c = static_cast<char>(c ^ 0x5a);
        return head(stream, 200, size, {}, request.close) && (!body || send(stream, request.path, changed)) &&
               !request.close;
      }
      case Fault::Kind::kWrongLength: {
        // For 100000 bytes, an offset of 10 declares 100010 and sends all 100000; an offset of -10
        // declares and sends 99990. The connection ends either way, as the client may still be
        // waiting for the rest.
        const int64_t declared = std::max<int64_t>(size + fault->Bytes, 0);
        if (!head(stream, 200, declared, {}, true) || !body) return false;
        (void)send(stream, request.path,
                   std::string_view(bytes).substr(0, static_cast<size_t>(std::min(declared, size))));
        return false;
      }
      default:
        return head(stream, 200, size, {}, request.close) && (!body || send(stream, request.path, bytes)) &&
               !request.close;
    }
  }

  // `buffer` outlives each request, because a read may bring in the start of the next one along
  // with the current one.
  void serve(net::Stream& stream) {
    std::string buffer;
    uint8_t chunk[16 << 10];
    while (!closing) {
      size_t end;
      while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
        // The limit is tested between reads, so the buffer can pass it by up to one chunk.
        if (buffer.size() > kHeadLimit || !stream.SetReadDeadline(net::After(kIdle))) return;
        auto got = stream.Read(chunk);
        if (!got) return;
        buffer.append(reinterpret_cast<const char*>(chunk), *got);
      }
      auto request = parseHead(std::string_view(buffer).substr(0, end));
      buffer.erase(0, end + 4);
      // Must come before the cast below, which would turn a negative length into a huge one.
      if (!request || request->bodySize < 0 || request->bodySize > kBodyLimit) return;
      const size_t size = static_cast<size_t>(request->bodySize);
      request->body = buffer.substr(0, std::min(size, buffer.size()));
      buffer.erase(0, request->body.size());
      while (request->body.size() < size) {
        // Asks for no more than the body still lacks. With 10 bytes declared and 4 already
        // buffered it reads at most 6, so nothing of a following request lands in this body.
        auto got = stream.Read(std::span(chunk, std::min(size - request->body.size(), sizeof chunk)));
        if (!got) return;
        request->body.append(reinterpret_cast<const char*>(chunk), *got);
      }
      if (!answer(stream, *request)) return;
    }
  }
};

FileServer::FileServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FileServer::~FileServer() { Close(); }

Result<std::unique_ptr<FileServer>> FileServer::Start(const std::string& address,
                                                      std::optional<net::Certificate> certificate) {
  auto impl = std::make_unique<Impl>();
  if (certificate) {
    TRY(impl->listener, net::ListenTls(address, *certificate));
    impl->tls = true;
  } else {
    TRY(impl->listener, net::ListenTcp(address));
  }
  // The Impl stays at this address when its unique_ptr moves into the FileServer, so the
  // acceptor's pointer remains valid. The listener has to be set before the thread starts, as
  // accept() uses it at once.
  Impl* raw = impl.get();
  impl->acceptor = std::thread([raw] { raw->accept(); });
  return std::unique_ptr<FileServer>(new FileServer(std::move(impl)));
}

std::string FileServer::Url() const {
  return fmt::format("{}://127.0.0.1:{}", impl_->tls ? "https" : "http", impl_->listener->Port());
}

int FileServer::Port() const { return impl_->listener->Port(); }

// The order matters. Joining the acceptor first means no connection can be added after the list is
// taken. Closing every stream before the joins wakes threads blocked on a socket. The joins run
// without the mutex, which those threads need for counting. A second call, such as the
// destructor's after an explicit Close, returns at once.
void FileServer::Close() {
  if (!impl_ || impl_->closing.exchange(true)) return;
  impl_->listener->Close();
  if (impl_->acceptor.joinable()) impl_->acceptor.join();
  std::vector<std::unique_ptr<Impl::Connection>> connections;
  {
    std::lock_guard lock(impl_->mutex);
    connections = std::move(impl_->connections);
  }
  for (auto& connection : connections) connection->stream->Close();
  for (auto& connection : connections) connection->thread.join();
}

void FileServer::Put(std::string path, std::string bytes) {
  std::lock_guard lock(impl_->mutex);
  // Stores a new string rather than changing the old one, which answers under way may still be
  // sending.
  impl_->files[std::move(path)] = std::make_shared<const std::string>(std::move(bytes));
}

void FileServer::Drop(const std::string& path) {
  std::lock_guard lock(impl_->mutex);
  impl_->files.erase(path);
}

std::optional<std::string> FileServer::Get(const std::string& path) const {
  std::lock_guard lock(impl_->mutex);
  const auto found = impl_->files.find(path);
  if (found == impl_->files.end()) return std::nullopt;
  return *found->second;
}

void FileServer::SetFault(std::string path, Fault fault) {
  std::lock_guard lock(impl_->mutex);
  // Replaces any earlier fault on the path, along with what was left of its Times.
  impl_->faults[std::move(path)] = std::move(fault);
}

void FileServer::SetControl(Control control) {
  std::lock_guard lock(impl_->mutex);
  impl_->control = std::move(control);
}

void FileServer::Clear() {
  std::lock_guard lock(impl_->mutex);
  impl_->faults.clear();
}

// A path never asked for gives zeros and is not added to the map.
Delivered FileServer::Count(const std::string& path) const {
  std::lock_guard lock(impl_->mutex);
  const auto found = impl_->counts.find(path);
  return found == impl_->counts.end() ? Delivered{} : found->second;
}

int64_t FileServer::TotalBytes() const {
  std::lock_guard lock(impl_->mutex);
  int64_t total = 0;
  for (const auto& [path, delivered] : impl_->counts) total += delivered.Bytes;
  return total;
}

int64_t FileServer::TotalRequests() const {
  std::lock_guard lock(impl_->mutex);
  int64_t total = 0;
  for (const auto& [path, delivered] : impl_->counts) total += delivered.Requests;
  return total;
}

int64_t FileServer::Accepted() const { return impl_->accepted; }

}  // namespace tarvik::storestandin
