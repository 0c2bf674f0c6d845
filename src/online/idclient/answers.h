// Answer records that calls of more than one kind read from the envelope's data.
#pragma once

#include <string>

namespace tarvik::idclient {

// {"id": ...}: a new account, a registered server, a branch's new version.
struct IDAnswer {
  std::string ID;
  static constexpr auto Fields(auto& f) { return f("id", &IDAnswer::ID); }
};

}  // namespace tarvik::idclient
