// The client over libcurl's multi interface, driven by the thread that reads: Send pumps the
// transfer until the final answer's headers are in, Read until body bytes are there. The body
// waits in a bounded buffer (the transfer pauses when it is full), so a slow reader holds back
// the server instead of filling memory. Redirects are followed here, not by libcurl, so that
// every hop passes the caller's check.
#include "platform/http/client.h"

#include "platform/http/curl_library.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <mutex>

#include "platform/http/roots.h"
#include "platform/net/errors.h"
#include "platform/net/socket_api.h"
#include "platform/net/stream_io.h"

namespace tarvik::http {
namespace {

constexpr size_t kBufferLimit = 1 << 20;
constexpr size_t kDefaultIdle = 4;  // connections kept when the options name no number

bool sameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

std::string_view reasonOf(int status) {
  struct Row {
    int status;
    std::string_view reason;
  };
  static constexpr Row kReasons[] = {{200, "OK"},
                                     {201, "Created"},
                                     {204, "No Content"},
                                     {206, "Partial Content"},
                                     {301, "Moved Permanently"},
                                     {302, "Found"},
                                     {303, "See Other"},
                                     {304, "Not Modified"},
                                     {307, "Temporary Redirect"},
                                     {308, "Permanent Redirect"},
                                     {400, "Bad Request"},
                                     {401, "Unauthorized"},
                                     {403, "Forbidden"},
                                     {404, "Not Found"},
                                     {405, "Method Not Allowed"},
                                     {409, "Conflict"},
                                     {413, "Request Entity Too Large"},
                                     {429, "Too Many Requests"},
                                     {500, "Internal Server Error"},
                                     {502, "Bad Gateway"},
                                     {503, "Service Unavailable"},
                                     {504, "Gateway Timeout"}};
  for (const Row& row : kReasons) {
    if (row.status == status) return row.reason;
  }
  return "";
}

// "Get", "Post": the method as the error texts name it.
std::string titled(std::string_view method) {
  std::string out(method);
  for (size_t i = 1; i < out.size(); ++i)
    out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[i])));
  return out;
}

struct UrlParts {
  std::string scheme;
  std::string host;  // with the port as written
};

UrlParts partsOf(const detail::Curl& c, const std::string& url) {
  UrlParts parts;
  CURLU* handle = c.Url();
  if (c.UrlSet(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* text = nullptr;
    if (c.UrlGet(handle, CURLUPART_SCHEME, &text, 0) == CURLUE_OK) parts.scheme = text;
    c.Free(text);
    text = nullptr;
    if (c.UrlGet(handle, CURLUPART_HOST, &text, 0) == CURLUE_OK) parts.host = text;
    c.Free(text);
    text = nullptr;
    if (c.UrlGet(handle, CURLUPART_PORT, &text, 0) == CURLUE_OK) parts.host += std::string(":") + text;
    c.Free(text);
  }
  c.UrlCleanup(handle);
  return parts;
}

// Whether the address's scheme is http, told from its first letters: a request to a mirror asks
// it for every file, and the library's parsing of the whole address costs more than the rest of
// starting the transfer.
bool plainHttp(std::string_view url) { return url.size() > 5 && sameName(url.substr(0, 5), "http:"); }

Result<void> defaultRedirect(const detail::Curl& c, Request& next, std::span<const Request> previous) {
  if (previous.size() >= 10) return Fail(kTransport, "stopped after 10 redirects");
  const UrlParts first = partsOf(c, previous.front().url);
  const UrlParts now = partsOf(c, next.url);
  if (first.scheme != now.scheme || first.host != now.host) next.RemoveHeader("Authorization");
  return {};
}

// The authorities a client trusts, read once for all its connections: the system's (see
// AddSystemRoots) plus the client's extra ones. Without a store of its own, every new
// connection would read and parse the whole bundle again, and parallel connections then queue
// on the crypto library's locks. None when the defaults cannot be read: each connection then
// loads them as the library does by itself.
X509_STORE* trustedRoots(const detail::Curl& c, const std::vector<std::string>& extra) {
  X509_STORE* store = X509_STORE_new();
  bool ok = store != nullptr && AddSystemRoots(c, store);
  for (const std::string& pem : extra) {
    if (!ok) break;
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    X509* certificate = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    ok = certificate != nullptr && X509_STORE_add_cert(store, certificate) == 1;
    X509_free(certificate);
  }
  if (!ok) {
    X509_STORE_free(store);
    return nullptr;
  }
  return store;
}

// Hands a new connection the client's store (shared, counted by the library).
CURLcode useRoots(CURL*, void* sslContext, void* user) {
  SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(sslContext), static_cast<X509_STORE*>(user));
  return CURLE_OK;
}

// Adds the client's extra authorities to the store that the library loaded for this connection.
CURLcode addRoots(CURL*, void* sslContext, void* user) {
  const auto* roots = static_cast<const std::vector<std::string>*>(user);
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
  for (const std::string& pem : *roots) {
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    X509* certificate = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    if (!certificate) return CURLE_SSL_CERTPROBLEM;
    const int added = X509_STORE_add_cert(store, certificate);
    X509_free(certificate);
    if (added != 1) return CURLE_SSL_CERTPROBLEM;
  }
  return CURLE_OK;
}

}  // namespace

void Request::SetHeader(std::string_view name, std::string value) {
  RemoveHeader(name);
  headers.push_back({std::string(name), std::move(value)});
}

void Request::RemoveHeader(std::string_view name) {
  std::erase_if(headers, [&](const Header& header) { return sameName(header.name, name); });
}

// What a client's transfers share: DNS answers and TLS sessions through the library's share
// handle, the trusted authorities, and the pool of idle multi handles. A multi handle keeps the
// connections its last transfer left open, so a transfer that takes one from the pool reuses a
// kept connection without queueing behind the other transfers on a shared connection cache.
struct Client::Shared {
  // Both made at the first request (see Open), so that a client that never sends one does not
  // load the library.
  const detail::Curl* curl = nullptr;
  CURLSH* share = nullptr;
  std::once_flag opened;
  std::optional<Error> unopened;
  // Read at the first https transfer: a client that only talks plain http (a loopback service)
  // never pays for parsing the authorities. None: each connection loads the defaults itself.
  X509_STORE* roots = nullptr;
  std::vector<std::string> extraRoots;
  std::once_flag rootsRead;
  std::mutex locks[CURL_LOCK_DATA_LAST];
  std::mutex idleLock;
  std::vector<CURLM*> idle;
  size_t maxIdle = 0;

  explicit Shared(size_t keep) : maxIdle(keep) {}
  // The library and the share handle, made once.
  Result<const detail::Curl*> Open() {
    std::call_once(opened, [this] {
      auto loaded = detail::LoadCurl();
      if (!loaded) {
        unopened = std::move(loaded).error();
        return;
      }
      curl = *loaded;
      share = curl->ShareInit();
      curl->ShareSetopt(share, CURLSHOPT_LOCKFUNC, lock);
      curl->ShareSetopt(share, CURLSHOPT_UNLOCKFUNC, unlock);
      curl->ShareSetopt(share, CURLSHOPT_USERDATA, this);
      for (curl_lock_data data : {CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION}) {
        curl->ShareSetopt(share, CURLSHOPT_SHARE, data);
      }
    });
    if (unopened) return Fail(*unopened);
    return curl;
  }
  // After Open.
  X509_STORE* Roots() {
    std::call_once(rootsRead, [this] { roots = trustedRoots(*curl, extraRoots); });
    return roots;
  }
  ~Shared() {
    if (curl) {
      for (CURLM* multi : idle) curl->MultiCleanup(multi);
      curl->ShareCleanup(share);
    }
    X509_STORE_free(roots);
  }

  // An idle multi handle with its kept connections, or a new one.
  CURLM* take() {
    {
      std::scoped_lock hold(idleLock);
      if (!idle.empty()) {
        CURLM* multi = idle.back();
        idle.pop_back();
        return multi;
      }
    }
    CURLM* multi = curl->MultiInit();
    // One connection a handle: the pool's bound on idle connections is the number of handles.
    if (multi) curl->MultiSetopt(multi, CURLMOPT_MAXCONNECTS, 1L);
    return multi;
  }
  // Keeps a multi handle whose transfer is over, unless the pool is full.
  void give(CURLM* multi) {
    {
      std::scoped_lock hold(idleLock);
      if (idle.size() < maxIdle) {
        idle.push_back(multi);
        return;
      }
    }
    curl->MultiCleanup(multi);
  }

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<Shared*>(user)->locks[data].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<Shared*>(user)->locks[data].unlock();
  }
};

struct Response::Transfer {
  const detail::Curl* curl = nullptr;
  Request request;
  RequestOptions limits;
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  std::shared_ptr<Client::Shared> pool;  // takes the multi handle back
  curl_slist* headerList = nullptr;
  char errorText[CURL_ERROR_SIZE] = {};

  int status = 0;
  std::string statusLine;
  std::vector<Header> headers;
  bool headersDone = false;
  std::string url;

  std::string buffer;  // body bytes not yet read, from `offset`
  size_t offset = 0;
  bool paused = false;
  int64_t received = 0;
  bool finished = false;
  CURLcode result = CURLE_OK;
  std::optional<Error> failure;  // ours, which the library's result only echoes
  std::string refused;           // the local address refused, if any
  std::chrono::steady_clock::time_point headerDeadline{};
  std::unique_ptr<std::stop_callback<std::function<void()>>> onStop;

  ~Transfer() {
    onStop.reset();
    if (multi && easy) curl->MultiRemoveHandle(multi, easy);
    if (easy) curl->EasyCleanup(easy);
    if (multi && pool) {
      pool->give(multi);
    } else if (multi) {
      curl->MultiCleanup(multi);
    }
    if (headerList) curl->SlistFreeAll(headerList);
  }

  static size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
      self->headers.clear();
      const size_t space = line.find(' ');
      const std::string_view rest = space == std::string_view::npos ? "" : line.substr(space + 1);
      self->status = std::atoi(std::string(rest.substr(0, 3)).c_str());
      std::string_view reason = rest.size() > 4 ? rest.substr(4) : std::string_view();
      if (reason.empty()) reason = reasonOf(self->status);
      self->statusLine =
          reason.empty() ? std::to_string(self->status) : fmt::format("{} {}", self->status, reason);
    } else if (line.empty()) {
      if (self->status >= 200) self->headersDone = true;
    } else if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      self->headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
    }
    return size * count;
  }

  static size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (self->buffer.size() - self->offset >= kBufferLimit) {
      self->paused = true;
      return CURL_WRITEFUNC_PAUSE;  // the same bytes come again once unpaused
    }
    self->received += static_cast<int64_t>(bytes);
    if (self->limits.maxBody >= 0 && self->received > self->limits.maxBody) {
      self->failure =
          Error(kBodyTooLarge, fmt::format("http: the answer is over {} bytes", self->limits.maxBody));
      return 0;
    }
    self->buffer.append(data, bytes);
    return bytes;
  }

  static size_t onUpload(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    auto got = self->request.bodyReader(std::span(reinterpret_cast<uint8_t*>(data), size * count));
    if (!got) {
      if (got.error().Is(kEndOfStream)) return 0;
      self->failure = got.error();
      return CURL_READFUNC_ABORT;
    }
    return *got;
  }

  static curl_socket_t onOpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
    auto* self = static_cast<Transfer*>(user);
    std::span<const uint8_t> ip;
    if (address->family == AF_INET) {
      ip = std::span(
          reinterpret_cast<const uint8_t*>(&reinterpret_cast<sockaddr_in*>(&address->addr)->sin_addr), 4);
    } else if (address->family == AF_INET6) {
      ip = std::span(
          reinterpret_cast<const uint8_t*>(&reinterpret_cast<sockaddr_in6*>(&address->addr)->sin6_addr), 16);
    }
    if (IsLocalAddress(ip)) {
      char text[64] = {};
      inet_ntop(address->family, ip.data(), text, sizeof text);
      self->refused = text;
      return CURL_SOCKET_BAD;
    }
    return net::detail::OpenSocket(address->family);  // not inherited by our children
  }

  // Moves the transfer along until `ready` holds, it ends, or it must fail.
  template <class Ready>
  void pump(Ready ready) {
    while (!ready() && !finished && !failure) {
      if (auto stopped = limits.stop.Check(); !stopped) {
        failure = stopped.error().Wrap("http");
        break;
      }
      const auto now = std::chrono::steady_clock::now();
      if (!headersDone && headerDeadline != decltype(headerDeadline){} && now >= headerDeadline) {
        failure = net::TimeoutError().Wrap("http: no answer headers in time");
        break;
      }
      int running = 0;
      curl->MultiPerform(multi, &running);
      int left = 0;
      while (CURLMsg* message = curl->MultiInfoRead(multi, &left)) {
        if (message->msg == CURLMSG_DONE) {
          finished = true;
          result = message->data.result;
        }
      }
      if (ready() || finished) break;
      int waitMs = 1000;
      if (const auto left = limits.stop.Remaining()) {
        waitMs = static_cast<int>(std::clamp<int64_t>(*left / 1'000'000 + 1, 1, waitMs));
      }
      if (!headersDone && headerDeadline != decltype(headerDeadline){}) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(headerDeadline - now).count() + 1;
        waitMs = static_cast<int>(std::clamp<int64_t>(left, 1, waitMs));
      }
      curl->MultiPoll(multi, nullptr, 0, waitMs, nullptr);
    }
  }

  // The error that ended the transfer, named as "Get \"URL\": cause".
  std::optional<Error> ending() const {
    std::optional<Error> cause;
    if (failure) {
      cause = *failure;
    } else if (!refused.empty()) {
      cause = Error(kLocalAddress, fmt::format("{} is on this machine or its network", refused));
    } else if (finished && result != CURLE_OK) {
      const std::string text = errorText[0] ? std::string(errorText) : curl->EasyStrerror(result);
      switch (result) {
        case CURLE_OPERATION_TIMEDOUT:
          cause = Error(kTimeout, text);
          break;
        case CURLE_COULDNT_CONNECT:
          cause = net::OpError(net::Op::kDial, "tcp", "", Error(net::kRefused, text));
          break;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
          cause = net::OpError(net::Op::kDial, "tcp", "", Error(kNotFound, text));
          break;
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
          cause = net::OpError(net::Op::kRead, "tcp", "", Error(kUnexpectedEnd, text));
          break;
        default:
          cause = Error(kTransport, text);
      }
    }
    if (!cause) return std::nullopt;
    if (!cause->Is(kTransport)) cause = cause->As(kTransport);
    return cause->Wrap(fmt::format("{} \"{}\"", titled(request.method), request.url));
  }
};

Response::Response(std::unique_ptr<Transfer> transfer) : transfer_(std::move(transfer)) {}
Response::Response(Response&&) noexcept = default;
Response& Response::operator=(Response&&) noexcept = default;
Response::~Response() = default;

int Response::Status() const { return transfer_->status; }
const std::string& Response::StatusLine() const { return transfer_->statusLine; }
const std::vector<Header>& Response::Headers() const { return transfer_->headers; }
const std::string& Response::Url() const { return transfer_->url; }

std::optional<std::string> Response::HeaderValue(std::string_view name) const {
  for (const Header& header : transfer_->headers) {
    if (sameName(header.name, name)) return header.value;
  }
  return std::nullopt;
}

int64_t Response::ContentLength() const {
  curl_off_t length = -1;
  transfer_->curl->EasyGetinfo(transfer_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  return length;
}

Result<size_t> Response::Read(std::span<uint8_t> buffer) {
  if (!transfer_) return Fail(kClosed, "http: the body is closed");
  Transfer& t = *transfer_;
  if (buffer.empty()) return 0;
  t.pump([&] { return t.offset < t.buffer.size(); });
  if (t.offset < t.buffer.size()) {
    const size_t n = std::min(buffer.size(), t.buffer.size() - t.offset);
    std::copy_n(t.buffer.data() + t.offset, n, buffer.data());
    t.offset += n;
    if (t.offset == t.buffer.size()) {
      t.buffer.clear();
      t.offset = 0;
    }
    if (t.paused) {
      t.paused = false;
      t.curl->EasyPause(t.easy, CURLPAUSE_CONT);
    }
    return n;
  }
  if (auto error = t.ending()) return Fail(*error);
  return Fail(net::EndOfStream());
}

Result<std::string> Response::ReadAll(size_t limit) {
  net::StreamReader body(*this);
  auto all = files::ReadAll(body, limit);
  if (!all && all.error().Is(files::kTooLarge))
    return Fail(kBodyTooLarge, "http: the answer is over {} bytes", limit);
  return all;
}

void Response::Close() { transfer_.reset(); }

Client::Client(ClientOptions options) : options_(std::move(options)) {
  shared_ = std::make_shared<Shared>(options_.maxIdle > 0 ? size_t(options_.maxIdle) : kDefaultIdle);
  shared_->extraRoots = options_.extraRoots;
}

Client::~Client() {
  if (warming_.joinable()) warming_.join();
}

const ClientOptions& Client::Options() const { return options_; }

void Client::Warm(std::string_view url) {
  std::call_once(warmed_, [this, url = std::string(url)] {
    warming_ = std::thread([shared = shared_, url] {
      auto curl = shared->Open();
      if (curl && !plainHttp(url)) shared->Roots();
    });
  });
}

namespace {

Result<std::unique_ptr<Response::Transfer>> begin(const ClientOptions& options, const Request& request,
                                                  const RequestOptions& limits,
                                                  const std::shared_ptr<Client::Shared>& shared) {
  TRY(const detail::Curl* curl, shared->Open());
  const detail::Curl& c = *curl;
  CURLSH* share = shared->share;
  // Anything but plain http may come to TLS: only that is spared the authorities.
  X509_STORE* roots = plainHttp(request.url) ? nullptr : shared->Roots();
  auto t = std::make_unique<Response::Transfer>();
  t->curl = curl;
  t->request = request;
  t->limits = limits;
  t->url = request.url;
  t->easy = c.EasyInit();
  t->multi = shared->take();
  t->pool = shared;
  CURL* easy = t->easy;
  c.EasySetopt(easy, CURLOPT_SHARE, share);
  c.EasySetopt(easy, CURLOPT_NOSIGNAL, 1L);
  c.EasySetopt(easy, CURLOPT_URL, request.url.c_str());
  c.EasySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  c.EasySetopt(easy, CURLOPT_ERRORBUFFER, t->errorText);
  c.EasySetopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  c.EasySetopt(easy, CURLOPT_HEADERFUNCTION, Response::Transfer::onHeader);
  c.EasySetopt(easy, CURLOPT_HEADERDATA, t.get());
  c.EasySetopt(easy, CURLOPT_WRITEFUNCTION, Response::Transfer::onBody);
  c.EasySetopt(easy, CURLOPT_WRITEDATA, t.get());
  if (options.proxy) c.EasySetopt(easy, CURLOPT_PROXY, options.proxy->c_str());
  if (options.connectTimeout.count() > 0)
    c.EasySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeout.count()));
  const auto time = limits.time.count() > 0 ? limits.time : options.timeout;
  if (time.count() > 0) c.EasySetopt(easy, CURLOPT_TIMEOUT_MS, long(time.count()));
  if (options.keepAlive.count() > 0) {
    c.EasySetopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
    c.EasySetopt(easy, CURLOPT_TCP_KEEPIDLE, long(options.keepAlive.count()));
    c.EasySetopt(easy, CURLOPT_TCP_KEEPINTVL, long(options.keepAlive.count()));
  }
  if (roots) {
    c.EasySetopt(easy, CURLOPT_CAINFO, nullptr);
    c.EasySetopt(easy, CURLOPT_CAPATH, nullptr);
    c.EasySetopt(easy, CURLOPT_SSL_CTX_FUNCTION, useRoots);
    c.EasySetopt(easy, CURLOPT_SSL_CTX_DATA, roots);
  } else if (!options.extraRoots.empty()) {
    // A store kept between connections would carry these authorities to other clients.
    c.EasySetopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    c.EasySetopt(easy, CURLOPT_SSL_CTX_FUNCTION, addRoots);
    c.EasySetopt(easy, CURLOPT_SSL_CTX_DATA, &options.extraRoots);
  }
  if (options.refuseLocal) {
    c.EasySetopt(easy, CURLOPT_OPENSOCKETFUNCTION, Response::Transfer::onOpenSocket);
    c.EasySetopt(easy, CURLOPT_OPENSOCKETDATA, t.get());
  }
  if (options.headerTimeout.count() > 0)
    t->headerDeadline = std::chrono::steady_clock::now() + options.headerTimeout;

  if (request.method == "HEAD") {
    c.EasySetopt(easy, CURLOPT_NOBODY, 1L);
  } else if (request.body) {
    c.EasySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body->size()));
    c.EasySetopt(easy, CURLOPT_COPYPOSTFIELDS, request.body->c_str());
  } else if (request.bodyReader) {
    c.EasySetopt(easy, CURLOPT_UPLOAD, 1L);
    c.EasySetopt(easy, CURLOPT_READFUNCTION, Response::Transfer::onUpload);
    c.EasySetopt(easy, CURLOPT_READDATA, t.get());
    if (request.bodySize >= 0) c.EasySetopt(easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(request.bodySize));
  }
  if (request.method != "GET" && request.method != "HEAD") {
    c.EasySetopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  // No "Expect: 100-continue" round trip, and no header of libcurl's that the caller did not ask for.
  t->headerList = c.SlistAppend(t->headerList, "Expect:");
  for (const Header& header : request.headers) {
    const std::string line = header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
    t->headerList = c.SlistAppend(t->headerList, line.c_str());
  }
  c.EasySetopt(easy, CURLOPT_HTTPHEADER, t->headerList);

  if (limits.stop.Std().stop_possible()) {
    CURLM* multi = t->multi;
    t->onStop = std::make_unique<std::stop_callback<std::function<void()>>>(
        limits.stop.Std(), std::function<void()>([curl, multi] { curl->MultiWakeup(multi); }));
  }
  c.MultiAddHandle(t->multi, easy);
  return t;
}

bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

Result<Response> Client::Send(Request request, const RequestOptions& limits) {
  std::vector<Request> history;
  for (;;) {
    TRY(auto transfer, begin(options_, request, limits, shared_));
    Response::Transfer& t = *transfer;
    t.pump([&] { return t.headersDone; });
    if (!t.headersDone) {
      if (auto error = t.ending()) return Fail(*error);
      return Fail(kTransport, "{} \"{}\": the answer ended before its headers", titled(request.method),
                  request.url);
    }
    char* location = nullptr;
    t.curl->EasyGetinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
    if (!options_.followRedirects || !isRedirect(t.status) || !location) return Response(std::move(transfer));

    Request next = request;
    next.url = location;
    if (t.status == 307 || t.status == 308) {
      if (request.bodyReader) {
        return Fail(kTransport, "{} \"{}\": a streamed body cannot follow a redirect", titled(request.method),
                    request.url);
      }
    } else if (request.method != "GET" && request.method != "HEAD") {
      next.method = "GET";
      next.body.reset();
      next.bodyReader = nullptr;
      next.bodySize = -1;
      next.RemoveHeader("Content-Type");
      next.RemoveHeader("Content-Length");
    }
    history.push_back(std::move(request));
    const RedirectCheck& check = limits.redirect ? limits.redirect
                                 : options_.redirect
                                     ? options_.redirect
                                     : RedirectCheck([curl = t.curl](Request& n, std::span<const Request> p) {
                                         return defaultRedirect(*curl, n, p);
                                       });
    if (auto allowed = check(next, history); !allowed) {
      return Fail(
          allowed.error().Wrap(fmt::format("{} \"{}\"", titled(next.method), next.url)).As(kTransport));
    }
    request = std::move(next);
  }
}

Result<Client::Whole> Client::Fetch(Request request, RequestOptions limits) {
  const size_t limit = limits.maxBody >= 0 ? static_cast<size_t>(limits.maxBody) : size_t(64) << 20;
  if (limits.maxBody < 0) limits.maxBody = static_cast<int64_t>(limit);
  TRY(Response response, Send(std::move(request), limits));
  TRY(std::string body, response.ReadAll(limit));
  return Whole{response.Status(), response.StatusLine(), response.Headers(), std::move(body)};
}

}  // namespace tarvik::http
