/*
 * Relays TLS connections from a loopback port to the plain server at the inner address. One
 * accepting thread dials that server for each connection it takes and starts two copying threads,
 * one per direction. The streams, the copying threads and the closed flag share one mutex. Close()
 * shuts the streams so that the copies end, then joins the threads.
 */
#include "sample/idservice/tls_front.h"

namespace tarvik::idservice {
namespace {

// Copies one way until either side ends, then ends both.
void pump(net::Stream& from, net::Stream& to) {
  uint8_t buffer[16 << 10];
  for (;;) {
    auto got = from.Read(buffer);
    if (!got || !to.Write(std::span(buffer, *got))) break;
  }
  from.Close();
  to.Close();
}

}  // namespace

Result<std::unique_ptr<TlsFront>> TlsFront::Start(const net::Certificate& certificate, std::string inner) {
  std::unique_ptr<TlsFront> front(new TlsFront());
  front->inner_ = std::move(inner);
  TRY(front->listener_, net::ListenTls("127.0.0.1:0", certificate));
  front->acceptor_ = std::thread([raw = front.get()] { raw->acceptLoop(); });
  return front;
}

TlsFront::~TlsFront() { Close(); }

std::string TlsFront::Address() const { return listener_->Address(); }

void TlsFront::acceptLoop() {
  for (;;) {
    auto accepted = listener_->Accept();
    if (!accepted) {
      if (accepted.error().Is(kClosed)) return;
      continue;
    }
    std::shared_ptr<net::Stream> outside = std::move(*accepted);
    auto dialled = net::DialTcp(inner_, net::After(std::chrono::seconds(5)));
    if (!dialled) {
      outside->Close();
      continue;
    }
    std::shared_ptr<net::Stream> inside = std::move(*dialled);
    std::lock_guard lock(mutex_);
    // Close() may have run during the dial; a pair added after its sweep would be neither closed
    // nor joined by it.
    if (closed_) {
      outside->Close();
      inside->Close();
      return;
    }
    streams_.push_back(outside);
    streams_.push_back(inside);
    pumps_.emplace_back([outside, inside] { pump(*outside, *inside); });
    pumps_.emplace_back([outside, inside] { pump(*inside, *outside); });
  }
}

void TlsFront::Close() {
  std::vector<std::thread> pumps;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    closed_ = true;
    for (const auto& stream : streams_) stream->Close();
    // Joined only after the lock is released: the accepting thread may be waiting for this mutex
    // to see closed_ and return.
    pumps = std::move(pumps_);
  }
  listener_->Close();
  if (acceptor_.joinable()) acceptor_.join();
  for (std::thread& thread : pumps) thread.join();
}

}  // namespace tarvik::idservice
