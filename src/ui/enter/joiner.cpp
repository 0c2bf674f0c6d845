/*
 * Builds the function that joins a listed server, and the source that gives out its ticket.
 */
#include "ui/enter/joiner.h"

#include <span>
#include <utility>

#include "foundation/text/encoding.h"

namespace tarvik::enter {

bool IsListed(const clientcore::Link& link, const Listed& server) {
  const protocol::Welcome& welcome = link.Welcome();
  // Byte for byte: a key listed in upper case never matches.
  return welcome.ServerID == server.ID &&
         text::Hex(std::as_bytes(std::span(welcome.ServerKey))) == server.Key &&
         link.Proven(link.Fingerprint());
}

app::JoinFunction Joiner(Listed server, Greet greet, TicketSource ticket) {
  return [server = std::move(server), greet = std::move(greet),
          ticket = std::move(ticket)]() -> Result<app::Joined> {
    // The ticket is taken before dialling, so with HandedTicket a failed greeting still uses it up
    // and the next call gets kTicketSpent.
    TRY(const std::string handed, ticket());
    TRY(std::unique_ptr<clientcore::Link> link, greet(server.Address, server.Key));
    // Checked before signing in, so the ticket is not presented to a server that fails the
    // listing.
    if (!IsListed(*link, server)) {
      link->Close();
      return Fail(kNotListedKind, "{}", kNotListed);
    }
    auto account = link->Authenticate(handed);
    if (!account) {
      link->Close();
      return Fail(account.error());
    }
    return app::Joined{.Link = std::move(link), .Account = std::move(*account)};
  };
}

TicketSource HandedTicket(std::string ticket) {
  // Copies of the source share this flag; a flag held by value would let each copy give the ticket
  // out once.
  auto used = std::make_shared<std::atomic<bool>>(false);
  return [ticket = std::move(ticket), used]() -> Result<std::string> {
    // The exchange reads and sets in one step, so of two racing joins only one sees false.
    if (ticket.empty() || used->exchange(true)) return Fail(kTicketSpentKind, "{}", kTicketSpent);
    return ticket;
  };
}

}  // namespace tarvik::enter
