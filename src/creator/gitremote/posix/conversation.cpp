// The conversation's reads and writes on the descriptors that git gave us.
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "creator/gitremote/run.h"

namespace tarvik::gitremote::detail {

size_t Conversation::readSome(char* into, size_t size) {
  while (true) {
    const ssize_t got = ::read(in_, into, size);
    if (got < 0 && errno == EINTR) continue;
    // The end of the input and a real error both come back as 0; only a read interrupted by a
    // signal is tried again.
    return got > 0 ? size_t(got) : 0;
  }
}

size_t Conversation::writeSome(std::string_view text) {
  while (true) {
    const ssize_t put = ::write(out_, text.data(), text.size());
    if (put < 0 && errno == EINTR) continue;
    return put > 0 ? size_t(put) : 0;
  }
}

bool Conversation::GitStillThere() {
  // Input already taken counts as git being there, without a look at the descriptor.
  if (!pending_.empty()) return true;
  pollfd fd{.fd = in_, .events = POLLIN, .revents = 0};
  const int ready = ::poll(&fd, 1, 0);
  if (ready == 0) return true;
  // A hang-up wins even when unread bytes are still waiting.
  if (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) return false;
  return takeWaiting();
}

}  // namespace tarvik::gitremote::detail
