/*
 * Asks a short-lived curl handle for its default authority paths and loads them into the caller's
 * store.
 */
#include "platform/http/roots.h"

namespace tarvik::http {

bool AddSystemRoots(const detail::Curl& curl, X509_STORE* store) {
  CURL* probe = curl.EasyInit();
  if (!probe) return false;
  const char* bundle = nullptr;
  const char* folder = nullptr;
  curl.EasyGetinfo(probe, CURLINFO_CAINFO, &bundle);
  curl.EasyGetinfo(probe, CURLINFO_CAPATH, &folder);
  // Either path will do, but one that is named must also load.
  bool ok = bundle != nullptr || folder != nullptr;
  if (ok && bundle) ok = X509_STORE_load_file(store, bundle) == 1;
  if (ok && folder) ok = X509_STORE_load_path(store, folder) == 1;
  curl.EasyCleanup(probe);
  return ok;
}

}  // namespace tarvik::http
