/*
 * Builds a two-level certificate chain in memory with OpenSSL. Make generates two Ed25519 keys,
 * lets certificate fill in an unsigned body for each, adds extensions through extend, signs both
 * with the root key and returns PEM text. A signature covers the extensions, so they must be in
 * place before signing, and the root comes first because the server's extensions draw on it. The
 * root's private key is freed when Make returns and is not in the result, so nothing more can be
 * signed under that root.
 */
#include "sample/testca/authority.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

#include <fmt/format.h>

namespace tarvik::testca {
namespace {

// One deleter for the three OpenSSL types, picked by overload, so early returns free them too.
struct Free {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
  void operator()(X509* x509) const { X509_free(x509); }
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Free>;
using X509Ptr = std::unique_ptr<X509, Free>;

Error openSslError(std::string_view what) {
  // Takes the oldest error off OpenSSL's queue for this thread; the sized call cuts the text to
  // the buffer.
  char text[256] = {};
  ERR_error_string_n(ERR_get_error(), text, sizeof text);
  return Errorf("testca: {}: {}", what, text);
}

template <class Write>
std::string pemOf(Write write) {
  std::unique_ptr<BIO, Free> bio(BIO_new(BIO_s_mem()));
  write(bio.get());
  char* data = nullptr;
  // The pointer leads into the BIO's own memory, with no closing NUL, so the bytes are copied by
  // size before the BIO is freed.
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(size));
}

// Whether a name is an IP address literal (digits, dots, colons and hexadecimal letters only).
bool isIp(std::string_view name) {
  return name.find_first_not_of("0123456789.:abcdefABCDEF") == std::string_view::npos &&
         name.find_first_of(".:") != std::string_view::npos;
}

// `value` is in OpenSSL's configuration syntax. The context names issuer and subject because the
// key identifier extensions are worked out from them.
Result<void> extend(X509* subject, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, subject, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  if (!extension) return Unexpected(openSslError(value));
  // Adds a copy at the end (-1), so the extension made here must be freed whether or not that
  // worked.
  const int added = X509_add_ext(subject, extension, -1);
  X509_EXTENSION_free(extension);
  if (added != 1) return Unexpected(openSslError(value));
  return {};
}

// A certificate of `key` named `name`, issued by `issuer` (itself when null); signed by the caller.
Result<X509Ptr> certificate(std::string_view name, long serial, EVP_PKEY* key, X509* issuer) {
  X509Ptr x509(X509_new());
  if (!x509) return Unexpected(openSslError("certificate"));
  // Versions count from 0: 2 means X.509 v3, the one that allows extensions.
  X509_set_version(x509.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x509.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(x509.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x509.get()), 24L * 3600);
  const std::string common(name);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(x509.get()), "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(common.c_str()), -1, -1, 0);
  // With no issuer the certificate's own subject is copied, which is why the name is written
  // first.
  X509_set_issuer_name(x509.get(), X509_get_subject_name(issuer ? issuer : x509.get()));
  X509_set_pubkey(x509.get(), key);
  return x509;
}

}  // namespace

Result<Authority> Make(const std::vector<std::string>& names) {
  KeyPtr rootKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
  KeyPtr serverKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
  if (!rootKey || !serverKey) return Unexpected(openSslError("key"));

  TRY(X509Ptr root, certificate("Tarvik test authority", 1, rootKey.get(), nullptr));
  TRY_VOID(extend(root.get(), root.get(), NID_basic_constraints, "critical,CA:TRUE"));
  TRY_VOID(extend(root.get(), root.get(), NID_key_usage, "critical,keyCertSign,cRLSign"));
  // Identifies the root by a hash of its public key. The server's authority key identifier is
  // taken from this, so it must exist before that step.
  TRY_VOID(extend(root.get(), root.get(), NID_subject_key_identifier, "hash"));
  // Ed25519 does its own hashing and takes no separate digest, hence the null.
  if (X509_sign(root.get(), rootKey.get(), nullptr) <= 0) return Unexpected(openSslError("signing the root"));

  TRY(X509Ptr server, certificate("localhost", 2, serverKey.get(), root.get()));
  std::string alternatives = "DNS:localhost,IP:127.0.0.1,IP:::1";
  // "localhost" has letters outside a to f and would become a DNS entry; "::1" would become
  // IP:::1.
  for (const std::string& name : names)
    alternatives += fmt::format(",{}:{}", isIp(name) ? "IP" : "DNS", name);
  TRY_VOID(extend(server.get(), root.get(), NID_basic_constraints, "critical,CA:FALSE"));
  TRY_VOID(extend(server.get(), root.get(), NID_ext_key_usage, "serverAuth"));
  TRY_VOID(extend(server.get(), root.get(), NID_subject_alt_name, alternatives));
  TRY_VOID(extend(server.get(), root.get(), NID_authority_key_identifier, "keyid:always"));
  if (X509_sign(server.get(), rootKey.get(), nullptr) <= 0)
    return Unexpected(openSslError("signing the server"));

  Authority authority;
  authority.RootPem = pemOf([&](BIO* bio) { PEM_write_bio_X509(bio, root.get()); });
  authority.Server.certificatePem = pemOf([&](BIO* bio) { PEM_write_bio_X509(bio, server.get()); });
  authority.Server.keyPem = pemOf([&](BIO* bio) {
    PEM_write_bio_PrivateKey(bio, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr);
  });
  return authority;
}

}  // namespace tarvik::testca
