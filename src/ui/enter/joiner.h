// Getting a session onto a server: a one-time ticket, the dial and greeting, the proof that the
// server answering is the one the directory lists (its id, its key, and its signature over the
// certificate it presented), and signing in with the ticket. The join function runs on a
// background task and may run more than once; each call dials anew and asks for a new ticket.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "foundation/error/error.h"
#include "game/clientcore/link.h"
#include "ui/app/screen.h"

namespace tarvik::enter {

// The server as the directory lists it.
struct Listed {
  std::string ID;
  std::string Address;
  std::string Key;  // lower-case hexadecimal, as the directory writes it
};

// Dials a server and greets it: an opened game's greeting.
using Greet = std::function<Result<std::unique_ptr<clientcore::Link>>(const std::string& address,
                                                                      const std::string& key)>;
// Gives the ticket for one join.
using TicketSource = std::function<Result<std::string>()>;

// The refusal of a server that is not the one listed.
inline constexpr std::string_view kNotListed = "ese servidor no es el que figura en el directorio";
inline constexpr ErrorKind kNotListedKind{kNotListed};
// The game process holds one ticket; a second join needs the launcher to start it again.
inline constexpr std::string_view kTicketSpent = "el juego necesita otro ticket del launcher";
inline constexpr ErrorKind kTicketSpentKind{kTicketSpent};

// The join function for the server. On failure no connection is left open.
app::JoinFunction Joiner(Listed server, Greet greet, TicketSource ticket);

// The ticket a game process was handed, given out at most once over every copy of the source,
// even to joins that race; none, or a second asking, fails with kTicketSpent.
TicketSource HandedTicket(std::string ticket);

// Whether the greeting names the listed server and proves the certificate the link met.
bool IsListed(const clientcore::Link& link, const Listed& server);

}  // namespace tarvik::enter
