// For tests: a connection to a server played by a function. Each message sent is handed to the
// function, whose answers queue up for Receive; an empty queue reads as the end of the stream.
// It counts what was asked and how far the asking ran ahead of the reading.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "online/resource/conn.h"

namespace tarvik::resource {

class ScriptedConn final : public Conn {
 public:
  using Answer =
      std::function<void(const protocol::MessageRef& asked, std::vector<protocol::Message>& answers)>;
  explicit ScriptedConn(Answer answer) : answer_(std::move(answer)) {}

  Result<protocol::Message> Receive() override {
    std::scoped_lock lock(mutex_);
    if (closed) return Fail(kClosed, "scripted: closed");
    if (queue_.empty()) return Fail(kEndOfStream, "scripted: EOF");
    protocol::Message out = std::move(queue_.front());
    queue_.pop_front();
    ++received;
    return out;
  }
  Result<> SendAll(std::span<const protocol::MessageRef> messages) override {
    std::scoped_lock lock(mutex_);
    if (closed) return Fail(kClosed, "scripted: closed");
    if (failSends) return Fail(kClosed, "scripted: send refused");
    sends.push_back(messages.size());
    for (const protocol::MessageRef& message : messages) {
      asked.push_back(std::string(message.Name()));
      std::vector<protocol::Message> answers;
      answer_(message, answers);
      for (auto& one : answers) queue_.push_back(std::move(one));
      ++sent;
    }
    ahead = std::max(ahead, sent - received);
    return {};
  }
  // Drops every answer not read yet, as a connection that breaks.
  void Drop() {
    std::scoped_lock lock(mutex_);
    queue_.clear();
  }
  bool Closable() const override { return true; }
  void Close() override {
    std::scoped_lock lock(mutex_);
    closed = true;
  }

  std::vector<std::string> asked;  // the kind of each message sent
  std::vector<size_t> sends;       // messages in each write
  size_t sent = 0, received = 0, ahead = 0;
  bool failSends = false;
  bool closed = false;

 private:
  Answer answer_;
  std::mutex mutex_;
  std::deque<protocol::Message> queue_;
};

}  // namespace tarvik::resource
