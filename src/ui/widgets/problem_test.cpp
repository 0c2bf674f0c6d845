/*
 * Runs tables of errors through CardProblem, DownloadProblem and IdProblem and compares the exact
 * text shown to the player. Most errors are wrapped in extra context first, which proves that the
 * choice of text depends on the underlying failure and not on the outermost layer.
 */
#include "ui/widgets/problem.h"

#include <gtest/gtest.h>

#include "online/idclient/client.h"
#include "online/resource/cache.h"
#include "platform/net/errors.h"
#include "wire/transport/pins.h"

namespace tarvik::widgets {
namespace {

// The expected texts are written out again here, so any rewording in the implementation must be
// repeated in this file.
const std::string kNoAnswer =
    "El servidor no contesta: puede estar apagado o reiniciándose. Probá de nuevo en un rato.";
const std::string kCut =
    "La descarga se cortó: el servidor dejó de contestar. Lo que ya bajó queda guardado; probá de nuevo para "
    "seguir.";
const std::string kChanged =
    "El servidor cambió su versión del juego y tiene que reiniciarse para repartirla. Avisale a quien lo "
    "administra.";
const std::string kBusy = "El servidor está atendiendo muchas descargas: probá de nuevo en un rato.";

// A refused connection inside a dial operation: CardProblem takes it as a server that does not
// answer, IdProblem as a connection failure.
Error dialRefused() {
  return net::OpError(net::Op::kDial, "tcp", "127.0.0.1:9", Error(net::kRefused, "connection refused"));
}
// Times out on a read instead of a dial, as when a download already under way stalls.
Error readTimedOut() { return net::OpError(net::Op::kRead, "tcp", "127.0.0.1:9", net::TimeoutError()); }

// The "no route" case carries neither a refusal nor a timeout, so only its dial operation leads to
// the no-answer text. The last case matches nothing and falls through to the general prefix,
// followed by the wrapped text "read: bad manifest".
TEST(CardProblem, TellsTheServersFailuresApartThroughWrapping) {
  const struct {
    Error error;
    std::string want;
  } cases[] = {
      {Error(resource::kChanged, "changed").Wrap("visit"), kChanged},
      {Error(resource::kBusy, "busy").Wrap("visit").Wrap("home"), kBusy},
      {Error(transport::kCertificateChanged, "pin").Wrap("dial"),
       "El servidor presenta otro certificado que la última vez: por seguridad no entramos. Avisale a quien "
       "lo "
       "administra."},
      {dialRefused().Wrap("visit").Wrap("home"), kNoAnswer},
      {net::OpError(net::Op::kDial, "tcp", "x:1", Error("no route")), kNoAnswer},
      {Error(kTimeout, "deadline"), kNoAnswer},
      {Error("bad manifest").Wrap("read"), "No se pudo leer el servidor: read: bad manifest"},
  };
  for (const auto& c : cases) EXPECT_EQ(CardProblem(c.error), c.want) << c.error.Text();
}

// An unexpected end, a plain end of stream, a read timeout and a reset must all give the same
// cut-off text. A full disk is none of these, so it keeps its own words after the general prefix.
TEST(DownloadProblem, ACutStreamSaysWhatIsKept) {
  const struct {
    Error error;
    std::string want;
  } cases[] = {
      {Error(resource::kChanged, "changed"), kChanged},
      {Error(resource::kBusy, "busy").Wrap("files"), kBusy},
      {Error(transport::kCertificateChanged, "pin").Wrap("dial").Wrap("install"),
       "El servidor presenta otro certificado que la última vez: por seguridad no entramos. Avisale a quien "
       "lo administra."},
      {Error(kUnexpectedEnd, "unexpected EOF").Wrap("files"), kCut},
      {net::EndOfStream().Wrap("files"), kCut},
      {readTimedOut().Wrap("install"), kCut},
      {Error(net::kReset, "reset"), kCut},
      {Error("disk full").Wrap("place"), "No se pudo bajar el servidor: place: disk full"},
  };
  for (const auto& c : cases) EXPECT_EQ(DownloadProblem(c.error), c.want) << c.error.Text();
}

// The service's reason comes back bare, without the "log in" context wrapped around it, and an
// unrecognised error comes back as its own text with no prefix.
TEST(IdProblem, TheServicesOwnReasonThenTheConnection) {
  const idclient::Error refused{.Status = 401, .Why = "La contraseña no es correcta."};
  const struct {
    Error error;
    std::string want;
  } cases[] = {
      {refused.AsError().Wrap("log in"), "La contraseña no es correcta."},
      {dialRefused().Wrap("tarvik-id"),
       "No se pudo conectar con vexal: revisá tu conexión o probá en un rato."},
      {Error(kTimeout, "deadline"), "No se pudo conectar con vexal: revisá tu conexión o probá en un rato."},
      {Error("tarvik-id: odd answer"), "tarvik-id: odd answer"},
  };
  for (const auto& c : cases) EXPECT_EQ(IdProblem(c.error), c.want) << c.error.Text();
}

}  // namespace
}  // namespace tarvik::widgets
