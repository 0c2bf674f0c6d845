// For tests of downloads: a loopback HTTP server that answers each path with the whole answer set
// for it (404 for any other), lets the test change answers between requests, and counts what it
// was asked.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "platform/http/server.h"

namespace tarvik::http::testing {

class ServedFiles {
 public:
  ServedFiles() {
    auto server = Server::Start({}, [this](const ServerRequest& request) {
      std::lock_guard lock(mutex_);
      ++asked_[request.path];
      ++total_;
      const auto found = answers_.find(request.path);
      return found == answers_.end() ? ServerResponse{.status = 404} : found->second;
    });
    EXPECT_TRUE(server) << server.error().Text();
    if (server) server_ = std::move(*server);
  }

  // "http://127.0.0.1:<port>" followed by the path.
  std::string Url(std::string_view path = "") const {
    return fmt::format("http://127.0.0.1:{}{}", server_ ? server_->Port() : 0, path);
  }
  void Put(const std::string& path, std::string body, int status = 200) {
    std::lock_guard lock(mutex_);
    answers_[path] = ServerResponse{.status = status, .body = std::move(body)};
  }
  void Drop(const std::string& path) {
    std::lock_guard lock(mutex_);
    answers_.erase(path);
  }
  // The body answered for the path, if any.
  std::optional<std::string> Body(const std::string& path) {
    std::lock_guard lock(mutex_);
    const auto found = answers_.find(path);
    if (found == answers_.end()) return std::nullopt;
    return found->second.body;
  }
  int Asked(const std::string& path) {
    std::lock_guard lock(mutex_);
    return asked_[path];
  }
  int Total() {
    std::lock_guard lock(mutex_);
    return total_;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, ServerResponse> answers_;
  std::map<std::string, int> asked_;
  int total_ = 0;
  std::unique_ptr<Server> server_;
};

}  // namespace tarvik::http::testing
