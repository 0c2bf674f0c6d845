// TLS 1.3 with OpenSSL over the socket core. A session is not thread-safe, so every SSL call
// runs under one lock; the calls never block (the socket is non-blocking and the BIO below
// reports "would block"), and the waiting happens outside the lock, on the core, where Close
// and deadlines reach it. So a writer is never stuck behind a reader waiting for data.
#include "platform/net/tls.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <mutex>

#include "platform/net/errors.h"
#include "platform/net/socket_core.h"

namespace tarvik::net {
namespace {

using detail::Attempt;
using detail::Direction;
using detail::SocketCore;

std::string openSslText() {
  std::string text;
  while (const unsigned long code = ERR_get_error()) {
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    if (!text.empty()) text += "; ";
    text += buffer;
  }
  return text.empty() ? "tls failure" : text;
}

struct CtxFree {
  void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
using CtxPtr = std::shared_ptr<SSL_CTX>;

// The BIO that moves a session's bytes through the core, keeping the last system error.
struct BioState {
  SocketCore* core;
  int lastError = 0;
};

int bioWrite(BIO* bio, const char* data, int size) {
  auto* state = static_cast<BioState*>(BIO_get_data(bio));
  BIO_clear_retry_flags(bio);
  const Attempt attempt = state->core->Send(std::span(reinterpret_cast<const uint8_t*>(data), size));
  if (attempt.status == Attempt::kDone) return static_cast<int>(attempt.count);
  if (attempt.status == Attempt::kWouldBlock) {
    BIO_set_retry_write(bio);
    return -1;
  }
  state->lastError = attempt.error;
  return -1;
}

int bioRead(BIO* bio, char* buffer, int size) {
  auto* state = static_cast<BioState*>(BIO_get_data(bio));
  BIO_clear_retry_flags(bio);
  const Attempt attempt = state->core->Receive(std::span(reinterpret_cast<uint8_t*>(buffer), size));
  if (attempt.status == Attempt::kDone) return static_cast<int>(attempt.count);
  if (attempt.status == Attempt::kEnd) return 0;
  if (attempt.status == Attempt::kWouldBlock) {
    BIO_set_retry_read(bio);
    return -1;
  }
  state->lastError = attempt.error;
  return -1;
}

long bioControl(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

const BIO_METHOD* coreBioMethod() {
  static const BIO_METHOD* method = [] {
    BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "tarvik socket core");
    BIO_meth_set_write(made, bioWrite);
    BIO_meth_set_read(made, bioRead);
    BIO_meth_set_ctrl(made, bioControl);
    return made;
  }();
  return method;
}

std::vector<uint8_t> derOf(X509* certificate) {
  unsigned char* der = nullptr;
  const int size = i2d_X509(certificate, &der);
  if (size <= 0) return {};
  std::vector<uint8_t> bytes(der, der + size);
  OPENSSL_free(der);
  return bytes;
}

// What the client's verify callback needs and leaves behind.
struct CheckState {
  const CertificateCheck* check = nullptr;
  bool called = false;
  std::optional<Error> refusal;
  std::vector<std::vector<uint8_t>> chain;
};

int verifyChain(X509_STORE_CTX* store, void*) {
  SSL* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  auto* state = static_cast<CheckState*>(SSL_get_app_data(ssl));
  state->called = true;
  STACK_OF(X509)* presented = X509_STORE_CTX_get0_untrusted(store);
  for (int i = 0; presented && i < sk_X509_num(presented); ++i)
    state->chain.push_back(derOf(sk_X509_value(presented, i)));
  if (state->chain.empty()) {
    if (X509* leaf = X509_STORE_CTX_get0_cert(store)) state->chain.push_back(derOf(leaf));
  }
  if (auto verdict = (*state->check)(state->chain); !verdict) {
    state->refusal = verdict.error();
    return 0;
  }
  return 1;
}

class TlsStream final : public detail::CoreStream {
 public:
  TlsStream(CtxPtr ctx, std::unique_ptr<SocketCore> core, std::string remote, bool client)
      : CoreStream(std::move(core), "tls", std::move(remote)), ctx_(std::move(ctx)), bioState_{core_.get()} {
    ssl_ = SSL_new(ctx_.get());
    BIO* bio = BIO_new(coreBioMethod());
    BIO_set_data(bio, &bioState_);
    BIO_set_init(bio, 1);
    SSL_set_bio(ssl_, bio, bio);
    SSL_set_mode(ssl_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    if (client) {
      SSL_set_connect_state(ssl_);
    } else {
      SSL_set_accept_state(ssl_);
    }
  }
  ~TlsStream() override {
    Close();
    SSL_free(ssl_);
  }

  SSL* Ssl() { return ssl_; }
  SocketCore& Core() { return *core_; }

  // Runs the handshake to its end; the deadline of `direction` bounds it.
  Result<void> Handshake(Direction direction) {
    std::lock_guard handshaking(handshakeMutex_);
    while (!handshaken_) {
      SocketCore::Use use(*core_);
      if (!use) return fail(Op::kHandshake, ClosedError());
      if (auto late = core_->CheckDeadline(direction); !late) return fail(Op::kHandshake, late.error());
      int result, code;
      {
        std::lock_guard lock(sslMutex_);
        ERR_clear_error();
        result = SSL_do_handshake(ssl_);
        code = result == 1 ? SSL_ERROR_NONE : SSL_get_error(ssl_, result);
        if (code == SSL_ERROR_NONE) {
          handshaken_ = true;
          break;
        }
      }
      if (auto waited = waitFor(code, direction, Op::kHandshake); !waited) return waited;
    }
    return {};
  }

  Result<size_t> Read(std::span<uint8_t> buffer) override {
    if (buffer.empty()) return 0;
    TRY_VOID(Handshake(Direction::kRead));
    SocketCore::Use use(*core_);
    if (!use) return fail(Op::kRead, ClosedError());
    for (;;) {
      if (auto late = core_->CheckDeadline(Direction::kRead); !late) return fail(Op::kRead, late.error());
      size_t got = 0;
      int code;
      {
        std::lock_guard lock(sslMutex_);
        ERR_clear_error();
        const int result = SSL_read_ex(ssl_, buffer.data(), buffer.size(), &got);
        code = result == 1 ? SSL_ERROR_NONE : SSL_get_error(ssl_, result);
      }
      if (code == SSL_ERROR_NONE) return got;
      if (code == SSL_ERROR_ZERO_RETURN) return Fail(EndOfStream());
      TRY_VOID(waitFor(code, Direction::kRead, Op::kRead));
    }
  }

  Result<void> Write(std::span<const uint8_t> data) override {
    TRY_VOID(Handshake(Direction::kWrite));
    SocketCore::Use use(*core_);
    if (!use) return fail(Op::kWrite, ClosedError());
    while (!data.empty()) {
      if (auto late = core_->CheckDeadline(Direction::kWrite); !late) return fail(Op::kWrite, late.error());
      size_t sent = 0;
      int code;
      {
        std::lock_guard lock(sslMutex_);
        ERR_clear_error();
        const int result = SSL_write_ex(ssl_, data.data(), data.size(), &sent);
        code = result == 1 ? SSL_ERROR_NONE : SSL_get_error(ssl_, result);
      }
      if (code == SSL_ERROR_NONE) {
        data = data.subspan(sent);
        continue;
      }
      TRY_VOID(waitFor(code, Direction::kWrite, Op::kWrite));
    }
    return {};
  }

  void Close() override {
    if (core_->Closed()) return;
    {
      // One attempt at telling the peer; the socket never blocks, so this never waits.
      std::lock_guard lock(sslMutex_);
      if (handshaken_ && !failed_) {
        ERR_clear_error();
        SSL_shutdown(ssl_);
      }
    }
    core_->Close();
  }

  std::vector<std::vector<uint8_t>> PeerCertificates() const override { return chain_; }

  void SetChain(std::vector<std::vector<uint8_t>> chain) { chain_ = std::move(chain); }

 private:
  // After an SSL call that did not finish: wait for the socket, or turn the failure into an error.
  Result<void> waitFor(int code, Direction direction, Op op) {
    if (code == SSL_ERROR_WANT_READ || code == SSL_ERROR_WANT_WRITE) {
      if (auto ready = core_->Wait(direction, code == SSL_ERROR_WANT_READ); !ready)
        return fail(op, ready.error());
      return {};
    }
    {
      std::lock_guard lock(sslMutex_);
      failed_ = true;
    }
    if (core_->Closed()) return fail(op, ClosedError());
    if (code == SSL_ERROR_SYSCALL) {
      if (bioState_.lastError != 0) return fail(op, SystemError(bioState_.lastError));
      if (op == Op::kHandshake) return fail(op, EndOfStream());
      return Fail(EndOfStream());
    }
    if (code == SSL_ERROR_ZERO_RETURN) return Fail(EndOfStream());
    return fail(op, Error(kTls, openSslText()));
  }

  CtxPtr ctx_;
  BioState bioState_;
  SSL* ssl_ = nullptr;
  std::mutex sslMutex_;
  std::mutex handshakeMutex_;
  bool handshaken_ = false;
  bool failed_ = false;
  std::vector<std::vector<uint8_t>> chain_;
};

bool isIpLiteral(std::string_view host) {
  if (host.find(':') != std::string_view::npos) return true;
  return !host.empty() && host.find_first_not_of("0123456789.") == std::string_view::npos;
}

Result<CtxPtr> newContext(bool client) {
  SSL_CTX* ctx = SSL_CTX_new(client ? TLS_client_method() : TLS_server_method());
  if (!ctx) return Fail(kTls, "tls: {}", openSslText());
  CtxPtr owned(ctx, CtxFree());
  SSL_CTX_set_min_proto_version(ctx, TLS1_3_VERSION);
  // A peer that drops the connection at a record boundary ends the stream, as plain TCP does.
  SSL_CTX_set_options(ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
  return owned;
}

template <class T, void (*Free)(T*)>
struct Freer {
  void operator()(T* value) const { Free(value); }
};
using BioPtr = std::unique_ptr<BIO, Freer<BIO, BIO_free_all>>;
using X509Ptr = std::unique_ptr<X509, Freer<X509, X509_free>>;
using KeyPtr = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;

std::string pemOf(const std::function<int(BIO*)>& write) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  write(bio.get());
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(size));
}

}  // namespace

Result<std::unique_ptr<Stream>> DialTls(std::string_view address, const TlsClientOptions& options,
                                        Deadline deadline) {
  auto dialError = [&](const Error& cause) { return Fail(OpError(Op::kDial, "tls", address, cause)); };
  if (!options.check) return dialError(Error(kInvalid, "no certificate check"));
  TRY(auto ctx, newContext(true));
  SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
  SSL_CTX_set_cert_verify_callback(ctx.get(), verifyChain, nullptr);
  TRY(auto host, SplitHostPort(address).transform_error(
                     [&](const Error& e) { return OpError(Op::kDial, "tls", address, e); }));
  TRY(auto connected, detail::DialTcpCore(address, deadline));
  const std::string name = options.serverName.empty() ? host.host : options.serverName;

  auto stream =
      std::make_unique<TlsStream>(ctx, std::move(connected.core), std::move(connected.remote), true);
  CheckState state{&options.check};
  SSL_set_app_data(stream->Ssl(), &state);
  if (!isIpLiteral(name)) SSL_set_tlsext_host_name(stream->Ssl(), name.c_str());
  stream->Core().SetDeadline(Direction::kWrite, deadline);
  auto handshake = stream->Handshake(Direction::kWrite);
  stream->Core().SetDeadline(Direction::kWrite, kNoDeadline);
  SSL_set_app_data(stream->Ssl(), nullptr);
  if (state.refusal) return Fail(*state.refusal);
  if (!handshake) return Fail(handshake.error());
  if (!state.called) {
    if (auto verdict = options.check({}); !verdict) return Fail(verdict.error());
  }
  stream->SetChain(std::move(state.chain));
  return std::unique_ptr<Stream>(std::move(stream));
}

Result<std::unique_ptr<Listener>> ListenTls(std::string_view address, const Certificate& certificate) {
  TRY(auto ctx, newContext(false));
  BioPtr certificateBio(BIO_new_mem_buf(certificate.certificatePem.data(),
                                        static_cast<int>(certificate.certificatePem.size())));
  BioPtr keyBio(BIO_new_mem_buf(certificate.keyPem.data(), static_cast<int>(certificate.keyPem.size())));
  X509Ptr x509(PEM_read_bio_X509(certificateBio.get(), nullptr, nullptr, nullptr));
  KeyPtr key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr));
  if (!x509 || !key || SSL_CTX_use_certificate(ctx.get(), x509.get()) != 1 ||
      SSL_CTX_use_PrivateKey(ctx.get(), key.get()) != 1 || SSL_CTX_check_private_key(ctx.get()) != 1) {
    return Fail(kTls, "tls: the certificate or its key does not load: {}", openSslText());
  }
  return detail::ListenTcpWrapped(address, [ctx](detail::Connected connected) -> std::unique_ptr<Stream> {
    return std::make_unique<TlsStream>(ctx, std::move(connected.core), std::move(connected.remote), false);
  });
}

Result<Certificate> MakeSelfSigned(std::string_view name) {
  KeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
  X509Ptr x509(X509_new());
  if (!key || !x509) return Fail(kTls, "tls: {}", openSslText());
  X509_set_version(x509.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x509.get()), 1);
  X509_gmtime_adj(X509_getm_notBefore(x509.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x509.get()), 365L * 24 * 3600);
  X509_NAME* subject = X509_get_subject_name(x509.get());
  const std::string common(name);
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(common.c_str()), -1, -1, 0);
  X509_set_issuer_name(x509.get(), subject);
  X509_set_pubkey(x509.get(), key.get());
  if (X509_sign(x509.get(), key.get(), nullptr) <= 0) return Fail(kTls, "tls: {}", openSslText());
  return Certificate{
      pemOf([&](BIO* bio) { return PEM_write_bio_X509(bio, x509.get()); }),
      pemOf([&](BIO* bio) {
        return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
      }),
  };
}

}  // namespace tarvik::net
