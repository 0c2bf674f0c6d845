/*
 * Turns assistant text, file paths, tool names and integers into display strings, with Spanish
 * wording for the labels. Speech chains the text functions: Plain strips the marks, OneLine folds
 * the first paragraph and Clip cuts it. ToolLabel picks the wording of a tool use and hands game
 * tools to GameToolLabel and paths to FileLabel. Nothing here keeps state, so the functions can be
 * called in any order.
 */
#include "ui/studio/shaping.h"

#include <array>
#include <charconv>
#include <optional>
#include <utility>

#include "foundation/text/unicode.h"
#include "foundation/text/utf8.h"
#include "foundation/text/words.h"

namespace tarvik::studiomode {
namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string_view dropLeading(std::string_view s, bool (*drop)(char)) {
  size_t i = 0;
  while (i < s.size() && drop(s[i])) ++i;
  return s.substr(i);
}

// Whether the text is a whole number, as used in map file names.
bool number(std::string_view s) {
  // An empty name would pass the loop below and make "shared/maps/.map" a map without a number.
  if (s.empty()) return false;
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The number of a map file directly in `folder` with `extension`.
std::optional<std::string_view> mapFile(std::string_view path, std::string_view folder,
                                        std::string_view extension) {
  if (!path.starts_with(folder) || !path.ends_with(extension)) return std::nullopt;
  // The subtraction can't wrap for the callers' arguments: the folder ends in '/' and the
  // extension begins with '.', so the two matches never overlap. A name with a further folder in
  // it, such as "viejo/12", fails the digit test.
  const std::string_view name = path.substr(folder.size(), path.size() - folder.size() - extension.size());
  if (!number(name)) return std::nullopt;
  return name;
}

}  // namespace

// Works in two passes: line by line for lists and headings, then over the whole result for the
// inline marks. Line breaks are kept one for one, blank lines included, because Speech finds the
// end of the first paragraph by them.
std::string Plain(std::string_view text) {
  std::string out;
  size_t start = 0;
  for (bool first = true;; first = false) {
    const size_t end = text.find('\n', start);
    std::string_view line =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!first) out += '\n';
    // The indent is dropped only to recognise a list or a heading; an ordinary line is added below
    // with its indent.
    const std::string_view rest = dropLeading(line, blank);
    if (rest.starts_with("- ") || rest.starts_with("* ")) {
      out += "• ";
      out += dropLeading(rest.substr(2), blank);
    } else if (rest.starts_with("#")) {
      out += dropLeading(rest, [](char c) { return c == '#' || blank(c); });
    } else {
      out += line;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  std::string clean;
  clean.reserve(out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    // Only doubled marks go, so the single '_' in "mapa_leer" survives. The extra ++i skips the
    // second character of the pair.
    if ((out[i] == '*' || out[i] == '_') && i + 1 < out.size() && out[i + 1] == out[i]) {
      ++i;
      continue;
    }
    if (out[i] == '`') continue;
    clean += out[i];
  }
  return clean;
}

std::string OneLine(std::string_view text) {
  std::string out;
  for (const std::string_view word : text::SplitWords(text)) {
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}

std::string Speech(std::string_view text) {
  const std::string plain = Plain(text);
  // Trimmed before the search, so that blank lines at the start don't yield an empty first
  // paragraph.
  std::string_view trimmed = text::TrimSpace(plain);
  if (const size_t para = trimmed.find("\n\n"); para != std::string_view::npos)
    trimmed = trimmed.substr(0, para);
  return Clip(OneLine(trimmed), 240);
}

std::string Clip(std::string_view text, size_t limit) {
  // Past this line the text is longer than the limit, so text[cut] below is a valid index even at
  // the limit.
  if (text.size() <= limit) return std::string(text);
  size_t cut = limit;
  const size_t lastBlank = text.substr(0, limit).find_last_of(' ');
  // With limit 12, "uno dos tres cuatro" has its last blank at 7, not below 6, and becomes "uno
  // dos…". The "…" comes on top of the limit and adds three bytes.
  if (lastBlank != std::string_view::npos && lastBlank >= limit / 2) {
    cut = lastBlank;
  } else {
    // Never inside a character: back to the first byte that is not a continuation byte.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  }
  std::string out(text::TrimSpace(text.substr(0, cut)));
  out += "…";
  return out;
}

std::string FileLabel(std::string_view path) {
  if (path.starts_with("./")) path.remove_prefix(2);
  if (const auto n = mapFile(path, "shared/maps/", ".map")) return "Mapa " + std::string(*n) + ": tiles";
  // The exact names under "server/" have to be tried before the folder table, whose "server/" row
  // would take them too.
  if (const auto n = mapFile(path, "server/maps/", ".json"))
    return "Mapa " + std::string(*n) + ": criaturas y salidas";
  if (path == "server/data.json") return "Criaturas, objetos y hechizos";
  if (path == "base.toml") return "Datos de la base";
  if (path.starts_with("rules/")) {
    std::string_view rest = path.substr(6);
    if (rest.ends_with(".toml")) rest.remove_suffix(5);
    return "Reglas: " + std::string(rest);
  }
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kFolders{{
      {"scripts/", "Script "},
      {"ui/", "Interfaz: "},
      {"text/", "Textos: "},
      {"client/", "Cliente: "},
      {"server/", "Servidor: "},
  }};
  for (const auto& [folder, label] : kFolders)
    if (path.starts_with(folder)) return std::string(label) + std::string(path.substr(folder.size()));
  return std::string(path);
}

std::string GameToolLabel(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kLabels{{
      {"donde_estoy", "Se fija dónde estás"},
      {"pedir_seleccion", "Te pide que marques un lugar"},
      {"ir_a", "Te lleva a otro lugar"},
      {"mapa_leer", "Mira el mapa"},
      {"mapa_pintar", "Pinta el mapa"},
      {"mapa_bloquear", "Bloquea o libera tiles del mapa"},
      {"mapa_poner_criatura", "Pone una criatura en el mapa"},
      {"mapa_poner_objeto", "Pone un objeto en el mapa"},
      {"mapa_salida", "Pone una salida en el mapa"},
      {"mapa_info", "Cambia la info del mapa"},
      {"graficos_buscar", "Busca gráficos"},
  }};
  for (const auto& [tool, label] : kLabels)
    if (tool == name) return std::string(label);
  // A tool without a row still gets a line: "mapa_prefab" gives "Usa mapa prefab".
  std::string spaced(name);
  for (char& c : spaced)
    if (c == '_') c = ' ';
  return "Usa " + spaced;
}

std::string ToolLabel(std::string_view tool, std::string_view path) {
  if (tool.starts_with(kBridgeTool)) return GameToolLabel(tool.substr(kBridgeTool.size()));
  if (tool == "Edit" || tool == "Write" || tool == "MultiEdit" || tool == "NotebookEdit")
    return "Cambió " + FileLabel(path);
  if (tool == "Read") return path.empty() ? std::string() : "Leyó " + FileLabel(path);
  if (tool == "Glob" || tool == "Grep") return "Buscó en los archivos del juego";
  return {};
}

std::string LowerFirst(std::string_view text) {
  const text::Decoded first = text::DecodeAt(text, 0);
  if (first.Size == 0) return {};
  if (!first.Valid) return std::string(text);
  std::string out = text::EncodeUtf8(text::ToLower(first.CodePoint));
  // The rest starts after the bytes of the original character, since its lower-case form may take
  // a different number of them.
  out += text.substr(first.Size);
  return out;
}

std::string Grouped(int64_t n) {
  std::array<char, 24> digits{};
  // Negated in unsigned arithmetic, because the magnitude of INT64_MIN does not fit an int64_t.
  const uint64_t magnitude = n < 0 ? ~uint64_t(n) + 1 : uint64_t(n);
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), magnitude).ptr;
  const std::string_view d(digits.data(), size_t(end - digits.data()));
  std::string out = n < 0 ? "-" : "";
  for (size_t i = 0; i < d.size(); ++i) {
    // A dot goes where a multiple of three digits remains: in "1234567" before indexes 1 and 4.
    // The i > 0 test keeps "123456" from starting with one.
    if (i > 0 && (d.size() - i) % 3 == 0) out += '.';
    out += d[i];
  }
  return out;
}

}  // namespace tarvik::studiomode
