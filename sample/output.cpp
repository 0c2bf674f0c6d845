#include "sample/output.h"

#include <fmt/format.h>

#include <fstream>
#include <iterator>

#include "foundation/crypto/sha256.h"
#include "foundation/text/encoding.h"
#include "platform/image/codec.h"

namespace tarvik::sample {
namespace {

// Files a base keeps at its top that its own listing does not hold.
bool Listed(const std::string& path) {
  return path != "base.toml" && path != "assets.manifest" && path != "report.json" && path != "manifest.json";
}

std::string JsonText(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '<':
        out += "\\u003c";
        break;
      case '>':
        out += "\\u003e";
        break;
      case '&':
        out += "\\u0026";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += fmt::format("\\u{:04x}", int(c));
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

}  // namespace

Result<void> Output::PutPng(std::string_view relative, const image::Picture& picture) {
  auto png = image::EncodePng(picture);
  if (!png) return Fail(Wrapf(png.error(), "encode {}", relative));
  Put(relative, std::string(reinterpret_cast<const char*>(png->data()), png->size()));
  return {};
}

std::string Output::Listing() const {
  std::string out = "{\n \"files\": {";
  bool first = true;
  for (const auto& [path, bytes] : files_) {
    if (!Listed(path)) continue;
    out += first ? "\n" : ",\n";
    first = false;
    out += fmt::format("  {}: {{\n   \"sha256\": \"{}\",\n   \"size\": {}\n  }}", JsonText(path),
                       text::Hex(crypto::Sha256Of(std::string_view(bytes))), bytes.size());
  }
  out += first ? "}\n}\n" : "\n }\n}\n";
  return out;
}

Result<int> Output::Write(const files::Path& folder) const {
  int written = 0;
  for (const auto& [path, bytes] : files_) {
    const files::Path target = folder / files::FromUtf8(path);
    {
      std::ifstream in(target, std::ios::binary);
      if (in) {
        const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (old == bytes) continue;
      }
    }
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) return Fail("make {}: {}", files::SlashText(target.parent_path()), ec.message());
    const files::Path temporary = files::Path(target).concat(".tmp");
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), std::streamsize(bytes.size()));
      if (!out.flush()) return Fail("write {}", files::SlashText(temporary));
    }
    std::filesystem::rename(temporary, target, ec);
    if (ec) return Fail("rename {}: {}", files::SlashText(target), ec.message());
    ++written;
  }
  return written;
}

}  // namespace tarvik::sample
