/*
 * Carries the talk between the user and the companion to and from console lines. Inward, Addressed
 * decides whether a typed line is meant for the companion and returns the question in it. Outward,
 * ChatEvent picks by the event's kind, has ActionLine or AnswerLines build the text where needed,
 * and writes through Chat. The caller owns the `reading` flag and must pass the same one from
 * event to event: ActionLine sets it, and a "user" event or the status "listo" clears it.
 */
#include "ui/studio/chat.h"

#include <array>

#include "foundation/text/unicode.h"
#include "foundation/text/utf8.h"
#include "foundation/text/words.h"
#include "ui/studio/shaping.h"

namespace tarvik::studiomode {

std::optional<std::string> Addressed(std::string_view line) {
  static constexpr std::array<std::string_view, 5> kPrefixes{"@agente", "@a1", "diradi 1", "agente", "a1"};
  line = text::TrimSpace(line);
  for (const std::string_view prefix : kPrefixes) {
    // A line no longer than the prefix holds no question, and ruling it out here keeps the index
    // just below in range.
    if (line.size() <= prefix.size() || !text::EqualFold(line.substr(0, prefix.size()), prefix)) continue;
    const char next = line[prefix.size()];
    size_t rest = prefix.size();
    // A comma or colon ends any of the names, but a bare space only the "@" ones: "@agente hola"
    // asks "hola", while "agente hola" stays ordinary chat. The space itself goes in the trim
    // below.
    if (next == ',' || next == ':')
      ++rest;
    else if (!(prefix.starts_with("@") && text::IsSpace(text::DecodeAt(line, rest).CodePoint)))
      continue;
    const std::string_view question = text::TrimSpace(line.substr(rest));
    if (!question.empty()) return std::string(question);
  }
  return std::nullopt;
}

std::string TableRow(std::string_view line) {
  const std::string_view trimmed = text::TrimSpace(line);
  if (!trimmed.starts_with("|")) return std::string(line);
  // A row of nothing but bars, dashes, colons and blanks, such as "|---|:-:|", comes back empty,
  // and AnswerLines then drops it.
  if (trimmed.find_first_not_of("|-: \t") == std::string_view::npos) return {};
  std::string_view inner = trimmed;
  while (inner.starts_with("|")) inner.remove_prefix(1);
  while (inner.ends_with("|")) inner.remove_suffix(1);
  std::string out;
  size_t start = 0;
  for (;;) {
    const size_t bar = inner.find('|', start);
    const std::string_view cell = text::TrimSpace(
        inner.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    // Empty cells are skipped so that no separator dangles: "| 1 |  |" becomes "1".
    if (!cell.empty()) {
      if (!out.empty()) out += " · ";
      out += cell;
    }
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return out;
}

std::vector<std::string> AnswerLines(std::string_view answer) {
  const std::string plain = Plain(answer);
  std::vector<std::string> lines;
  size_t bytes = 0, start = 0;
  for (;;) {
    const size_t end = plain.find('\n', start);
    std::string line = OneLine(TableRow(
        std::string_view(plain).substr(start, end == std::string::npos ? std::string::npos : end - start)));
    if (!line.empty()) {
      // Tested before the line is added, so exactly ten lines pass without the closing line and
      // the eleventh brings it. Blank lines were dropped already and do not count.
      if (lines.size() == 10 || bytes + line.size() > 1200) {
        lines.emplace_back(kMoreInPanel);
        break;
      }
      bytes += line.size();
      lines.push_back(std::move(line));
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // The name is put on last and so is not counted in the bytes. A closing line standing alone,
  // after a first line that was too long, stays without it.
  if (!lines.empty() && lines.front() != kMoreInPanel)
    lines.front() = std::string(kCompanion) + ": " + lines.front();
  return lines;
}

bool Edits(std::string_view tool) {
  if (!tool.starts_with(kBridgeTool)) return false;
  const std::string_view rest = tool.substr(kBridgeTool.size());
  return rest.size() > 4 && rest.starts_with("mapa_") && rest != "mapa_leer";
}

std::string ActionLine(std::string_view tool, std::string_view path, bool& reading) {
  if (tool.starts_with(kBridgeTool)) {
    const std::string_view rest = tool.substr(kBridgeTool.size());
    if (rest == "pedir_seleccion") return {};
    return std::string(kCompanion) + " " + LowerFirst(GameToolLabel(rest));
  }
  if (tool == "Edit" || tool == "Write" || tool == "MultiEdit" || tool == "NotebookEdit")
    return std::string(kCompanion) + " cambia " + FileLabel(path);
  if (tool == "Read" || tool == "Glob" || tool == "Grep") {
    // An empty result means nothing to print, so later reads stay silent until ChatEvent clears
    // the flag.
    if (reading) return {};
    reading = true;
    return std::string(kCompanion) + " lee los archivos del juego…";
  }
  return {};
}

void Chat(clientcore::Console& console, std::string_view text) {
  const std::string_view trimmed = text::TrimSpace(text);
  if (!trimmed.empty()) console.Write(clientcore::Tone::Studio, std::string(trimmed));
}

void ChatEvent(clientcore::Console& console, const studio::Event& e, bool& reading) {
  const std::string who(kCompanion);
  if (e.Kind == "sync") {
    Chat(console, e.Failed ? "* El servidor rechazó " + FileLabel(e.Path) + ": " + e.Text
                           : "* " + who + " lo puso en el borrador: " + FileLabel(e.Path));
  } else if (e.Kind == "tool") {
    if (const std::string line = ActionLine(e.Tool, e.Path, reading); !line.empty())
      Chat(console, "* " + line);
  } else if (e.Kind == "user") {
    Chat(console, "Vos a " + who + ": " + e.Text);
    reading = false;
  } else if (e.Kind == "error") {
    Chat(console, who + " no pudo: " + e.Text);
  } else if (e.Kind == "status") {
    if (e.Text == "listo") reading = false;
  } else if (e.Kind == "assistant") {
    for (const std::string& line : AnswerLines(e.Text)) Chat(console, line);
  }
}

}  // namespace tarvik::studiomode
