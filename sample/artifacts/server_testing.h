// The fixture of the tests against the stand-in: a fresh folder and a plain HTTP file server
// started for each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "foundation/files/test_folder.h"
#include "sample/artifacts/server.h"

namespace tarvik::storestandin {

class ServedFolder : public files::TestFolder {
 protected:
  void SetUp() override {
    auto started = FileServer::Start();
    ASSERT_TRUE(started) << started.error().Text();
    server = std::move(*started);
  }
  std::unique_ptr<FileServer> server;
};

}  // namespace tarvik::storestandin
