// A scripted service for the client's tests: a loopback HTTP server that records every request
// and answers each with what the test's function says.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "online/idclient/client.h"
#include "platform/http/server.h"

namespace tarvik::idclient {

class ScriptedService {
 public:
  using Answerer = std::function<http::ServerResponse(const http::ServerRequest&)>;

  ScriptedService() {
    auto server = http::Server::Start({}, [this](const http::ServerRequest& request) {
      Answerer answer;
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        answer = answer_;
      }
      return answer ? answer(request) : http::ServerResponse{200, {}, "application/json", R"({"ok":true})"};
    });
    EXPECT_TRUE(server) << server.error().Text();
    if (server) server_ = std::move(*server);
  }

  // Every later request is answered by `answer`.
  void Answer(Answerer answer) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
  }
  // Every later request gets this status and body.
  void Answer(int status, const std::string& body, const std::string& type = "application/json") {
    Answer([=](const http::ServerRequest&) { return http::ServerResponse{status, {}, type, body}; });
  }
  // The envelope of a success carrying `data`.
  void Data(const std::string& data) { Answer(200, R"({"ok":true,"data":)" + data + "}"); }

  std::string URL() const { return "http://" + server_->Address(); }
  int Port() const { return server_->Port(); }
  Client client() const { return Client{.URL = URL()}; }

  std::vector<http::ServerRequest> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  http::ServerRequest Last() const {
    std::lock_guard lock(mutex_);
    return requests_.empty() ? http::ServerRequest{} : requests_.back();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<http::ServerRequest> requests_;
  Answerer answer_;
  std::unique_ptr<http::Server> server_;
};

}  // namespace tarvik::idclient
