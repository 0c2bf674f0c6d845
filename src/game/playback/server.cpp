#include "game/playback/server.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "foundation/text/unicode.h"
#include "foundation/text/words.h"
#include "wire/protocol/extensions.h"
#include "wire/transport/conn.h"

namespace tarvik::playback {
namespace {

using recording::Span;

// Frames gathered for one flush. A failed write is kept and reported by the next Flush, so a
// round's frames never need a test between them.
class Out {
 public:
  explicit Out(net::Stream& stream) : stream_(stream) { buffer_.reserve(kOutBuffer); }

  void Frame(std::span<const uint8_t> body) {
    if (body.empty() || body.size() > transport::kMaxFrame) return;
    if (buffer_.size() + 2 + body.size() > kOutBuffer) write();
    buffer_.push_back(uint8_t(body.size()));
    buffer_.push_back(uint8_t(body.size() >> 8));
    buffer_.insert(buffer_.end(), body.begin(), body.end());
  }
  void Message(protocol::MessageRef message) {
    if (auto body = protocol::Encode(message)) Frame(*body);
  }
  Result<void> Flush() {
    write();
    if (failed_) return Fail(*failed_);
    return {};
  }

 private:
  void write() {
    if (!failed_ && !buffer_.empty()) {
      if (auto written = stream_.Write(std::span<const uint8_t>(buffer_)); !written)
        failed_ = written.error();
    }
    buffer_.clear();
  }

  net::Stream& stream_;
  std::vector<uint8_t> buffer_;
  std::optional<Error> failed_;
};

// The hand-over between the reader task and the serving loop: one message at a time.
class Orders {
 public:
  // Waits until the loop has taken the message; false once stopped.
  bool Put(protocol::Message message) {
    std::unique_lock lock(mu_);
    changed_.wait(lock, [&] { return !slot_ || stopped_; });
    if (stopped_) return false;
    slot_.emplace(std::move(message));
    changed_.notify_all();
    return true;
  }
  void Close() {
    std::lock_guard lock(mu_);
    closed_ = true;
    changed_.notify_all();
  }
  void Stop() {
    std::lock_guard lock(mu_);
    stopped_ = true;
    changed_.notify_all();
  }
  enum class Got { kOrder, kTick, kClosed };
  // A message handed over, the deadline passing, or the reader having closed the queue. A tick
  // that is due goes first, so that a stream of commands never stops the clock.
  Got Wait(std::chrono::steady_clock::time_point until, std::optional<protocol::Message>& order) {
    std::unique_lock lock(mu_);
    changed_.wait_until(lock, until, [&] { return slot_.has_value() || closed_; });
    if (std::chrono::steady_clock::now() >= until) return Got::kTick;
    if (slot_) {
      order = std::move(slot_);
      slot_.reset();
      changed_.notify_all();
      return Got::kOrder;
    }
    return closed_ ? Got::kClosed : Got::kTick;
  }

 private:
  std::mutex mu_;
  std::condition_variable changed_;
  std::optional<protocol::Message> slot_;
  bool closed_ = false;
  bool stopped_ = false;
};

Span saturatedAdd(Span a, Span b) {
  if (b > Span::zero() && a > Span::max() - b) return Span::max();
  return a + b;
}

Span scaled(Span elapsed, int64_t speed) {
  if (elapsed <= Span::zero()) return Span::zero();
  if (elapsed.count() > Span::max().count() / speed) return Span::max();
  return elapsed * speed;
}

class Session {
 public:
  Session(const recording::Recording& rec, Out& out, Span at) : rec_(rec), out_(out), at_(clamp(at)) {}

  void Follow(const std::string& name) {
    if (const auto id = find(name)) follow_ = *id;
  }

  void Show() {
    auto snapshot = rec_.Seek(follow_, at_);
    if (!snapshot.Present) {
      const auto cast = rec_.Cast(at_);
      if (cast.empty()) return;
      follow_ = cast.front().ID;
      snapshot = rec_.Seek(follow_, at_);
    }
    // Leaves whatever spectator state the client had before the new snapshot lands on it.
    if (shown_) out_.Message(protocol::Watch{});
    shown_ = true;
    for (const auto& msg : snapshot.Msgs) out_.Frame(msg.Span());
  }

  void Status() {
    out_.Message(
        protocol::PlaybackExt({.At = at_, .Total = rec_.Duration(), .Speed = speed_, .Paused = paused_}));
  }

  void Advance(Span elapsed) {
    if (paused_) return;
    const Span next = std::min(saturatedAdd(at_, scaled(elapsed, speed_)), rec_.Duration());
    if (next < at_) return;
    for (const auto& event : rec_.Events(follow_, at_, next)) out_.Frame(event.Data.Span());
    at_ = next;
    if (at_ >= rec_.Duration()) paused_ = true;
    if (!present()) Show();
  }

  void Order(const protocol::Message& message) {
    const auto* command = message.As<protocol::Command>();
    if (!command) return;
    if (const auto line = protocol::ParsePlaybackLine(command->Text)) return playback(*line);
    const auto words = text::SplitWords(command->Text);
    if (words.empty() || words[0] != "espectar") return;
    std::string name;
    for (size_t i = 1; i < words.size(); ++i) {
      if (i > 1) name += ' ';
      name += words[i];
    }
    if (name.empty() || name == "+" || name == "-") return next(name == "-");
    const auto id = find(name);
    if (!id || *id == follow_) return;
    follow_ = *id;
    Show();
  }

 private:
  Span clamp(Span t) const { return std::max(std::min(t, rec_.Duration()), rec_.Start()); }

  void playback(const protocol::PlaybackLine& line) {
    if (line.Pause == 1) {
      paused_ = true;
    } else if (line.Pause == -1) {
      paused_ = false;
      if (at_ < rec_.Duration()) return;
      at_ = rec_.Start();
      Show();
    } else if (line.Speed > 0) {
      speed_ = std::min(line.Speed, kMaxSpeed);
    } else if (line.GoTo) {
      at_ = clamp(*line.GoTo);
      if (at_ >= rec_.Duration()) paused_ = true;
      Show();
    }
  }

  // The first of the cast, in id order, whose name equals the name under case folding, with
  // every "+" of the typed name read as a space.
  std::optional<uint32_t> find(std::string name) const {
    std::replace(name.begin(), name.end(), '+', ' ');
    for (const auto& member : rec_.Cast(at_))
      if (text::EqualFold(member.Name, name)) return member.ID;
    return std::nullopt;
  }

  void next(bool back) {
    const auto cast = rec_.Cast(at_);
    const auto n = int64_t(cast.size());
    if (n < 2) return;
    int64_t i = -1;
    for (int64_t k = 0; k < n; ++k)
      if (cast[size_t(k)].ID == follow_) i = k;
    const int64_t place = back ? (n + i - 1) % n : (i + 1) % n;
    follow_ = cast[size_t(place)].ID;
    Show();
  }

  bool present() const {
    const auto cast = rec_.Cast(at_);
    return std::any_of(cast.begin(), cast.end(), [&](const auto& c) { return c.ID == follow_; });
  }

  const recording::Recording& rec_;
  Out& out_;
  Span at_;
  int64_t speed_ = 1;
  bool paused_ = false;
  uint32_t follow_ = 0;
  bool shown_ = false;
};

void readOrders(transport::Conn& conn, Orders& orders) {
  for (;;) {
    auto message = conn.Receive();
    if (!message) break;
    if (!orders.Put(std::move(*message))) break;
  }
  orders.Close();
}

}  // namespace

Result<void> Serve(std::unique_ptr<net::Stream> stream,
                   const std::shared_ptr<const recording::Recording>& rec, const std::string& follow, Span at,
                   const clock::Monotonic* clock) {
  const clock::SystemMonotonic systemClock;
  const clock::Monotonic& now = clock ? *clock : systemClock;
  net::Stream& raw = *stream;
  // The connection reads framed messages for the reader task; the serving loop writes the
  // recorded frames on the stream as they are stored.
  transport::Conn conn(std::move(stream));
  Out out(raw);
  Session session(*rec, out, at);
  session.Follow(follow);
  session.Show();

  Orders orders;
  std::thread reader([&] { readOrders(conn, orders); });
  const auto finish = [&](Result<void> result) {
    orders.Stop();
    conn.Close();
    reader.join();
    return result;
  };

  auto nextTick = std::chrono::steady_clock::now() + kTickEvery;
  clock::Nanos lastTick = now.Now();
  for (;;) {
    session.Status();
    if (auto set = raw.SetWriteDeadline(net::After(kWriteLimit)); !set) return finish(Fail(set.error()));
    if (auto flushed = out.Flush(); !flushed) {
      if (flushed.error().Is(kClosed)) return finish({});
      return finish(Fail(flushed.error()));
    }
    std::optional<protocol::Message> order;
    switch (orders.Wait(nextTick, order)) {
      case Orders::Got::kClosed:
        return finish({});
      case Orders::Got::kOrder:
        session.Order(*order);
        break;
      case Orders::Got::kTick: {
        const clock::Nanos tick = now.Now();
        session.Advance(Span(tick - lastTick));
        lastTick = tick;
        // Behind time, the next tick waits a whole period, leaving room for the orders.
        nextTick += kTickEvery;
        if (const auto realNow = std::chrono::steady_clock::now(); nextTick <= realNow)
          nextTick = realNow + kTickEvery;
        break;
      }
    }
  }
}

}  // namespace tarvik::playback
