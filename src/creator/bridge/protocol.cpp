/*
 * Builds JSON by pasting ready fragments between literal pieces rather than through a document
 * tree. Strings pass through quoted, while ids, results and schema members go in as the raw text
 * they arrived as, so callers must pass valid JSON without line breaks there. ToolList relies on
 * SchemaOf for each tool's schema; its text and that of InitializeResult fit the result argument
 * of Reply. WriteCallReply alone streams its line through a callback.
 */
#include "creator/bridge/protocol.h"

#include <algorithm>

#include <array>
#include <span>

#include "foundation/json/json.h"
#include "foundation/text/encoding.h"

namespace tarvik::bridge {
namespace {

// Oldest to newest: InitializeResult falls back to the last entry, so a new version belongs at the
// end.
constexpr std::array<std::string_view, 4> kVersions = {"2024-11-05", "2025-03-26", "2025-06-18",
                                                       "2025-11-25"};
constexpr std::string_view kEmptySchema = R"({"type":"object","properties":{}})";
constexpr std::string_view kInstructions =
    "Las herramientas del juego donde está el GM: dónde está, pedirle que marque un lugar, llevarlo a "
    "otro, y lo que el juego sume (mapas, gráficos). Corren en el juego del GM, ya.";

// A picture is encoded this many bytes at a time (a multiple of three): about kReplySlice of text.
constexpr size_t kPictureSlice = kReplySlice / 4 * 3;

// Returns the text with its quotes and escapes. If the writer fails, an empty JSON string takes
// its place, so the line around it still parses.
std::string quoted(std::string_view text) {
  json::Writer writer(json::kCompact);
  writer.String(text);
  return writer.Finish().value_or("\"\"");
}

}  // namespace

// Length and characters are judged per byte, so an accented letter in UTF-8 is refused.
bool ToolNameValid(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (const char c : name) {
    const bool ok =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::string SchemaOf(std::string_view input) {
  auto parsed = json::Parse(input);
  if (!parsed || !parsed->IsObject()) return std::string(kEmptySchema);
  // Members as (key, their own JSON text), in the order written, null ones dropped.
  std::vector<std::pair<std::string, std::string>> members;
  for (const json::Member& member : parsed->Members()) {
    // A null "properties" is dropped here and comes back as {} below, at the end of the members.
    if (member.Val.IsNull()) continue;
    std::string text(
        input.substr(member.Val.SourceBegin(), member.Val.SourceEnd() - member.Val.SourceBegin()));
    // A raw line break in valid JSON is only ever white space; kept, it would end the message's line.
    std::ranges::replace_if(text, [](char c) { return c == '\n' || c == '\r'; }, ' ');
    members.emplace_back(member.Key, std::move(text));
  }
  // Gives the key one value in its first position, removes later duplicates, and appends the key
  // if absent. With keepObject a value that is already an object stays. So
  // {"type":"array","required":[]} becomes {"type":"object","required":[],"properties":{}}.
  auto set = [&](std::string_view key, std::string_view text, bool keepObject) {
    bool placed = false;
    std::erase_if(members, [&](auto& member) {
      if (member.first != key) return false;
      if (placed) return true;
      placed = true;
      if (!(keepObject && member.second.starts_with('{'))) member.second = text;
      return false;
    });
    if (!placed) members.emplace_back(std::string(key), std::string(text));
  };
  set("type", "\"object\"", false);
  set("properties", "{}", true);
  std::string out = "{";
  for (const auto& [key, text] : members) {
    if (out.size() > 1) out += ',';
    out += quoted(key);
    out += ':';
    out += text;
  }
  out += '}';
  return out;
}

std::string ToolList(const std::vector<studio::Tool>& tools) {
  std::string out = R"({"tools":[)";
  for (size_t i = 0; i < tools.size(); ++i) {
    if (i > 0) out += ',';
    out += R"({"name":)" + quoted(tools[i].Name) + R"(,"description":)" + quoted(tools[i].Description) +
           R"(,"inputSchema":)" + SchemaOf(tools[i].Input) + "}";
  }
  out += "]}";
  return out;
}

// Versions match only as exact strings: "2025-03-26" is echoed, an unlisted "2024-01-01" gets
// "2025-11-25".
std::string InitializeResult(std::string_view asked) {
  std::string_view version = kVersions.back();
  for (const std::string_view offered : kVersions)
    if (offered == asked) version = offered;
  return R"({"protocolVersion":)" + quoted(version) +
         R"(,"capabilities":{"tools":{"listChanged":false}},"serverInfo":{"name":"tarvik-estudio","version":"1"},"instructions":)" +
         quoted(kInstructions) + "}";
}

void WriteCallReply(std::string_view id, const std::vector<studio::Content>& pieces, bool failed,
                    const std::function<void(std::string_view)>& put) {
  // Only an estimate for the reservation, since escaping can lengthen text; the reservation is
  // capped at 288 KiB.
  size_t size = id.size() + 100;
  for (const studio::Content& piece : pieces) size += piece.Text.size() + piece.Image.size() / 3 * 4 + 64;
  std::string line;
  line.reserve(std::min(size, kReplySlice + kReplySlice / 8));
  // Hands over what has gathered once it reaches a slice (or at the end, with `last`).
  const auto flush = [&](bool last) {
    if (last || line.size() >= kReplySlice) {
      // The view points into line, which is cleared next, so put must use or copy the bytes before
      // it returns.
      put(line);
      line.clear();
    }
  };
  line.append(R"({"jsonrpc":"2.0","id":)")
      .append(id.empty() ? "null" : id)
      .append(R"(,"result":{"content":[)");
  for (size_t i = 0; i < pieces.size(); ++i) {
    const studio::Content& piece = pieces[i];
    if (i > 0) line += ',';
    // An image wins over text: a piece holding both is written without its Text.
    if (!piece.Image.empty()) {
      line += R"({"type":"image","data":")";
      // Whole groups of three bytes a slice, so that the slices' texts join into the picture's.
      const auto bytes = std::as_bytes(std::span(piece.Image));
      // A full step of 196608 bytes gives 262144 characters, enough for flush to hand it over at
      // once. A shorter last step may wait in line for what follows.
      for (size_t at = 0; at < bytes.size(); at += kPictureSlice) {
        text::AppendBase64(line, bytes.subspan(at, std::min(kPictureSlice, bytes.size() - at)));
        flush(false);
      }
      line.append(R"(","mimeType":)").append(quoted(piece.MIME)) += '}';
    } else {
      line.append(R"({"type":"text","text":)").append(quoted(piece.Text)) += '}';
    }
    // Text is not split, so a long one leaves as a single slice larger than kReplySlice.
    flush(false);
  }
  if (pieces.empty()) line += R"({"type":"text","text":""})";
  // A failed call is still a JSON-RPC result, marked by isError; ErrorReply writes the protocol's
  // own error object.
  line.append(R"(],"isError":)").append(failed ? "true" : "false") += "}}\n";
  flush(true);
}

std::string Reply(std::string_view id, std::string_view result) {
  std::string line;
  // The fixed text takes 33 characters, 37 with null for an empty id, so 40 also covers the line
  // feed.
  line.reserve(result.size() + id.size() + 40);  // and the line feed the writer adds
  line.append(R"({"jsonrpc":"2.0","id":)")
      .append(id.empty() ? "null" : id)
      .append(R"(,"result":)")
      .append(result);
  line += '}';
  return line;
}

// Doubled braces are literal ones in the format string; only the message is escaped.
std::string ErrorReply(std::string_view id, int code, std::string_view message) {
  return fmt::format(R"({{"jsonrpc":"2.0","id":{},"error":{{"code":{},"message":{}}}}})",
                     id.empty() ? "null" : id, code, quoted(message));
}

}  // namespace tarvik::bridge
