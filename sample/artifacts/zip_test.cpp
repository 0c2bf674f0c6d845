/*
 * Checks that archives from MakeZip read back through ArchiveReader with the names, kinds and
 * sizes they were given, and that PutSourceArchive describes exactly the bytes the server then
 * holds. The first test works in memory; the second starts a server of its own.
 */
#include "sample/artifacts/zip.h"

#include <gtest/gtest.h>

#include "foundation/archive/archive.h"
#include "sample/artifacts/store.h"

namespace tarvik::storestandin {
namespace {

TEST(Zip, AnOutsideReaderSeesTheEntriesAsWritten) {
  ZipEntry lying = ZipEntry::File("big.bin", std::string(5000, 'z'));
  // The entry holds 5000 bytes, so the claim checked below can only come from the header.
  lying.DeclaredSize = 100;
  const std::string zip = MakeZip({ZipEntry::Folder("Graficos/"), ZipEntry::File("Graficos/1.bmp", "BMbytes"),
                                   ZipEntry::File("../escape", "x"), ZipEntry::Link("link", "/etc/passwd"),
                                   ZipEntry{.Name = "dev", .What = ZipEntry::Kind::kDevice}, lying,
                                   ZipEntry{.Name = "a\\..\\..\\x", .Bytes = "stored", .Deflate = false}});
  auto reader = archive::ArchiveReader::OpenMemory(std::as_bytes(std::span(zip)), archive::Format::kZip, {});
  ASSERT_TRUE(reader) << reader.error().Text();
  struct Seen {
    std::string name;
    archive::EntryType type;
    int64_t claimed;
  };
  // Filled in archive order, so an index below is the entry's position in the MakeZip list.
  std::vector<Seen> seen;
  std::string picture;
  for (;;) {
    auto entry = reader->Next();
    ASSERT_TRUE(entry) << entry.error().Text();
    if (!*entry) break;
    seen.push_back({(*entry)->Name, (*entry)->Type, (*entry)->ClaimedSize});
    // ReadEntry takes no name: it has to be called while this entry is current, before the next
    // call of Next.
    if ((*entry)->Name == "Graficos/1.bmp") picture = reader->ReadEntry().value();
  }
  ASSERT_EQ(seen.size(), 7u);
  EXPECT_EQ(seen[0].type, archive::EntryType::kFolder);
  EXPECT_EQ(picture, "BMbytes");
  EXPECT_EQ(seen[2].name, "../escape");
  EXPECT_EQ(seen[3].type, archive::EntryType::kLink);
  EXPECT_EQ(seen[4].type, archive::EntryType::kOther);
  EXPECT_EQ(seen[5].claimed, 100);
  EXPECT_EQ(seen[6].name, "a/../../x");  // the reader takes "\\" for "/"
  // Searches the raw archive, where names are not compressed, to show that the backslashes were
  // written as given and changed only in reading.
  EXPECT_NE(zip.find("a\\..\\..\\x"), std::string::npos);
}

TEST(Zip, ASourceArchiveIsServedUnderItsNameWithItsDigest) {
  auto server = FileServer::Start();
  ASSERT_TRUE(server);
  const Archive archive =
      PutSourceArchive(**server, "ferrow-0.99", MakeZip({ZipEntry::File("Init/Obj.dat", "x")}));
  EXPECT_EQ(archive.Path, "originales/ferrow-0.99.zip");
  const auto served = (*server)->Get(archive.Path);
  ASSERT_TRUE(served);
  // Computed anew from the served bytes, so a digest taken from an already moved zip would show up
  // here.
  EXPECT_EQ(Sha256Hex(*served), archive.Sha256);
  EXPECT_EQ(static_cast<int64_t>(served->size()), archive.Size);
}

}  // namespace
}  // namespace tarvik::storestandin
