// The messages beside play itself: downloading a server's base (its manifest in pages, its
// files in chunks) and learning its artifact store, the world editor's requests and replies cut
// into parts, the spectator view and its log of deeds, script channel messages, and named
// extension messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wire/protocol/codec.h"

namespace tarvik::protocol {

// Studio requests travel in parts of at most this many bytes.
inline constexpr size_t kStudioPartBytes = 12288;
// A file's bytes travel in chunks of at most this many bytes.
inline constexpr size_t kChunkBytes = 16384;

struct ExtCall {
  static constexpr Op kOp = 32;
  std::string Name;
  std::string Payload;
  static constexpr auto Fields(auto& f) { return f("name", &ExtCall::Name), f("payload", &ExtCall::Payload); }
};

struct GetManifest {
  static constexpr Op kOp = 33;
  uint16_t Page = 0;  // from 0
  static constexpr auto Fields(auto& f) { return f("page", &GetManifest::Page); }
};

struct GetChunk {
  static constexpr Op kOp = 34;
  protocol::Hash Hash{};  // the file's content hash
  uint32_t Offset = 0;
  static constexpr auto Fields(auto& f) { return f("hash", &GetChunk::Hash), f("offset", &GetChunk::Offset); }
};

struct ScriptCall {
  static constexpr Op kOp = 37;
  std::string Channel;
  Bytes Data;  // one script value
  static constexpr auto Fields(auto& f) {
    return f("channel", &ScriptCall::Channel), f("data", &ScriptCall::Data);
  }
};

struct GetArtifacts {
  static constexpr Op kOp = 39;
  static constexpr auto Fields(auto&) {}
};

struct StudioCall {
  static constexpr Op kOp = 41;
  uint32_t ID = 0;  // the request's number
  uint16_t Part = 0;
  bool Fetch = false;  // asks for reply part Part instead of sending one
  bool More = false;   // further request parts follow
  Bytes Data;
  static constexpr auto Fields(auto& f) {
    return f("id", &StudioCall::ID), f("part", &StudioCall::Part), f("fetch", &StudioCall::Fetch),
           f("more", &StudioCall::More), f("data", &StudioCall::Data);
  }
};

struct Watch {
  static constexpr Op kOp = 161;
  bool On = false;  // false ends the spectator view
  std::string Name;
  std::string About;
  std::string Doing;
  static constexpr auto Fields(auto& f) {
    return f("on", &Watch::On), f("name", &Watch::Name), f("about", &Watch::About), f("doing", &Watch::Doing);
  }
};

struct Deed {
  static constexpr Op kOp = 162;
  uint32_t When = 0;  // seconds since 1970-01-01 UTC
  std::string Text;
  uint16_t Count = 0;
  static constexpr auto Fields(auto& f) {
    return f("when", &Deed::When), f("text", &Deed::Text), f("count", &Deed::Count);
  }
};

struct Ext {
  static constexpr Op kOp = 163;
  std::string Name;
  std::string Payload;
  static constexpr auto Fields(auto& f) { return f("name", &Ext::Name), f("payload", &Ext::Payload); }
};

struct BaseFile {
  std::string Path;
  protocol::Hash Hash{};  // SHA-256 of the content
  uint32_t Size = 0;
  static constexpr auto Fields(auto& f) {
    return f("path", &BaseFile::Path), f("hash", &BaseFile::Hash), f("size", &BaseFile::Size);
  }
};

struct Manifest {
  static constexpr Op kOp = 164;
  std::string Base;
  std::string Name;
  std::string Licenses;
  std::string Hash;               // the base's content hash, lower-case hexadecimal
  std::vector<std::string> Mods;  // "id@version", in order
  uint16_t Pages = 0;
  std::vector<BaseFile> Files;  // this page's share
  static constexpr auto Fields(auto& f) {
    return f("base", &Manifest::Base), f("name", &Manifest::Name), f("licenses", &Manifest::Licenses),
           f("hash", &Manifest::Hash), f("mods", &Manifest::Mods), f("pages", &Manifest::Pages),
           f("files", &Manifest::Files);
  }
};

struct Chunk {
  static constexpr Op kOp = 165;
  protocol::Hash Hash{};
  uint32_t Offset = 0;
  uint32_t Size = 0;  // the whole file's size
  Bytes Data;
  static constexpr auto Fields(auto& f) {
    return f("hash", &Chunk::Hash), f("offset", &Chunk::Offset), f("size", &Chunk::Size),
           f("data", &Chunk::Data);
  }
};

struct ScriptMessage {
  static constexpr Op kOp = 170;
  std::string Channel;
  Bytes Data;
  static constexpr auto Fields(auto& f) {
    return f("channel", &ScriptMessage::Channel), f("data", &ScriptMessage::Data);
  }
};

struct Artifacts {
  static constexpr Op kOp = 175;
  std::string URL;  // empty: none
  static constexpr auto Fields(auto& f) { return f("url", &Artifacts::URL); }
};

struct StudioReply {
  static constexpr Op kOp = 181;
  uint32_t ID = 0;
  uint16_t Part = 0;
  uint16_t Parts = 0;  // 0: this player may not use the editor
  Bytes Data;
  static constexpr auto Fields(auto& f) {
    return f("id", &StudioReply::ID), f("part", &StudioReply::Part), f("parts", &StudioReply::Parts),
           f("data", &StudioReply::Data);
  }
};

}  // namespace tarvik::protocol
