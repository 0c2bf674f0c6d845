/*
 * Tests the skill writer on a temporary folder, and the embedded guides and generated references
 * as text. The writer tests run WriteSkills on prepared trees and compare what is left on disk,
 * including user folders and links that must survive. The reference tests look up every script API
 * row and built-in class in the generated files. The guide tests scan the Spanish text for tool
 * names and page pointers, so a guide that names something absent fails here.
 */
#include "creator/sdk/sdk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "scripting/clientscript/reference.h"
#include "scripting/dm/class.h"

namespace tarvik::sdk {
namespace {

namespace fs = std::filesystem;

// Listed in byte order, because it is compared directly with what SkillNames returns. Adding or
// removing an embedded skill means changing this list and the count of 11 expected from
// WriteSkills below.
const std::vector<std::string> kNames = {
    "anatomia-de-una-base", "api-cliente",          "api-servidor",       "como-funciona",
    "crear-mapas",          "crear-un-juego-nuevo", "datos-del-mundo",    "interfaz-y-scripts-del-cliente",
    "probar-una-base",      "publicar-una-base",    "reglas-del-servidor"};

// Every file under a folder by its "/" path, with its bytes.
std::map<std::string, std::string> tree(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    // The generic form uses "/" on every platform, so these keys can be compared with the paths
    // that Skills() gives.
    out[fs::relative(entry.path(), root).generic_string()] = files::Read(entry.path()).value();
  }
  return out;
}

class WriteSkillsTest : public files::TestFolder {
 protected:
  fs::path skills() const { return root() / ".claude" / "skills"; }
};

TEST(Skills, NamesAndFrontMatter) {
  EXPECT_EQ(SkillNames(), kNames);
  const auto all = Skills();
  for (const std::string& name : kNames) {
    const auto found = all.find(name + "/SKILL.md");
    ASSERT_NE(found, all.end()) << name;
    const std::string& text = found->second;
    EXPECT_TRUE(text.starts_with("---\nname: " + name + "\ndescription: ")) << name;
    // The search starts at 4, just past the opening "---" and its line feed, so only the closing
    // fence can match.
    const size_t close = text.find("\n---\n", 4);
    ASSERT_NE(close, std::string::npos) << name;
    // The front matter is read as YAML: the description is one plain line, where ": " would start
    // a mapping and " #" a comment.
    const size_t start = text.find("\ndescription: ") + 14;
    // The 14 added above is the length of "\ndescription: ": one line feed, eleven letters, a
    // colon and a space.
    const std::string description = text.substr(start, close - start);
    EXPECT_EQ(description.find('\n'), std::string::npos) << name;
    EXPECT_EQ(description.find(": "), std::string::npos) << name;
    EXPECT_EQ(description.find(" #"), std::string::npos) << name;
    // Measured from the closing fence, so a long description can't make up for a short guide.
    EXPECT_GT(text.size() - close, 2000u) << name << ": a guide, not a stub";
  }
  EXPECT_EQ(Manifest("dev").substr(0, Manifest("dev").find('\n') + 1),
            "# The skills of Tarvik Engine dev: vexal skills writes them, and replaces them all.\n");
}

// Which names an old manifest may make the writer delete, beside the user's own folder "mia".
TEST_F(WriteSkillsTest, OldManifestRemovesOnlyPlainNames) {
  // One old manifest and the user folders it may remove. The manifest is a view so that a row can
  // hold a NUL byte.
  struct Case {
    std::string_view manifest;
    std::vector<std::string_view> gone;  // user folders removed
  };
  // "a/b" is nested so that a manifest name holding a slash would have a real folder to hit.
  const std::vector<std::string_view> folders = {"vieja", "a/b", "mia"};
  // The NUL row gives its length, 12, because the literal would otherwise end after "skill mia"
  // and name a real folder. In the last row only the final line removes "vieja": "skil" is not the
  // prefix, and the line before it starts with a space. "crear-mapas" there is also an embedded
  // skill, so it is removed and written back.
  const Case cases[] = {
      {"", {}},
      {"skill vieja\n", {"vieja"}},
      {"skill vieja", {"vieja"}},  // no line feed at the end
      {"skill \n", {}},            // no name: must not remove the skills folder itself
      {"skill ", {}},
      {"skill .\nskill ..\n", {}},
      {"skill ../x\nskill a/b\nskill a\\b\nskill c:d\n", {}},
      {std::string_view("skill mia\0x\n", 12), {}},
      {"# old\nskill crear-mapas\nskil vieja\n skill vieja\nskill vieja\n", {"vieja"}},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty ".claude", since the previous run left its skills and
    // manifest behind.
    fs::remove_all(root() / ".claude");
    for (std::string_view folder : folders) put(fmt::format(".claude/skills/{}/f.md", folder), "mine");
    // This is where "skill ../x" would lead from the skills folder.
    put(".claude/x/f.md", "outside");
    put(".claude/skills/.engine", c.manifest);

    const auto written = WriteSkills(root(), {}, "dev");
    ASSERT_TRUE(written.has_value()) << c.manifest << ": " << written.error().Text();
    // The result counts the embedded skills, whatever the old manifest listed.
    EXPECT_EQ(*written, 11);
    for (std::string_view folder : folders) {
      const bool gone = std::ranges::find(c.gone, folder) != c.gone.end();
      EXPECT_EQ(fs::exists(skills() / folder / "f.md"), !gone) << c.manifest << " " << folder;
    }
    EXPECT_TRUE(fs::exists(root() / ".claude/x/f.md")) << c.manifest;
    EXPECT_EQ(files::Read(skills() / ".engine").value(), Manifest("dev")) << c.manifest;
    EXPECT_TRUE(fs::exists(skills() / "crear-mapas/SKILL.md")) << c.manifest;
  }
}

TEST_F(WriteSkillsTest, TwiceGivesTheSameTreeAndReplacesStaleFiles) {
  // One client and one server reference are given; the other two are left out to show that they
  // come out as empty files.
  const std::map<std::string, std::string> refs = {{"client-api.md", "# cliente\n"},
                                                   {"server-api.d.luau", "declare x: number\n"}};
  ASSERT_TRUE(WriteSkills(root(), refs, "1.2.3").has_value());
  const auto first = tree(skills());
  // A stray file inside an embedded skill's folder goes away because the whole folder is removed
  // first; overwriting the known files would leave it there.
  put(".claude/skills/crear-mapas/vieja.md", "stale");
  put(".claude/skills/crear-mapas/SKILL.md", "edited");
  ASSERT_TRUE(WriteSkills(root(), refs, "1.2.3").has_value());
  EXPECT_EQ(tree(skills()), first);

  // The expected tree is complete, so the comparison also fails on a file that should not have
  // been written.
  std::map<std::string, std::string> want;
  for (const auto& [path, bytes] : Skills()) want[path] = bytes;
  want["api-cliente/references/client-api.md"] = "# cliente\n";
  want["api-cliente/references/client-api.d.luau"] = "";
  want["api-servidor/references/server-api.md"] = "";
  want["api-servidor/references/server-api.d.luau"] = "declare x: number\n";
  // Spelled out by hand rather than taken from Manifest(), so a change of its format shows up
  // here.
  std::string manifest =
      "# The skills of Tarvik Engine 1.2.3: vexal skills writes them, and replaces them all.\n";
  for (const std::string& name : kNames) manifest += "skill " + name + "\n";
  want[".engine"] = manifest;
  EXPECT_EQ(first, want);
}

TEST_F(WriteSkillsTest, RefusesALinkedSkillsFolder) {
  if (const auto& refused = LinksRefused()) GTEST_SKIP() << *refused;
  // The folder has an embedded skill's name, so a removal that followed the link would delete this
  // file.
  put("elsewhere/crear-mapas/f.md", "not ours");
  // ".claude" itself is a real folder here, which leaves the link at "skills" as the reason for
  // the refusal.
  fs::create_directories(root() / ".claude");
  fs::create_directory_symlink(root() / "elsewhere", skills());
  EXPECT_FALSE(WriteSkills(root(), {}, "dev").has_value());
  EXPECT_TRUE(fs::exists(root() / "elsewhere/crear-mapas/f.md"));
}

TEST(References, ClientOnesHoldEveryRowAndClass) {
  const auto refs = References();
  ASSERT_EQ(refs.size(), 4u);
  const std::string& doc = refs.at("client-api.md");
  const std::string& types = refs.at("client-api.d.luau");
  for (const clientscript::Member& m : clientscript::Reference()) {
    std::string head;
    if (m.Kind == "property") head = fmt::format("`.{}: {}`", m.Name, m.Returns);
    if (m.Kind == "event") head = fmt::format("`.{}(", m.Name);
    if (m.Kind == "method") head = fmt::format("`:{}(", m.Name);
    if (m.Kind == "attribute") head = fmt::format("`:GetAttribute(\"{}\"): {}`", m.Name, m.Returns);
    // The row's heading as the document prints it; the searches below start from its place, so the
    // same words earlier in the document don't count.
    const size_t at = doc.find(head);
    ASSERT_NE(at, std::string::npos) << head;
    EXPECT_NE(doc.find(m.Doc, at), std::string::npos) << m.Name;
    if (!m.Permission.empty() && m.Kind == "method") {
      EXPECT_NE(doc.find(fmt::format("Permission `{}`", m.Permission), at), std::string::npos) << m.Name;
    }
    if (m.Kind == "method") {
      EXPECT_NE(types.find(fmt::format("function {}(self", m.Name)), std::string::npos) << m.Name;
    }
  }
  std::unordered_map<std::string, dm::ClassRef> classes;
  dm::DefineBuiltinClasses(classes);
  for (const auto& [name, c] : classes) {
    // The line feeds on both sides make the heading match whole, so a class can't pass on the
    // strength of a longer name that begins with its own.
    EXPECT_NE(doc.find(fmt::format("\n### {}\n", name)), std::string::npos) << name;
    // No line feed follows the name here, as a Luau class declaration may go on with "extends".
    EXPECT_NE(types.find(fmt::format("\ndeclare class {}", name)), std::string::npos) << name;
    // Only the class's own properties are looked up, and anywhere in the document, not just under
    // its heading.
    for (const dm::Prop& p : c->OwnProps()) {
      EXPECT_NE(doc.find(fmt::format("- `.{}: ", p.Name)), std::string::npos) << name << "." << p.Name;
    }
  }
  for (const std::string_view p : {"ui", "scene", "keys", "channel", "actions", "storage", "sound"}) {
    // The bars and backquotes ask for a table cell, so a plain mention of the word in the text is
    // not enough.
    EXPECT_NE(doc.find(fmt::format("| `{}` |", p)), std::string::npos) << p;
  }
}

// The assistant's tools, as the studio offers them.
const std::set<std::string, std::less<>> kTools = {
    "mapa_leer",         "mapa_pintar",     "mapa_bloquear",     "mapa_poner_criatura",
    "mapa_poner_objeto", "mapa_salida",     "mapa_info",         "mapa_terreno",
    "mapa_restaurar",    "prefab_buscar",   "mapa_prefab",       "mapa_trazo",
    "mapa_relleno",      "graficos_buscar", "biblioteca_buscar", "mapa_ver"};

// A word that looks like a tool's name: one of the tool prefixes, "_" and lower-case letters.
std::vector<std::string> toolLikeWords(std::string_view text) {
  std::vector<std::string> out;
  size_t i = 0;
  const auto word = [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; };
  while (i < text.size()) {
    if (!word(text[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && word(text[end])) ++end;
    const std::string_view w = text.substr(i, end - i);
    // "pedir_" and "editor_" begin no name in kTools, so a guide holding such a word fails the
    // test below.
    for (std::string_view prefix : {"mapa_", "prefab_", "graficos_", "biblioteca_", "pedir_", "editor_"}) {
      if (w.starts_with(prefix)) out.emplace_back(w);
    }
    // The word at i has at least one letter, so this always moves forward.
    i = end;
  }
  return out;
}

TEST(Skills, GuidesNameOnlyToolsThatExist) {
  std::set<std::string, std::less<>> named;
  for (const auto& [path, text] : Skills()) {
    for (const std::string& w : toolLikeWords(text)) {
      EXPECT_TRUE(kTools.contains(w)) << path << " names " << w;
      named.insert(w);
    }
  }
  // The map guide teaches every one of them.
  const std::string maps = Skills().at("crear-mapas/SKILL.md");
  // The other direction: a tool added to kTools must also be taught in the map guide.
  for (const std::string& tool : kTools) {
    EXPECT_NE(maps.find(tool), std::string::npos) << tool;
  }
}

// Every page a guide sends the reader to is there: "references/NAME" of the same skill (or of the
// skill written before it), and "guía NAME" of another skill.
TEST(Skills, PointersLeadToPagesThatExist) {
  const auto all = Skills();
  std::set<std::string> written;
  for (const auto& [path, bytes] : all) written.insert(path);
  // The references don't come from the embedded tree, so their paths are added by hand.
  for (const auto& path :
       {"api-cliente/references/client-api.md", "api-cliente/references/client-api.d.luau",
        "api-servidor/references/server-api.md", "api-servidor/references/server-api.d.luau"})
    written.insert(path);
  const std::vector<std::string> names = SkillNames();
  const auto word = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
  };
  for (const auto& [path, text] : all) {
    const std::string skill = path.substr(0, path.find('/'));
    for (size_t at = text.find("references/"); at != std::string::npos;
         at = text.find("references/", at + 1)) {
      size_t begin = at;
      while (begin > 0 && word(text[begin - 1])) --begin;
      // A "/" before the match means that the skill is written out. In
      // "api-cliente/references/client-api.md" the match is at 12, the walk back reaches 0 and the
      // target is the whole path, ending at 36.
      if (begin > 0 && text[begin - 1] == '/') {
        size_t owner = begin - 1;
        while (owner > 0 && word(text[owner - 1])) --owner;
        begin = owner;
      }
      // 11 is the length of "references/".
      size_t end = at + 11;
      while (end < text.size() && word(text[end])) ++end;
      while (end > at && text[end - 1] == '.') --end;  // a full stop after the name
      if (end == at + 11) continue;                    // the folder itself
      std::string target(text.substr(begin, end - begin));
      // A pointer without a skill in front belongs to the skill whose page is being read.
      if (target.starts_with("references/")) target = fmt::format("{}/{}", skill, target);
      EXPECT_TRUE(written.contains(target)) << path << " points at " << target;
    }
    const std::string guide = "guía ";
    for (size_t at = text.find(guide); at != std::string::npos; at = text.find(guide, at + 1)) {
      size_t end = at + guide.size();
      while (end < text.size() && word(text[end]) && text[end] != '.') ++end;
      // Dots are left out of the name, so "guía crear-mapas." gives "crear-mapas". Any other word
      // after "guía " is taken for a skill too, so a phrase such as "guía de" in a guide fails
      // here.
      const std::string name = text.substr(at + guide.size(), end - at - guide.size());
      EXPECT_NE(std::ranges::find(names, name), names.end()) << path << " points at the guide " << name;
    }
  }
}

}  // namespace
}  // namespace tarvik::sdk
