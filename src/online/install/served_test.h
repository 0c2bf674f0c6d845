// For the install tests: a game server's content built on disk from a base and mods, handed out
// over scripted connections (manifest pages, the mirror's address, chunks), and a mirror over
// loopback HTTP that holds some of its files.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <set>

#include "foundation/files/file.h"
#include "foundation/files/walk.h"
#include "model/base/base.h"
#include "model/stack/stack.h"
#include "online/install/session.h"
#include "online/resource/chunks.h"
#include "online/resource/scripted_conn.h"
#include "platform/http/server.h"

namespace tarvik::install {

// The handlers made by Conn, Dialler and Mirror keep a pointer to this object, so it must outlive
// them and stay at one address; Of therefore returns it on the heap.
struct Served {
  resource::Fetched Manifest;
  // Files with equal contents share one entry here, while Manifest.Files lists every path.
  std::map<resource::Hash, std::string> Bytes;
  // Empty until Mirror sets it. Connections read it when asked, so a mirror started after a
  // connection was made is still announced.
  std::string ArtifactsURL;
  // Counts only connections made through Dialler, not direct calls of Conn.
  std::atomic<int> Dials{0};
  // Counts every chunk request, including those for an unknown hash.
  std::atomic<int> Chunks{0};

  // Every file of the base folder and of each mod folder (under mods/<id>/), the stack's id and hash.
  static std::unique_ptr<Served> Of(const files::Path& base, const std::vector<files::Path>& mods) {
    auto out = std::make_unique<Served>();
    auto add = [&](const files::Path& folder, const std::string& prefix) {
      (void)files::Walk(folder, [&](const files::WalkEntry& entry) -> Result<files::WalkStep> {
        if (entry.Type != files::FileType::kFile) return files::WalkStep::kContinue;
        const std::string bytes = files::Read(entry.Full).value_or("");
        const resource::Hash hash = resource::HashOf(bytes);
        out->Bytes[hash] = bytes;
        out->Manifest.Files.push_back(
            {.Path = prefix + entry.Relative, .Hash = hash, .Size = uint32_t(bytes.size())});
        return files::WalkStep::kContinue;
      });
    };
    add(base, "");
    auto loaded = base::Load(base);
    EXPECT_TRUE(loaded) << loaded.error().Text();
    // Must come before the mods' files are added: their paths use the ID from each mod's manifest,
    // not its folder name, which is where Session looks for them.
    auto opened = stack::Open(std::move(*loaded), mods);
    EXPECT_TRUE(opened) << opened.error().Text();
    for (size_t i = 0; i < mods.size(); ++i) {
      add(mods[i], "mods/" + opened->Mods[i].Manifest.ID + "/");
      // Session::loadMod compares this text with the Ref of the mod it loads and fails on any
      // difference.
      out->Manifest.Mods.push_back(opened->Mods[i].Ref());
    }
    // Taken from the opened stack, because Session::Installed compares its own stack's ID and hash
    // with these two values.
    out->Manifest.Base = opened->ID();
    out->Manifest.Hash = opened->Hash();
    out->Manifest.Name = "Served";
    out->Manifest.Licenses = "CC-BY";
    return out;
  }

  std::unique_ptr<resource::ScriptedConn> Conn() {
    return std::make_unique<resource::ScriptedConn>(
        [this](const protocol::MessageRef& asked, std::vector<protocol::Message>& answers) {
          if (asked.Opcode() == protocol::GetManifest::kOp) {
            answers.emplace_back(protocol::Manifest{.Base = Manifest.Base,
                                                    .Name = Manifest.Name,
                                                    .Licenses = Manifest.Licenses,
                                                    .Hash = Manifest.Hash,
                                                    .Mods = Manifest.Mods,
                                                    .Pages = 1,
                                                    .Files = Manifest.Files});
          } else if (asked.Opcode() == protocol::GetArtifacts::kOp) {
            answers.emplace_back(protocol::Artifacts{.URL = ArtifactsURL});
          } else if (asked.Opcode() == protocol::GetChunk::kOp) {
            ++Chunks;
            const auto& ask = *static_cast<const protocol::GetChunk*>(asked.Record());
            const auto found = Bytes.find(ask.Hash);
            if (found == Bytes.end()) {
              answers.emplace_back(protocol::Failure{2});
              return;
            }
            const std::string& bytes = found->second;
            // Size is that of the whole content, not of this piece.
            protocol::Chunk chunk{.Hash = ask.Hash, .Offset = ask.Offset, .Size = uint32_t(bytes.size())};
            // The last piece is shorter: for a content 10 bytes longer than kChunkBytes, a request
            // at offset kChunkBytes gets 10 bytes.
            const size_t size = std::min(resource::kChunkBytes, bytes.size() - ask.Offset);
            chunk.Data.assign(bytes.begin() + ask.Offset, bytes.begin() + ptrdiff_t(ask.Offset + size));
            answers.emplace_back(std::move(chunk));
          }
        });
  }

  Dial Dialler() {
    return [this]() -> Result<std::unique_ptr<resource::Conn>> {
      // With a mirror set, Session::Connect closes its first connection, so a count of 2 shows
      // that the session dialled again for files the mirror lacked.
      ++Dials;
      return std::unique_ptr<resource::Conn>(Conn());
    };
  }

  // A mirror holding every content but those named.
  std::unique_ptr<http::Server> Mirror(const std::set<std::string>& lacking = {}) {
    // `lacking` is captured by copy, since the handler runs after this call has returned.
    auto server = http::Server::Start({}, [this, lacking](const http::ServerRequest& request) {
      for (const auto& [hash, bytes] : Bytes) {
        const std::string hex = resource::HexOf(hash);
        // A hash starting with "ab" is served at /files/ab/ followed by all its hex digits.
        if (request.path == "/files/" + hex.substr(0, 2) + "/" + hex) {
          for (const auto& file : Manifest.Files) {
            // A content found at several paths counts as lacking as soon as one of them is named.
            if (file.Hash == hash && lacking.contains(file.Path)) return http::ServerResponse{.status = 404};
          }
          return http::ServerResponse{.body = bytes};
        }
      }
      return http::ServerResponse{.status = 404};
    });
    EXPECT_TRUE(server);
    // The port is known only once the server runs. The address stays set after the returned server
    // is gone.
    ArtifactsURL = fmt::format("http://127.0.0.1:{}/", (*server)->Port());
    return std::move(*server);
  }
};

}  // namespace tarvik::install
