// One client connection of the stand-in: content requests in any order, the greeting and
// signing in, characters, and then the player's acts, handed to the world. Everything it sends
// passes one gate: nothing before the greeting but Pong, Failure and the content answers, and
// nothing map-bound before the connection has sent the map.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "sample/standin/standin.h"
#include "wire/protocol/actions.h"
#include "wire/protocol/codec.h"
#include "wire/protocol/resources.h"
#include "wire/transport/conn.h"

namespace tarvik::standin {

class Server::Session final : public World::Peer {
 public:
  Session(Server& server, std::unique_ptr<net::Stream> stream);

  void Run();
  void Deliver(std::span<const protocol::MessageRef> messages) override;
  void Close();
  // Sends when the connection is at the stage the message needs.
  Result<> Inject(protocol::MessageRef message);
  // The account and character in the world on this connection, if any.
  struct Playing {
    std::string Account;
    std::string Character;
  };
  std::optional<Playing> InWorld();

 private:
  // How each client message is answered; kinds without a row are recorded only.
  struct Route {
    protocol::Op Code;
    Result<> (*Answer)(Session&, protocol::MessageRef);
  };
  static std::span<const Route> routes();
  // A player's act in the world, which does nothing before the player has entered.
  template <class T, void (World::*Act)(uint32_t, const T&)>
  static Route play();

  bool answerPreamble();
  Result<> send(std::initializer_list<protocol::MessageRef> messages);
  // Sends what the stage allows; called under mutex_.
  Result<> sendNow(std::span<const protocol::MessageRef> messages);
  // Whether the message may go out now: a map-bound one only after the map. Under mutex_.
  bool allowed(protocol::MessageRef message) const;
  bool answer(protocol::MessageRef message);

  Result<> manifest(uint16_t page);
  Result<> chunk(const protocol::GetChunk& ask);
  Result<> hello(const protocol::Hello& hello);
  Result<> authenticate(const protocol::Authenticate& ask);
  bool owns(const std::string& name);
  Result<> login(const std::string& name);
  Result<> enter(const std::string& name);
  Result<> create(const protocol::CreateCharacter& ask);
  Result<> remove(const std::string& name);
  Result<> command(const protocol::Command& command);
  Result<> spectate(std::string_view which);
  Result<> windowAction(const protocol::WindowAction& action);
  Result<> resume(const protocol::Resume& ask);
  Result<> studio(const protocol::StudioCall& call);

  Server& server_;
  std::unique_ptr<transport::Conn> conn_;
  std::mutex mutex_;  // guards the stage below and keeps a reply and an injection whole
  bool greeted_ = false;
  bool mapSent_ = false;
  std::optional<Playing> playing_;
  // Only the session's own thread touches these.
  std::string account_;                   // the signed-in account
  uint32_t actor_ = 0;                    // the player's actor in the world, once entered
  std::string watched_;                   // whom the game master spectates; empty: nobody
  std::optional<protocol::Window> open_;  // the server window last sent
  std::optional<protocol::Chunk> held_;   // a chunk answer that goes after the next one
  StudioDesk desk_;                       // the editor requests of this connection
  size_t lastContent_ = 0;                // where the last chunk's content stood: the next is there too
};

}  // namespace tarvik::standin
