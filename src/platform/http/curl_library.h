// Inside the package: libcurl's functions that the client calls, as one table. On Linux the
// library is loaded when the first request needs it, so that a program that never makes one
// (the game process, playing from a hand-off) maps neither it nor the dozen libraries it brings
// (TLS, Kerberos, LDAP, SSH); elsewhere it is linked as usual and the table holds its functions.
#pragma once

#include <curl/curl.h>

#include "foundation/error/error.h"
#include "platform/os/shared_library.h"

namespace tarvik::http::detail {

// Each function the client calls, listed once: its name in the table and in the library. The
// table keeps the library's own types (its macros of the same names take arguments, so the bare
// names here are the functions).
#define TARVIK_CURL_FUNCTIONS(X)                 \
  X(GlobalInit, curl_global_init)                \
  X(EasyInit, curl_easy_init)                    \
  X(EasyCleanup, curl_easy_cleanup)              \
  X(EasySetopt, curl_easy_setopt)                \
  X(EasyGetinfo, curl_easy_getinfo)              \
  X(EasyPause, curl_easy_pause)                  \
  X(EasyStrerror, curl_easy_strerror)            \
  X(MultiInit, curl_multi_init)                  \
  X(MultiCleanup, curl_multi_cleanup)            \
  X(MultiSetopt, curl_multi_setopt)              \
  X(MultiAddHandle, curl_multi_add_handle)       \
  X(MultiRemoveHandle, curl_multi_remove_handle) \
  X(MultiPerform, curl_multi_perform)            \
  X(MultiInfoRead, curl_multi_info_read)         \
  X(MultiPoll, curl_multi_poll)                  \
  X(MultiWakeup, curl_multi_wakeup)              \
  X(ShareInit, curl_share_init)                  \
  X(ShareSetopt, curl_share_setopt)              \
  X(ShareCleanup, curl_share_cleanup)            \
  X(SlistAppend, curl_slist_append)              \
  X(SlistFreeAll, curl_slist_free_all)           \
  X(Url, curl_url)                               \
  X(UrlSet, curl_url_set)                        \
  X(UrlGet, curl_url_get)                        \
  X(UrlCleanup, curl_url_cleanup)                \
  X(Free, curl_free)

struct Curl {
  TARVIK_CURL_FUNCTIONS(TARVIK_LIBRARY_FIELD)
};

// The table, with the library's process-wide set-up made; loaded at the first call and kept for
// the rest of the run. Fails (kTransport) when the library cannot be loaded or lacks a function.
Result<const Curl*> LoadCurl();

}  // namespace tarvik::http::detail
