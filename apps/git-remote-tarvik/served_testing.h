// What the helper's tests share: the projects stand-in with one confirmed, signed-in account,
// and the folder where the built helper is.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/clock/clock.h"
#include "online/idclient/client.h"
#include "sample/idservice/idservice.h"

namespace tarvik::gitremote::testing {

struct Served {
  clock::SystemWall Wall;
  std::unique_ptr<idservice::Service> Service;
  idclient::Client Client;
  std::string Token;
  std::string HelperDir;

  // Fails the test (through gtest's assertions) when anything is missing.
  void Start(idservice::Options options) {
    const char* dir = std::getenv("TARVIK_GIT_REMOTE_DIR");
    ASSERT_NE(dir, nullptr) << "TARVIK_GIT_REMOTE_DIR names the helper's folder";
    HelperDir = dir;
    options.Issuer = *crypto::GenerateKeyPair();
    auto service = idservice::Service::Start(std::move(options), Wall);
    ASSERT_TRUE(service) << service.error().Text();
    Service = std::move(*service);
    Client = idclient::Client{.URL = Service->URL()};
    const std::string email = "ana@example.invalid", password = "una clave larga";
    ASSERT_TRUE(Client.CreateAccount({}, email, "Ana", password));
    ASSERT_TRUE(Client.Verify({}, email, Service->LastCode(email).value_or("")));
    auto session = Client.LogIn({}, email, password);
    ASSERT_TRUE(session) << session.error().Text();
    Token = session->Token;
  }
};

}  // namespace tarvik::gitremote::testing
