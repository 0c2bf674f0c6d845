// Own games made ready and entered: the record of the hosted server, a visit that fails
// stopping it again, and tickets from the host only for own games.
#include "ui/shell/local_games.h"

#include <gtest/gtest.h>

#include "ui/shell/local_games_testing.h"
#include "ui/shell/shell.h"

namespace tarvik::shell {
namespace {

using testing::FakeGames;

// Covers three ways to fail and one success on the same fake, so the final call list shows which
// starts were paired with a stop.
TEST(LocalGames, ReadyingStartsVisitsAndStopsWhatCannotBeEntered) {
  auto games = std::make_shared<FakeGames>();
  ShellConfig config;
  config.Games = games;
  const localgame::Account ana{.ID = "ana", .Name = "Ana"};

  // With Games set but no Visit, the server is started before the lack is noticed, hence the first
  // "stop mio".
  auto none = ReadyLocal({}, config, "mio", ana);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().Text(), "no hay un servidor al que conectarse");

  std::vector<idclient::Server> visited;
  config.Visit = [&](const Context&,
                     const idclient::Server& s) -> Result<std::shared_ptr<const ServerVisit>> {
    visited.push_back(s);
    // Only the first visit fails; the second call goes through the same function and succeeds.
    if (visited.size() == 1) return Fail("la visita falló");
    // Success with a null visit is enough here, since ReadyLocal passes the pointer on without
    // looking into it.
    return std::shared_ptr<const ServerVisit>();
  };
  auto failed = ReadyLocal({}, config, "mio", ana);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().Text(), "la visita falló");

  auto ready = ReadyLocal({}, config, "mio", ana);
  ASSERT_TRUE(ready) << ready.error().Text();
  EXPECT_EQ(ready->Game.ID, "mio");
  const idclient::Server& record = ready->Server;
  EXPECT_EQ(record.ID, "local-mio");
  EXPECT_EQ(record.Name, "Mi juego");
  EXPECT_EQ(record.Address, "127.0.0.1:7800");
  EXPECT_EQ(record.Key, std::string(64, 'a'));
  EXPECT_EQ(record.Base, "local/mio@1.0.0");
  EXPECT_TRUE(record.Online && record.Unlisted);
  EXPECT_EQ(visited.back().ID, "local-mio");

  // "roto" fails in Start itself, so the list ends with its start and has no stop for it.
  EXPECT_FALSE(ReadyLocal({}, config, "roto", ana));
  EXPECT_EQ(games->Calls(), (std::vector<std::string>{"start mio ana", "stop mio", "start mio ana",
                                                      "stop mio", "start mio ana", "start roto ana"}));
}

TEST(LocalGames, TicketsComeFromTheHostOnlyForOwnGames) {
  auto games = std::make_shared<FakeGames>();
  clientcore::Prefs prefs;
  prefs.Account = "Ana.Perez@Example.com";
  const auto record = [](std::string id) {
    idclient::Server s;
    s.ID = std::move(id);
    return s;
  };
  // The bare prefix leaves an empty game id, which gets no ticket function.
  EXPECT_FALSE(LocalTicket(games, prefs, record("local-")));
  EXPECT_FALSE(LocalTicket(games, prefs, record("ferrow-1")));
  EXPECT_FALSE(LocalTicket(nullptr, prefs, record("local-mio")));
  auto ticket = LocalTicket(games, prefs, record("local-mio"));
  ASSERT_TRUE(ticket);
  EXPECT_EQ((*ticket)().value(), "boleto");
  // One entry shows that the host is asked when the function is called, and with the ID AccountOf
  // derives, not the raw e-mail.
  EXPECT_EQ(games->Calls(), std::vector<std::string>{"ticket mio " + localgame::AccountOf(prefs.Account).ID});

  idclient::Server left = record("local-mio");
  left.Name = "Mi juego";
  // An empty message gives the default text with the server's name; any other comes back
  // unchanged.
  EXPECT_EQ(LeftLocal("", left), "Saliste de Mi juego. Queda en Mis juegos, como lo dejaste.");
  EXPECT_EQ(LeftLocal("Se cayó el servidor.", left), "Se cayó el servidor.");
}

}  // namespace
}  // namespace tarvik::shell
