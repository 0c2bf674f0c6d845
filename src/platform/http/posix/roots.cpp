#include "platform/http/roots.h"

#include <curl/curl.h>

namespace tarvik::http {

bool AddSystemRoots(X509_STORE* store) {
  CURL* probe = curl_easy_init();
  if (!probe) return false;
  const char* bundle = nullptr;
  const char* folder = nullptr;
  curl_easy_getinfo(probe, CURLINFO_CAINFO, &bundle);
  curl_easy_getinfo(probe, CURLINFO_CAPATH, &folder);
  bool ok = bundle != nullptr || folder != nullptr;
  if (ok && bundle) ok = X509_STORE_load_file(store, bundle) == 1;
  if (ok && folder) ok = X509_STORE_load_path(store, folder) == 1;
  curl_easy_cleanup(probe);
  return ok;
}

}  // namespace tarvik::http
