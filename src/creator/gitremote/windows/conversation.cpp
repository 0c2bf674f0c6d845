// The conversation's reads and writes on the standard streams that git gave us: pipes, read and
// written through their handles, so that no text-mode translation touches the lines.
#include <io.h>
#include <windows.h>

#include "creator/gitremote/run.h"

namespace tarvik::gitremote::detail {
namespace {

HANDLE handleOf(int descriptor) { return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)); }

}  // namespace

size_t Conversation::readSome(char* into, size_t size) {
  DWORD got = 0;
  return ReadFile(handleOf(in_), into, DWORD(size), &got, nullptr) ? got : 0;
}

size_t Conversation::writeSome(std::string_view text) {
  DWORD put = 0;
  return WriteFile(handleOf(out_), text.data(), DWORD(text.size()), &put, nullptr) ? put : 0;
}

bool Conversation::GitStillThere() {
  if (!pending_.empty()) return true;
  DWORD waiting = 0;
  // A pipe whose writer is gone fails with a broken pipe; input that is no pipe (a file) says
  // nothing more about git.
  if (!PeekNamedPipe(handleOf(in_), nullptr, 0, nullptr, &waiting, nullptr))
    return GetLastError() != ERROR_BROKEN_PIPE;
  if (waiting == 0) return true;
  return takeWaiting();
}

}  // namespace tarvik::gitremote::detail
