#include "ui/widgets/problem.h"

#include <cstdint>

#include "game/clientcore/refused.h"
#include "online/idclient/client.h"
#include "online/resource/cache.h"
#include "platform/net/errors.h"
#include "wire/transport/pins.h"

namespace tarvik::widgets {
namespace {

constexpr std::string_view kChangedText =
    "El servidor cambió su versión del juego y tiene que reiniciarse para repartirla. Avisale a quien lo "
    "administra.";
constexpr std::string_view kBusyText =
    "El servidor está atendiendo muchas descargas: probá de nuevo en un rato.";

// The two refusals of the content service that reading and downloading share.
std::optional<std::string_view> contentRefusal(const Error& error) {
  if (error.Is(resource::kChanged)) return kChangedText;
  if (error.Is(resource::kBusy)) return kBusyText;
  return std::nullopt;
}

}  // namespace

std::string Problem(const Error& error) {
  if (error.Is(clientcore::kRefused)) {
    const std::optional<int64_t> code = error.CodeOf(clientcore::kRefused);
    // A code that is no refusal byte has no row either: the general refusal.
    const uint8_t byte = code && *code >= 1 && *code <= 255 ? static_cast<uint8_t>(*code) : 0;
    return std::string(clientcore::RefusalText(byte));
  }
  return "No se pudo conectar: " + error.Text();
}

// A server whose certificate is not the pinned one is told the same way wherever it is met: the
// error's own text names the pin file and how to undo the pin, which is not for the player.
constexpr std::string_view kOtherCertificate =
    "El servidor presenta otro certificado que la última vez: por seguridad no entramos. Avisale a quien lo "
    "administra.";

std::string CardProblem(const Error& error) {
  if (auto text = contentRefusal(error)) return std::string(*text);
  if (error.Is(transport::kCertificateChanged)) return std::string(kOtherCertificate);
  if (error.Is(net::kRefused) || error.Is(kTimeout) || net::OpOf(error) == net::Op::kDial) {
    return "El servidor no contesta: puede estar apagado o reiniciándose. Probá de nuevo en un rato.";
  }
  return "No se pudo leer el servidor: " + error.Text();
}

std::string DownloadProblem(const Error& error) {
  if (auto text = contentRefusal(error)) return std::string(*text);
  if (error.Is(transport::kCertificateChanged)) return std::string(kOtherCertificate);
  if (error.Is(kEndOfStream) || error.Is(kUnexpectedEnd) || error.Is(net::kReset) || error.Is(kTimeout) ||
      error.Is(net::kNetwork)) {
    return "La descarga se cortó: el servidor dejó de contestar. Lo que ya bajó queda guardado; probá de "
           "nuevo para seguir.";
  }
  return "No se pudo bajar el servidor: " + error.Text();
}

std::string IdProblem(const Error& error) {
  if (const auto* refused = error.Find<idclient::Error>()) return refused->Why;
  if (error.Is(net::kNetwork) || error.Is(kTimeout)) {
    return "No se pudo conectar con vexal: revisá tu conexión o probá en un rato.";
  }
  return error.Text();
}

}  // namespace tarvik::widgets
