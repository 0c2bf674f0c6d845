/*
 * Compiles the field walks of the session messages and exposes their rows as one span over a
 * static array.
 */
#include "wire/protocol/session.h"

#include "wire/protocol/walk.h"

namespace tarvik::protocol {

std::span<const Kind> SessionKinds() {
  return walk::kKinds<Hello, Login, RollDice, CreateCharacter, Ping, DeleteCharacter, Authenticate, Resume,
                      Welcome, Failure, Dice, EnterWorld, Pong, Bye, Deleted, Account, Restarting>;
}

}  // namespace tarvik::protocol
