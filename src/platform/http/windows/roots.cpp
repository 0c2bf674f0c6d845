// Windows' own store of trusted authorities, copied into OpenSSL's. The Windows headers come
// first: OpenSSL's undefine the names of theirs that clash with its own. The sockets header goes
// before windows.h, which would otherwise bring the old one that curl's headers clash with.
#include <winsock2.h>

#include <windows.h>

#include <wincrypt.h>

#include "platform/http/roots.h"

namespace tarvik::http {

bool AddSystemRoots(const detail::Curl&, X509_STORE* store) {
  HCERTSTORE system = CertOpenSystemStoreW(0, L"ROOT");
  if (!system) return false;
  size_t added = 0;
  for (PCCERT_CONTEXT certificate = CertEnumCertificatesInStore(system, nullptr); certificate != nullptr;
       certificate = CertEnumCertificatesInStore(system, certificate)) {
    const unsigned char* der = certificate->pbCertEncoded;
    X509* read = d2i_X509(nullptr, &der, long(certificate->cbCertEncoded));
    if (!read) continue;  // a certificate OpenSSL cannot read is one it could not check with either
    if (X509_STORE_add_cert(store, read) == 1) ++added;
    X509_free(read);
  }
  CertCloseStore(system, 0);
  return added > 0;
}

}  // namespace tarvik::http
