/*
 * Replaces files of a working library with pipes, links that lead out of it or huge sparse files,
 * and checks which error comes back and how soon. The fixture writes the library under lib and
 * well-formed files under elsewhere for the links to reach. The first test runs a table of cases,
 * restoring lib after each one; the second checks that a bad mod index gives no answer from the
 * Resolver instead of an error.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "foundation/files/confined.h"
#include "foundation/files/posix/odd_files.h"
#include "foundation/files/test_folder.h"
#include "foundation/json/json.h"
#include "model/biblioteca/library.h"
#include "platform/image/codec.h"

namespace tarvik::biblioteca {
namespace {

using files::testing::MakePipe;
using files::testing::MakeSparse;

constexpr std::string_view kId = "a-000000000001";

// A library of one folder, one record and one sheet, each of whose files is then spoilt in turn:
// every read ends at once in an error that names the file, and nothing outside the library, or
// without end, is read.
class LibraryOddFiles : public files::TestFolder {
 public:
  files::Path lib() const { return root() / "lib"; }
  files::Path elsewhere() const { return root() / "elsewhere"; }
  LibraryOddFiles() {
    const Root top{.Version = 1, .Carpetas = {{.Ruta = "terreno/pasto", .Fichas = 1}}};
    put("lib/biblioteca.json", json::Encode(top).value());
    Index index{.Carpeta = "terreno/pasto"};
    index.Fichas.push_back({.Id = ID(kId), .Nombre = "pasto"});
    index.Fichas.back().Cuadros = {ID(kId)};
    index.Cuadros[ID(kId)] = {7, 0, 0, 4, 4};
    put("lib/terreno/pasto/indice.json", json::Encode(index).value());
    put("lib/buscar.json", "[]");
    std::string ids = "BIBIDS1\n";
    // The length is given because the literal holds zero bytes: without it the string would end
    // after the first byte and the count of one row would be three bytes short.
    ids += std::string("\x01\x00\x00\x00", 4);
    ids.append(reinterpret_cast<const char*>(KeyOf(kId)->data()), 7);
    ids += '\0';
    put("lib/ids.bin", ids);
    // Kept in a member because one case below writes these bytes again as the start of an
    // oversized sheet.
    png = image::EncodePng(image::Picture(4, 4)).value();
    put("lib/terreno/pasto/hojas/0007.png", {reinterpret_cast<const char*>(png.data()), png.size()});
    // The same valid picture as the sheet inside the library, so a link that was followed would
    // draw without error. A failure is then due to where the link leads, not to what it holds.
    put("elsewhere/0007.png", {reinterpret_cast<const char*>(png.data()), png.size()});
    put("elsewhere/any.json", "{}");
  }
  std::vector<std::byte> png;
};

// What one use of a fresh library gives: the error, or none.
using Use = std::function<std::optional<Error>(Library&)>;

// Draw goes through the id table, the folder's index and the sheet, so this one use serves the
// cases that spoil the table and those that spoil the sheet.
std::optional<Error> draw(Library& library) {
  auto drawn = library.Draw(kId);
  return drawn ? std::nullopt : std::optional(drawn.error());
}
std::optional<Error> folder(Library& library) {
  auto index = library.Folder("terreno/pasto");
  return index ? std::nullopt : std::optional(index.error());
}
std::optional<Error> find(Library& library) { return library.Find({}).Err; }

// One way to spoil the library and the error due for it. The kind must match, while text need only
// occur somewhere in the message, so a case may give just the part that matters.
struct Row {
  const char* name;
  std::function<void(const LibraryOddFiles&)> make;
  Use use;  // null: the library does not open
  const ErrorKind* kind;
  const char* text;
};

TEST_F(LibraryOddFiles, EachReadEndsAtOnceInAnErrorNamingTheFile) {
  // A target that starts with a slash is taken as it is, others lie under elsewhere. The old file
  // is removed first, since a link cannot be made over an existing name.
  const auto link = [](const std::string& target, const std::string& name) {
    return [=](const LibraryOddFiles& t) {
      const files::Path at = t.lib() / name;
      std::filesystem::remove(at);
      std::filesystem::create_symlink(target.starts_with("/") ? files::Path(target) : t.elsewhere() / target,
                                      at);
    };
  };
  const auto pipe = [](const std::string& name) {
    return [=](const LibraryOddFiles& t) { MakePipe(t.lib() / name); };
  };
  const Row rows[] = {
      {"pipe in place of the top file", pipe("biblioteca.json"), nullptr, &files::kNotRegular,
       "a named pipe, not a regular file"},
      {"top file linked outside", link("any.json", "biblioteca.json"), nullptr, &files::kOutside,
       "leads outside its folder"},
      {"id table linked to an endless device", link("/dev/zero", "ids.bin"), draw, &files::kOutside,
       "open ids.bin: leads outside its folder"},
      {"pipe in place of the id table", pipe("ids.bin"), draw, &files::kNotRegular,
       "open ids.bin: a named pipe, not a regular file"},
      {"id table of 4 GiB", [](auto& t) { MakeSparse(t.lib() / "ids.bin", int64_t{4} << 30, "BIBIDS1\n"); },
       draw, &files::kTooLarge, "read ids.bin: more than 268435456 bytes"},
      {"pipe in place of a folder's index", pipe("terreno/pasto/indice.json"), folder, &files::kNotRegular,
       "open terreno/pasto/indice.json: a named pipe, not a regular file"},
      {"folder linked outside",
       [](auto& t) {
         // The folder is not empty, so it takes remove_all to make room for the link.
         std::filesystem::remove_all(t.lib() / "terreno/pasto");
         std::filesystem::create_symlink(t.elsewhere(), t.lib() / "terreno/pasto");
       },
       folder, &files::kOutside, "open terreno/pasto/indice.json: leads outside its folder"},
      {"search list linked outside", link("any.json", "buscar.json"), find, &files::kOutside,
       "open buscar.json: leads outside its folder"},
      {"pipe in place of a sheet", pipe("terreno/pasto/hojas/0007.png"), draw, &files::kNotRegular,
       "open terreno/pasto/hojas/0007.png: a named pipe, not a regular file"},
      {"sheet linked outside", link("0007.png", "terreno/pasto/hojas/0007.png"), draw, &files::kOutside,
       "open terreno/pasto/hojas/0007.png: leads outside its folder"},
      {"sheet of 4 GiB that holds nothing",
       [](auto& t) { MakeSparse(t.lib() / "terreno/pasto/hojas/0007.png", int64_t{4} << 30); }, draw,
       &image::kUnknownFormat, "terreno/pasto/hojas/0007.png: "},
      {"sheet of 4 GiB behind a small picture's header",
       [](auto& t) {
         // With a real PNG header in front the sheet fails for its size, while the one of zeros in
         // the case before fails for its format.
         const std::string head(reinterpret_cast<const char*>(t.png.data()), t.png.size());
         MakeSparse(t.lib() / "terreno/pasto/hojas/0007.png", int64_t{4} << 30, head);
       },
       draw, &files::kTooLarge, "read terreno/pasto/hojas/0007.png: more than "},
  };
  {
    // First the three uses must work on the untouched library, or the failures below would prove
    // nothing. The block closes this library before any file is changed.
    auto library = Library::Open(lib());
    ASSERT_TRUE(library) << library.error().Text();
    for (const Use& use : {Use(draw), Use(folder), Use(find)}) {
      const auto failed = use(**library);
      EXPECT_FALSE(failed) << "the library works before it is spoilt: " << failed->Text();
    }
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const files::Path kept = root() / "kept";
    // The copy is taken before the case spoils anything, and at the end of the round it takes the
    // place of lib.
    std::filesystem::copy(lib(), kept, std::filesystem::copy_options::recursive);
    row.make(*this);
    // The clock covers the opening as well as the use, since some cases already fail on opening.
    const auto start = std::chrono::steady_clock::now();
    auto library = Library::Open(lib());
    std::optional<Error> failed;
    if (row.use == nullptr) {
      ASSERT_FALSE(library);
      failed = library.error();
    } else {
      // Cases with a use must still open: the id table, the folder indexes, the search list and
      // the sheets are reported when they are needed, not by Open.
      ASSERT_TRUE(library) << library.error().Text();
      failed = row.use(**library);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->Is(*row.kind)) << failed->Text();
    EXPECT_NE(failed->Text().find(row.text), std::string::npos) << failed->Text();
    // Removing the tree deletes the links themselves and not what they point to, so elsewhere
    // stays whole for the cases that follow.
    std::filesystem::remove_all(lib());
    std::filesystem::rename(kept, lib());
  }
}

TEST_F(LibraryOddFiles, AModIndexThatIsNoFileOrLeadsOutIsAbsent) {
  const json::Value graphics = json::Parse(R"({"base":"ferrow","graphics":{"3":"a-000000000001"}})").value();
  put("elsewhere/ferrow.json", json::Write(graphics).value());
  // This file goes in first, as the links and the pipe below need the mods folder to exist. It is
  // also the one index that must be found.
  put("lib/mods/mirrak.json", json::Write(graphics).value());
  std::filesystem::create_symlink(elsewhere() / "ferrow.json", lib() / "mods/ferrow.json");
  MakePipe(lib() / "mods/pipe.json");
  std::filesystem::create_symlink("/dev/zero", lib() / "mods/zero.json");
  auto library = Library::Open(lib()).value();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(library->Resolver().IDOf("mirrak", 3), "a-000000000001");
  // The file behind the ferrow link is a valid index that does hold number 3, so the missing
  // answer comes from the link and not from the content.
  for (const char* mod : {"ferrow", "pipe", "zero", "../elsewhere/ferrow"})
    EXPECT_EQ(library->Resolver().IDOf(mod, 3), std::nullopt) << mod;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

}  // namespace
}  // namespace tarvik::biblioteca
