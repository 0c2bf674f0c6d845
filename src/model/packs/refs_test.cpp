/*
 * Checks references from parsing through matching and resolving to dependency order, then the
 * folder listing and the JSON form. The resolving tests work on packs made in memory by info, with
 * no archive on disk; FindPacks writes archives into a test folder, since Find reads manifests
 * from files. The messages that refs.cpp words itself are compared whole, so a change there must
 * be repeated here.
 */
#include "model/packs/refs.h"

#include <gtest/gtest.h>

#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "foundation/json/json.h"
#include "sample/pack_archive.h"

namespace tarvik::packs {
namespace {

// An empty message marks a reference that must parse. The three messages follow the order of the
// checks in ParseRef: the id's form, the version's form, then leading zeros. So 1.02.3 fails on
// its form, while 007 reads as a number and fails only on its zeros.
TEST(Refs, ParsesOrSaysWhatIsWrong) {
  const std::string who = ": tiene que ser autor/nombre@versión";
  const std::string how = ": la versión es un número (1) o mayor.menor.parche";
  const std::string zeros = ": la versión no empieza con ceros";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"tarvik/pack@1", ""},   {"a-1/b2@0", ""},     {"a/b@0.1.0", ""},    {"a/b@10.0.1", ""},
      {"a/b@-1", ""},          {"a/b@+2", ""},       {"tarvik/pack", who}, {"Tarvik/pack@1", who},
      {"tar_vik/pack@1", who}, {"a/b/c@1", who},     {"-a/b@1", who},      {"a/b@", how},
      {"a/b@1.2", how},        {"a/b@1.2.3.4", how}, {"a/b@1.02.3", how},  {"a/b@007", zeros},
      {"a/b@00", zeros},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    const Result<Ref> ref = ParseRef(text);
    if (message.empty()) {
      ASSERT_TRUE(ref.has_value()) << ref.error().Text();
      EXPECT_EQ(ref->ID + "@" + ref->Version, text);
    } else {
      ASSERT_FALSE(ref.has_value());
      EXPECT_EQ(ref.error().Text(), "\"" + text + "\"" + message);
    }
  }
}

TEST(Refs, MatchesByMajorOrExactly) {
  const Ref major = ParseRef("a/b@1").value();
  EXPECT_TRUE(major.Matches("a/b", "1"));
  EXPECT_TRUE(major.Matches("a/b", "1.0.0"));
  EXPECT_TRUE(major.Matches("a/b", "1.4.2"));
  // A comparison by prefix would let 1 match 10.0.0.
  EXPECT_FALSE(major.Matches("a/b", "10.0.0"));
  EXPECT_FALSE(major.Matches("a/b", "01.0.0"));
  EXPECT_FALSE(major.Matches("a/c", "1.0.0"));
  const Ref exact = ParseRef("a/b@1.4.2").value();
  EXPECT_TRUE(exact.Matches("a/b", "1.4.2"));
  EXPECT_FALSE(exact.Matches("a/b", "1.4.3"));
  EXPECT_TRUE(ParseRef("a/b@-1").value().Matches("a/b", "-1.0.0"));

  // Parts compare as numbers: 10 is above 9, though as text it would sort below.
  EXPECT_TRUE(Newer("2.10.0", "2.9.5"));
  EXPECT_FALSE(Newer("2.9.5", "2.10.0"));
  EXPECT_FALSE(Newer("2", "2.5.0"));
  EXPECT_FALSE(Newer("1.0.0", "1.0.0"));
  EXPECT_TRUE(Newer("1.0.x1", "0.9"));
}

Info info(std::string id, std::string version, std::vector<std::string> usa = {}, std::string path = {}) {
  Info i;
  i.Manifest.ID = std::move(id);
  i.Manifest.Version = std::move(version);
  i.Manifest.Usa = std::move(usa);
  i.Path = std::move(path);
  return i;
}

TEST(Refs, ResolvesToTheNewestMatchFirstAmongEquals) {
  const std::vector<Info> infos = {info("a/b", "2.0.0", {}, "x"), info("a/b", "2.10.0", {}, "first"),
                                   info("a/b", "2.9.5"), info("a/b", "2.10.0", {}, "second"),
                                   info("a/b", "3.0.0")};
  // For a/b@2 the choice starts at 2.0.0 and moves to the first 2.10.0, which neither 2.9.5 nor
  // the second 2.10.0 beats; 3.0.0 has another major number. The exact reference takes 2.0.0
  // although newer ones exist.
  const Result<std::vector<Info>> chosen = Resolve({"a/b@2", "a/b@2.0.0"}, infos);
  ASSERT_TRUE(chosen.has_value()) << chosen.error().Text();
  EXPECT_EQ((*chosen)[0].Path, "first");
  EXPECT_EQ((*chosen)[1].Path, "x");
  EXPECT_EQ(Resolve({"a/b@4"}, infos).error().Text(), "no está el pack a/b@4 en esta máquina (make packs)");
  // The capital fails parsing before a pack is looked for, hence the other message.
  EXPECT_EQ(Resolve({"a/B@4"}, infos).error().Text(), "\"a/B@4\": tiene que ser autor/nombre@versión");
}

TEST(Refs, DependenciesComeFirstOnceEachAndCyclesFail) {
  const std::vector<Info> infos = {info("t/tema", "1.0.0", {"t/base@1", "t/pj@2"}),
                                   info("t/base", "1.1.0"),
                                   info("t/pj", "2.0.0", {"t/base@1.1.0"}),
                                   info("t/pj", "1.0.0"),
                                   info("t/yo", "1.0.0", {"t/yo@1"}),
                                   info("t/ida", "1.0.0", {"t/vuelta@1"}),
                                   info("t/vuelta", "1.0.0", {"t/ida@1"})};
  EXPECT_EQ(WithDeps({"t/tema@1"}, infos).value(),
            (std::vector<std::string>{"t/base@1", "t/pj@2", "t/tema@1"}));
  // The second reference is dropped by its id before it is resolved, so the t/base that t/pj 2.0.0
  // uses is not pulled in.
  EXPECT_EQ(WithDeps({"t/pj@1", "t/pj@2"}, infos).value(), (std::vector<std::string>{"t/pj@1"}));
  // A pack is listed only after those it uses, so t/yo does not find itself in the list and goes
  // round until the depth limit stops it.
  EXPECT_EQ(WithDeps({"t/yo@1"}, infos).error().Text(), "los packs se usan en círculo");
  EXPECT_EQ(WithDeps({"t/ida@1"}, infos).error().Text(), "los packs se usan en círculo");
  EXPECT_EQ(WithDeps({"t/nada@1"}, infos).error().Text(),
            "no está el pack t/nada@1 en esta máquina (make packs)");
}

// A nine-level chain passes; one more level is taken for a cycle.
TEST(Refs, UsesNestNineLevelsDeep) {
  std::vector<Info> infos;
  // Makes t/p0 to t/p10, each using the next and the last using none. From t/p2 the chain ends at
  // depth 8; from t/p1 it would need depth 9.
  for (int i = 0; i < 11; ++i) {
    std::vector<std::string> usa;
    if (i < 10) usa.push_back("t/p" + std::to_string(i + 1) + "@1");
    infos.push_back(info("t/p" + std::to_string(i), "1", usa));
  }
  EXPECT_EQ(WithDeps({"t/p2@1"}, infos).value().size(), 9U);
  EXPECT_EQ(WithDeps({"t/p1@1"}, infos).error().Text(), "los packs se usan en círculo");
}

class FindPacks : public files::TestFolder {
 protected:
  void pack(std::string_view name, std::string id, std::string version, std::string nombre,
            bool completo = false) {
    Manifest m;
    m.Format = 1;
    m.ID = std::move(id);
    m.Version = std::move(version);
    m.Nombre = std::move(nombre);
    m.Completo = completo;
    put(name, sample::PackArchive(m, std::vector<sample::TarEntry>{}).value());
  }
};

TEST_F(FindPacks, ListsPacksFirstOfEachSortedByNameCompleteLast) {
  pack("uno/b.skarnpack", "t/b", "1", "Bosque");
  pack("uno/a.skarnpack", "t/todo", "1", "Amplio", true);
  pack("uno/c.skarnpack", "t/c", "1", "Costa");
  pack("uno/d.skarnpack", "t/d", "1", "Bosque");
  put("uno/roto.skarnpack", "no es un tar");
  put("uno/otro.tar", "");
  pack("uno/sub/e.skarnpack", "t/e", "1", "Abajo");
  pack("dos/b.skarnpack", "t/b", "1", "Bosque otra vez");
  pack("dos/f.skarnpack", "t/f", "2.0.0", "Árido");
  // The empty path and the folder that does not exist add nothing and do not stop the search.
  const std::vector<Info> found = Find({root() / "uno", "", root() / "nada", root() / "dos"});
  std::vector<std::string> refs;
  for (const Info& i : found) {
    refs.push_back(i.Ref());
    EXPECT_TRUE(i.SHA256.empty());
    EXPECT_EQ(i.Size, static_cast<int64_t>(std::filesystem::file_size(files::FromUtf8(i.Path))));
  }
  // t/b comes from uno, as dos is listed later, and the two packs named Bosque keep their path
  // order. Árido follows Costa because its first byte in UTF-8 is above the ASCII letters, and
  // Amplio goes last as a complete pack. The nested t/e is not found, as subfolders are not
  // entered.
  EXPECT_EQ(refs, (std::vector<std::string>{"t/b@1", "t/d@1", "t/c@1", "t/f@2.0.0", "t/todo@1"}));
  EXPECT_TRUE(found[0].Path.ends_with("uno/b.skarnpack"));

  // The cache folder depends on the machine, so only the first entry is fixed.
  const std::vector<files::Path> dirs = DefaultDirs();
  ASSERT_FALSE(dirs.empty());
  EXPECT_EQ(files::SlashText(dirs[0]), "build/packs");
}

// A found pack travels as one object: the manifest's keys, then the archive's place and size.
TEST(Refs, InfoIsTheManifestWithItsArchiveInOneObject) {
  Info found = info("t/b", "1.0.0", {"t/a@1"}, "build/packs/b.skarnpack");
  found.Manifest.Format = 1;
  found.Manifest.Hojas = 2;
  found.Size = 4096;
  const std::string text = json::Encode(found, json::kCanonical).value();
  EXPECT_TRUE(text.starts_with(R"({"formato":1,"id":"t/b","version":"1.0.0",)")) << text;
  // An empty sha256 is omitted, so bytes follows archivo directly.
  EXPECT_TRUE(text.ends_with(R"("biblioteca":0,"archivo":"build/packs/b.skarnpack","bytes":4096})")) << text;

  // Strict, so a key handed to the wrong half would fail the read.
  const Info back = json::Decode<Info>(text, {.Strict = true}).value();
  EXPECT_EQ(back.Manifest, found.Manifest);
  EXPECT_EQ(back.Path, found.Path);
  EXPECT_EQ(back.Size, 4096);
  EXPECT_EQ(json::Encode(back, json::kCanonical).value(), text);

  found.SHA256 = std::string(64, 'a');
  const std::string summed = json::Encode(found, json::kCanonical).value();
  EXPECT_NE(summed.find(R"("sha256":")" + found.SHA256 + "\""), std::string::npos) << summed;
  EXPECT_EQ(json::Decode<Info>(summed).value().SHA256, found.SHA256);

  const Result<Info> odd = json::Decode<Info>(R"({"id":"t/b","otro":1})", {.Strict = true});
  ASSERT_FALSE(odd.has_value());
  EXPECT_NE(odd.error().Text().find("otro"), std::string::npos) << odd.error().Text();
}

}  // namespace
}  // namespace tarvik::packs
