// The studio's text shaping: the assistant's Markdown made plain for the panel and the console,
// the short form the companion speaks in the game, a cut at a byte limit that never splits a
// character, the readable names of game files and of the assistant's tools, and the integer
// written with groups of three.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvik::studiomode {

inline constexpr std::string_view kCompanion = "Diradi 1";
inline constexpr std::string_view kBridgeTool = "mcp__estudio__";

// Lists made "•" lines, headings without their marks, no bold, underline or code marks.
std::string Plain(std::string_view text);
// The plain form's first paragraph on one line, cut to 240 bytes.
std::string Speech(std::string_view text);
// At most `limit` bytes and "…": cut at the last blank when it lies in the second half, else at
// the limit moved back to the start of the character it falls in.
std::string Clip(std::string_view text, size_t limit);

std::string FileLabel(std::string_view path);
// The readable name of one tool use; empty for a tool that shows no line.
std::string ToolLabel(std::string_view tool, std::string_view path);
std::string GameToolLabel(std::string_view name);
// The first character in lower case, the rest as it is.
std::string LowerFirst(std::string_view text);
// 1234567 as "1.234.567", -1500 as "-1.500".
std::string Grouped(int64_t n);
// Every run of white space made one blank.
std::string OneLine(std::string_view text);

}  // namespace tarvik::studiomode
