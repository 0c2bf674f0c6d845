/*
 * Supplies a TLS certificate with its key and fingerprint, either read from a folder or newly
 * made. KeepCertificate picks the source and stores a new pair unless a fresh one was asked for;
 * PemFingerprint then works on the PEM text, so kept and new certificates go through the same
 * steps.
 */
#include "sample/standin/certificate.h"

#include "foundation/files/file.h"
#include "foundation/text/encoding.h"
#include "wire/identity/identity.h"

namespace tarvik::standin {

Result<std::string> PemFingerprint(std::string_view pem) {
  constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
  constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
  const size_t begin = pem.find(kBegin);
  const size_t end = pem.find(kEnd);
  if (begin == std::string_view::npos || end == std::string_view::npos || end < begin) {
    return Fail("certificate: no PEM certificate");
  }
  // The text between the first pair of markers; further certificates in the same PEM are ignored.
  const std::string_view body = pem.substr(begin + kBegin.size(), end - begin - kBegin.size());
  std::string base64;
  for (const char c : body) {
    if (c != '\n' && c != '\r' && c != ' ') base64 += c;
  }
  TRY(const auto der, text::ParseBase64(base64));
  return identity::Fingerprint(std::span<const std::byte>(der));
}

Result<KeptCertificate> KeepCertificate(const files::Path& folder, bool fresh) {
  const files::Path certPath = folder / "certificate.pem";
  const files::Path keyPath = folder / "certificate.key";
  KeptCertificate kept;
  if (fresh) {
    // Nothing is written on this path, so a kept pair stays untouched.
    TRY(kept.Pem, net::MakeSelfSigned("localhost"));
  } else if (files::Exists(certPath) && files::Exists(keyPath)) {
    // Both files must exist. If one is missing, the branch below makes a new pair and replaces
    // whichever is there.
    TRY(kept.Pem.certificatePem, files::Read(certPath));
    TRY(kept.Pem.keyPem, files::Read(keyPath));
  } else {
    TRY(kept.Pem, net::MakeSelfSigned("localhost"));
    TRY_VOID(files::MakeFolders(folder, files::kPrivateFolderMode));
    // The key first: a certificate without its key is never left behind as the kept pair.
    TRY_VOID(files::WriteReplace(keyPath, kept.Pem.keyPem, files::kPrivateFileMode));
    TRY_VOID(files::WriteReplace(certPath, kept.Pem.certificatePem));
  }
  TRY(kept.Fingerprint, PemFingerprint(kept.Pem.certificatePem));
  return kept;
}

}  // namespace tarvik::standin
