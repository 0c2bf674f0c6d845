// Writes the C++ source that carries the four API references: the client two rendered from the
// script engine's own rows (the reference table and the data model's class table), the server
// two read from the files the build names, or empty without them.
//
//   sdk_references <out.cpp> [<server-api.md> <server-api.d.luau>]
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "creator/sdk/refgen/render.h"

namespace {

std::string readFile(const char* path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ok = false;
    return {};
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A C++ string literal of any bytes, in lines that compilers take.
std::string literal(const std::string& bytes) {
  std::string out = "std::string(\n";
  size_t column = 0;
  out += "\"";
  for (const unsigned char c : bytes) {
    if (c == '\n') {
      out += "\\n\"\n\"";
      column = 0;
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '?') {
      out += "\\?";  // no trigraphs
    } else if (c < 0x20 || c >= 0x7f) {
      out += fmt::format("\\{:03o}", c);
    } else {
      out += static_cast<char>(c);
    }
    if (++column >= 200) {
      out += "\"\n\"";
      column = 0;
    }
  }
  out += fmt::format("\", {})", bytes.size());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: sdk_references <out.cpp> [<server-api.md> <server-api.d.luau>]\n");
    return 2;
  }
  std::string serverDoc, serverTypes;
  if (argc == 4) {
    bool ok = true;
    serverDoc = readFile(argv[2], ok);
    serverTypes = readFile(argv[3], ok);
    if (!ok) {
      std::fprintf(stderr, "sdk_references: cannot read %s or %s\n", argv[2], argv[3]);
      return 1;
    }
  }
  const std::string source = fmt::format(
      "// Generated at build time: the script API references.\n"
      "#include \"creator/sdk/sdk.h\"\n\n"
      "namespace tarvik::sdk {{\n\n"
      "std::map<std::string, std::string> References() {{\n"
      "  return {{\n"
      "      {{\"client-api.md\", {}}},\n"
      "      {{\"client-api.d.luau\", {}}},\n"
      "      {{\"server-api.md\", {}}},\n"
      "      {{\"server-api.d.luau\", {}}},\n"
      "  }};\n"
      "}}\n\n"
      "}}  // namespace tarvik::sdk\n",
      literal(tarvik::sdk::ClientDocument()), literal(tarvik::sdk::ClientTypes()), literal(serverDoc),
      literal(serverTypes));
  // Left alone when unchanged, so nothing after it rebuilds.
  bool had = true;
  if (readFile(argv[1], had) == source && had) return 0;
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << source;
  return out.good() ? 0 : 1;
}
