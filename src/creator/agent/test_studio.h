// An editor carrier over files kept in memory, answering files, read, write and delete as the
// game server does, for the mirror's and the driver's tests. It records every request.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "creator/studio/agent.h"
#include "foundation/crypto/sha256.h"
#include "foundation/json/json.h"
#include "foundation/text/encoding.h"

namespace tarvik::agent {

class TestStudio final : public studio::assist::Caller {
 public:
  struct Asked {
    std::string Op, Path, Content, Sha256;
    static constexpr auto Fields(auto& f) {
      return f("op", &Asked::Op), f("path", &Asked::Path), f("content", &Asked::Content),
             f("sha256", &Asked::Sha256);
    }
  };

  static std::string Hash(std::string_view bytes) { return text::Hex(crypto::Sha256Of(bytes)); }

  void Put(const std::string& path, const std::string& content) {
    std::scoped_lock hold(mutex_);
    files_[path] = content;
  }
  void Drop(const std::string& path) {
    std::scoped_lock hold(mutex_);
    files_.erase(path);
  }
  std::map<std::string, std::string> Files() const {
    std::scoped_lock hold(mutex_);
    return files_;
  }
  std::vector<Asked> Requests() const {
    std::scoped_lock hold(mutex_);
    return asked_;
  }
  std::vector<std::string> Ops() const {
    std::vector<std::string> ops;
    for (const Asked& a : Requests()) ops.push_back(a.Path.empty() ? a.Op : a.Op + " " + a.Path);
    return ops;
  }
  void ClearRequests() {
    std::scoped_lock hold(mutex_);
    asked_.clear();
  }

  std::set<std::string> Refuse;  // paths whose write or delete is refused
  std::set<std::string> Listed;  // extra paths listed without content (refused by the studio's rules)
  bool Live = true, Pending = false;
  std::atomic<bool> Hang = false;  // never answers: waits for the request's context to end

  Result<std::string> Call(const tasks::StopToken& context, std::string_view request) override {
    Result<Asked> asked = json::Decode<Asked>(request);
    if (!asked) return Fail("bad request: {}", asked.error().Text());
    if (Hang) {
      while (!context.Done()) (void)tasks::StopToken().Sleep(clock::kMillisecond);
      return Fail(context.Check().error());
    }
    std::scoped_lock hold(mutex_);
    asked_.push_back(*asked);
    const std::string flags = fmt::format(R"("live":{},"pending":{})", Live, Pending);
    if (asked->Op == "files") {
      std::string list;
      for (const auto& [path, content] : files_) {
        list += fmt::format(R"({}{{"path":"{}","size":{},"sha256":"{}","section":"","live":true}})",
                            list.empty() ? "" : ",", path, content.size(), Hash(content));
      }
      for (const std::string& path : Listed) list += fmt::format(R"(,{{"path":"{}","sha256":"00"}})", path);
      return fmt::format(R"({{"ok":true,"files":[{}]}})", list);
    }
    if (asked->Op == "read") {
      const auto it = files_.find(asked->Path);
      if (it == files_.end()) return std::string(R"({"ok":true})");
      TRY(const std::string content, json::Encode(it->second));
      return fmt::format(R"({{"ok":true,"content":{},"sha256":"{}"}})", content, Hash(it->second));
    }
    if (Refuse.contains(asked->Path)) {
      return fmt::format(R"({{"ok":false,"error":"{}: no me gusta"}})", asked->Path);
    }
    if (asked->Op == "write") {
      files_[asked->Path] = asked->Content;
      return fmt::format(R"({{"ok":true,"sha256":"{}",{}}})", Hash(asked->Content), flags);
    }
    if (asked->Op == "delete") {
      files_.erase(asked->Path);
      return fmt::format(R"({{"ok":true,{}}})", flags);
    }
    return fmt::format(R"({{"ok":false,"error":"unknown op {}"}})", asked->Op);
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> files_;
  std::vector<Asked> asked_;
};

// Every event after `after` up to the turn's "listo", waiting at most `limit`; the list ends
// without it when the turn did not end in time.
inline std::vector<studio::Event> TurnEvents(studio::StudioAgent& agent, int64_t after = 0,
                                             std::chrono::seconds limit = std::chrono::seconds(60)) {
  std::vector<studio::Event> all;
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    Result<studio::Events> got = agent.Events({}, after, 100 * clock::kMillisecond);
    if (!got) break;
    for (const studio::Event& e : got->List) {
      all.push_back(e);
      after = e.Seq;
      if (e.Kind == "status" && e.Text == "listo") return all;
    }
  }
  return all;
}

}  // namespace tarvik::agent
