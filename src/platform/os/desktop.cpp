/*
 * Hands both jobs to programs of the system, chosen at compile time. Opening starts one detached
 * and returns; reading the clipboard runs the candidates in turn until one exits successfully.
 */
#include "platform/os/desktop.h"

#include <span>
#include <vector>

#include "platform/os/process.h"

namespace tarvik::os {
namespace {

struct Invocation {
  std::string_view program;
  std::vector<std::string> args;
};

// The system's clipboard readers, tried in this order.
std::vector<Invocation> clipboardReaders() {
#if defined(_WIN32)
  return {{"powershell", {"-NoProfile", "-Command", "Get-Clipboard"}}};
#elif defined(__APPLE__)
  return {{"pbpaste", {}}};
#else
  // The first is for Wayland, the other two for X11. Without its option, wl-paste would add a line
  // end to the text.
  return {{"wl-paste", {"--no-newline"}},
          {"xclip", {"-selection", "clipboard", "-o"}},
          {"xsel", {"--clipboard", "--output"}}};
#endif
}

// The program that opens addresses and folders, with the arguments before the address.
Invocation opener() {
#if defined(_WIN32)
  return {"rundll32", {"url.dll,FileProtocolHandler"}};
#elif defined(__APPLE__)
  return {"open", {}};
#else
  return {"xdg-open", {}};
#endif
}

}  // namespace

Result<void> OpenInSystem(std::string_view urlOrFolder) {
  Invocation program = opener();
  Command command{std::string(program.program), std::move(program.args)};
  command.args.emplace_back(urlOrFolder);
  TRY_VOID(Child::StartDetached(command));
  return {};
}

Result<std::string> ReadClipboard(const tasks::StopToken& stop) {
  std::optional<Error> last;
  for (Invocation& reader : clipboardReaders()) {
    Command command{std::string(reader.program), std::move(reader.args)};
    auto ran = Run(std::move(command), RunLimits{std::chrono::seconds(2), stop});
    if (ran && ran->exit.Success()) return std::move(ran->out);
    // A stop ends the search here, rather than being taken for one reader's failure and starting
    // the next. Output already read successfully is returned even if a stop came meanwhile.
    TRY_VOID(stop.Check());
    last = ran ? ran->Check().error() : ran.error();
  }
  if (!last) return Fail(kNotFound, "este sistema no tiene con qué leerlo");
  return Fail(*last);
}

}  // namespace tarvik::os
