// For the install tests: the content a stand-in game server plays, built from a base and mods
// on disk, and the checks that an installed tree and the file cache are sound.
#pragma once

#include <gtest/gtest.h>

#include "foundation/crypto/sha256.h"
#include "foundation/files/file.h"
#include "foundation/files/walk.h"
#include "model/base/base.h"
#include "model/stack/stack.h"
#include "online/install/library.h"
#include "online/resource/cache.h"
#include "sample/standin/standin.h"

namespace tarvik::standin {

// The content a server plays: every file of the base and of each mod (under mods/<id>/).
inline Content contentOf(const files::Path& base, const std::vector<files::Path>& mods) {
  Content out;
  auto add = [&](const files::Path& folder, const std::string& prefix) {
    (void)files::Walk(folder, [&](const files::WalkEntry& entry) -> Result<files::WalkStep> {
      if (entry.Type == files::FileType::kFile) {
        out.Files.push_back({prefix + entry.Relative, files::Read(entry.Full).value_or("")});
      }
      return files::WalkStep::kContinue;
    });
  };
  add(base, "");
  auto opened = stack::Open(*base::Load(base), mods);
  EXPECT_TRUE(opened) << opened.error().Text();
  for (size_t i = 0; i < mods.size(); ++i) {
    add(mods[i], "mods/" + opened->Mods[i].Manifest.ID + "/");
    out.Mods.push_back(opened->Mods[i].Ref());
  }
  out.Base = opened->ID();
  out.Hash = opened->Hash();
  out.FilesPerPage = 3;
  return out;
}

// Every file under a cached name holds the content that name says; nothing else is there but
// temporaries (which no reader takes).
inline void expectSoundCache(const resource::Cache& cache) {
  (void)files::Walk(cache.Dir, [&](const files::WalkEntry& entry) -> Result<files::WalkStep> {
    if (entry.Type != files::FileType::kFile) return files::WalkStep::kContinue;
    const auto hash = resource::CachedName(entry.Full.filename().string());
    if (!hash) return files::WalkStep::kContinue;
    EXPECT_EQ(resource::HashOf(files::Read(entry.Full).value_or("")), *hash) << entry.Relative;
    return files::WalkStep::kContinue;
  });
}

// The install a server is remembered with is whole and opens as the stack it names.
inline void expectWholeInstall(const install::Library& lib, std::string_view server) {
  const auto [record, whole] = lib.Server(server);
  ASSERT_TRUE(whole);
  auto loaded = base::Load(files::FromUtf8(record.BaseDir));
  ASSERT_TRUE(loaded) << loaded.error().Text();
  std::vector<files::Path> mods;
  for (const auto& dir : record.ModDirs) mods.push_back(files::FromUtf8(dir));
  const auto opened = stack::Open(std::move(*loaded), mods);
  ASSERT_TRUE(opened) << opened.error().Text();
  EXPECT_EQ(opened->Hash(), record.Hash);
  EXPECT_EQ(opened->ID(), record.ID);
}

}  // namespace tarvik::standin
