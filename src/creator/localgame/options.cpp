#include "creator/localgame/options.h"

#include <cctype>

#include <fmt/format.h>

#include "creator/catalog/catalog.h"
#include "creator/localgame/names.h"
#include "creator/studio/tomldoc.h"
#include "foundation/files/embedded.h"
#include "foundation/text/floats.h"
#include "foundation/text/numbers.h"
#include "foundation/text/quote.h"
#include "foundation/text/utf8.h"
#include "foundation/text/words.h"
#include "foundation/toml/toml.h"

TARVIK_EMBEDDED(LocalGameScripts);

namespace tarvik::localgame {
namespace {

constexpr std::string_view kLevelFile = "schema/character.toml";
constexpr std::string_view kLevelKey = "limits.max_level";
constexpr std::string_view kWorldFile = "rules/world.toml";
constexpr std::string_view kCustomFile = "rules/custom.toml";

std::string withoutFullStop(std::string text) {
  if (text.ends_with('.')) text.pop_back();
  return text;
}

struct Motd {
  std::vector<std::string> V;
  static constexpr auto Fields(auto& f) { return f("v", &Motd::V); }
};

std::string block(const Options& options) {
  return fmt::format(
      "\n"
      "# Las opciones con las que se creó este juego, en CREAR SERVIDOR del launcher\n"
      "# (scripts/opciones.lua las aplica).\n"
      "[opciones]\n"
      "# Por cuánto se multiplica la experiencia que dan las criaturas.\n"
      "experiencia = {}\n"
      "# Por cuánto se multiplica el oro que dejan las criaturas al morir.\n"
      "oro = {}\n"
      "# Si los jugadores pueden pelear entre ellos donde la base lo permite; con\n"
      "# false, en ningún lado salvo las arenas.\n"
      "pvp = {}\n",
      Number(options.Exp), Number(options.Gold), options.PvP ? "true" : "false");
}

}  // namespace

std::string Script(std::string_view name) {
  const auto bytes = embedded::LocalGameScripts().Bytes(name);
  if (!bytes) return "";
  return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

std::vector<About> Describe(bool empty, const files::Path& baseFolder) {
  (void)baseFolder;
  const std::string motdHelp = catalog::Explain(kWorldFile, "motd").Help;
  About welcome{"welcome", "Mensaje de bienvenida",
                (motdHelp.empty() ? "" : motdHelp + " ") + "Vacío, el de la base."};
  if (empty) return {welcome};
  std::string levelTitle = catalog::Explain(kLevelFile, kLevelKey).Help;
  if (levelTitle.empty()) levelTitle = "Nivel máximo.";
  return {
      {"exp", "Experiencia", "Cuánta experiencia dan las criaturas: ×2 es el doble de lo que da la base."},
      {"gold", "Oro", "Cuánto oro dejan las criaturas al morir, por encima de lo que da la base."},
      {"maxLevel", withoutFullStop(levelTitle),
       "Lo más alto que llega un personaje. Se puede bajar: más arriba que el de la base, su experiencia no "
       "alcanza."},
      {"pvp", "PvP",
       "Si los jugadores pueden pelear entre ellos donde la base lo permite. Con No, en ningún lado salvo "
       "las "
       "arenas."},
      welcome,
      {"bots", "Bots",
       "Jugadores que maneja el servidor: cazan, trabajan y comercian para que el mundo no esté vacío."},
  };
}

int64_t MaxLevel(const files::Path& baseFolder) {
  auto option = catalog::OptionOf(baseFolder, kLevelFile, kLevelKey);
  if (!option || !option->Found) return 0;
  return text::ParseInt(text::TrimSpace(option->Value)).value_or(0);
}

std::string Welcome(const files::Path& baseFolder) {
  auto option = catalog::OptionOf(baseFolder, kWorldFile, "motd");
  if (!option || !option->Found) return "";
  auto motd = toml::Decode<Motd>("v = " + option->Value);
  if (!motd || motd->V.empty()) return "";
  return std::string(text::TrimSpace(motd->V.front()));
}

Options Defaults(const files::Path& baseFolder) { return Options{.MaxLevel = MaxLevel(baseFolder)}; }

Result<void> Check(const Options& options, const files::Path& baseFolder, bool empty) {
  if (text::CountCodePoints(options.Welcome) > kMaxWelcome) {
    return Fail("el mensaje de bienvenida pasa de {} letras", kMaxWelcome);
  }
  if (empty) return {};
  const int64_t most = MaxLevel(baseFolder);
  auto outOfRange = [](double rate) { return !(rate > 0) || rate > kMaxRate; };
  if (outOfRange(options.Exp) || outOfRange(options.Gold)) {
    return Fail("la experiencia y el oro van de ×1 a ×{}", kMaxRate);
  }
  if (options.MaxLevel < 0 || (most > 0 && options.MaxLevel > most)) {
    return Fail("el nivel máximo va de 1 a {}", most);
  }
  if (options.Bots < 0 || options.Bots > kMaxBots) return Fail("los bots van de 0 a {}", kMaxBots);
  return {};
}

Result<void> Write(const Options& options, const studio::Workspace& workspace, const files::Path& baseFolder,
                   bool empty) {
  const std::string welcome = CollapseSpace(options.Welcome);
  if (!welcome.empty()) TRY_VOID(Put(workspace, kWorldFile, "", "motd", "[" + TomlQuote(welcome) + "]"));
  if (empty) return {};
  if (options.MaxLevel > 0 && options.MaxLevel != MaxLevel(baseFolder)) {
    TRY_VOID(Put(workspace, kLevelFile, "limits", "max_level", fmt::format("{}", options.MaxLevel)));
  }
  TRY(std::string custom, ReadText(workspace, kCustomFile));
  if (!custom.empty() && !custom.ends_with('\n')) custom += '\n';
  TRY_VOID(WriteText(workspace, kCustomFile, custom + block(options)));
  TRY_VOID(WriteText(workspace, "scripts/opciones.lua", Script("opciones.lua")));
  return RequireLast(workspace, "opciones");
}

Result<void> RequireLast(const studio::Workspace& workspace, std::string_view module) {
  TRY(std::string main, ReadText(workspace, "scripts/main.lua"));
  if (main.empty()) return Fail("la base no tiene scripts/main.lua");
  if (!main.ends_with('\n')) main += '\n';
  const std::string line = fmt::format("require({})\n", text::Quote(module));
  // A chunk's return must be its last statement: the line goes before a closing one.
  const size_t stop = main.find_last_not_of(" \t\r\n");
  const size_t newline = stop == std::string::npos ? std::string::npos : main.rfind('\n', stop);
  const size_t from = newline == std::string::npos ? 0 : newline + 1;
  const std::string_view closing = std::string_view(main).substr(from);
  const bool returns =
      closing.starts_with("return") &&
      (closing.size() == 6 || !(std::isalnum(static_cast<unsigned char>(closing[6])) || closing[6] == '_'));
  if (stop != std::string::npos && returns) {
    main.insert(from, line);
  } else {
    main += line;
  }
  return WriteText(workspace, "scripts/main.lua", main);
}

Result<void> Put(const studio::Workspace& workspace, std::string_view path, std::string_view table,
                 std::string_view key, std::string_view literal) {
  TRY(const std::string current, ReadText(workspace, path));
  auto changed = studio::ParseDoc(current).and_then(
      [&](const studio::Doc& doc) { return doc.Put(table, key, literal); });
  if (!changed) return Fail(changed.error().Wrap(std::string(path)));
  return WriteText(workspace, path, *changed);
}

Result<std::string> ReadText(const studio::Workspace& workspace, std::string_view path) {
  TRY(const studio::Contents contents, workspace.Read(path));
  return contents.Bytes.value_or("");
}

Result<void> WriteText(const studio::Workspace& workspace, std::string_view path, std::string_view bytes) {
  TRY(const studio::Contents contents, workspace.Read(path));
  const std::string expected = contents.Bytes ? studio::Sum(*contents.Bytes) : "";
  auto written = workspace.Write(kCreator, path, bytes, expected);
  if (!written) return Fail(written.error().Wrap(std::string(path)));
  return {};
}

std::string TomlQuote(std::string_view text) { return studio::TomlString(text::ToValidUtf8(text)); }

std::string Number(double value) { return text::FormatPlain(value); }

}  // namespace tarvik::localgame
