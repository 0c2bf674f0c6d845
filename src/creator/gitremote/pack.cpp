#include "creator/gitremote/pack.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "foundation/archive/deflate.h"
#include "foundation/crypto/random.h"
#include "foundation/files/file.h"
#include "foundation/text/encoding.h"
#include "foundation/text/words.h"

namespace tarvik::gitremote {
namespace {

// Objects are compressed fast: they arrive faster than a slow level would keep up with, and
// git repacks them its own way when it tidies the repository.
constexpr int kLevel = 1;  // zlib's fastest
constexpr size_t kChunk = size_t{64} * 1024;

const char* typeName(ObjectType type) {
  switch (type) {
    case ObjectType::kCommit:
      return "commit";
    case ObjectType::kTree:
      return "tree";
    case ObjectType::kBlob:
      return "blob";
  }
  return "blob";
}

std::string objectHeader(ObjectType type, int64_t size) {
  return fmt::format("{} {}", typeName(type), size) + '\0';
}

void bigEndian(std::string& out, uint64_t value, int bytes) {
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out += char((value >> shift) & 0xff);
}

std::string_view bytesOf(const crypto::Sha1Digest& digest) {
  return {reinterpret_cast<const char*>(digest.data()), digest.size()};
}

}  // namespace

bool PackWriter::known(const std::string& id) const {
  auto digest = text::ParseHex(id);
  if (!digest || digest->size() != crypto::Sha1Digest{}.size()) return false;
  crypto::Sha1Digest raw;
  std::ranges::copy(*digest, raw.begin());
  return ids_.contains(raw);
}

std::string ObjectID(ObjectType type, std::string_view content) {
  crypto::Sha1 hasher;
  hasher.Update(objectHeader(type, int64_t(content.size())));
  hasher.Update(content);
  return text::Hex(hasher.Finish());
}

Result<Repository> AskRepository(const Plumbing& git) {
  // Both answers from one git: the object format (git 2.28 and later) and the object folder,
  // which for a worktree lies in the repository it belongs to.
  TRY(std::string said, git.Run({"rev-parse", "--show-object-format", "--git-path", "objects"}));
  // A git older than the first option says it back, and then git's own commands write objects.
  const size_t end = said.find('\n');
  const std::string_view format = std::string_view(said).substr(0, end);
  const std::string_view objects =
      text::TrimSpace(std::string_view(said).substr(end == std::string::npos ? said.size() : end + 1));
  if (objects.empty() || objects.find('\n') != std::string_view::npos) return Repository{};
  if (format.starts_with("-")) return Repository{};
  return Repository{
      .Format = std::string(format), .Sha1 = format == "sha1", .Objects = files::FromUtf8(objects)};
}

// One deflate stream per object, written through the pack's own counting `put`.
struct PackWriter::Compressing {
  struct Sink final : files::Writer {
    PackWriter& pack;
    explicit Sink(PackWriter& pack) : pack(pack) {}
    Result<void> Write(std::span<const std::byte> bytes) override { return pack.put(files::AsText(bytes)); }
  };
  Sink sink;
  archive::DeflateWriter writer{sink, archive::Wrapping::kZlib, kLevel};
  explicit Compressing(PackWriter& pack) : sink(pack) {}
};

Result<std::unique_ptr<PackWriter>> PackWriter::Open(const files::Path& objects) {
  std::unique_ptr<PackWriter> writer(new PackWriter());
  writer->folder_ = objects / "pack";
  TRY_VOID(files::MakeFolders(writer->folder_));
  TRY(std::vector<std::byte> random, crypto::RandomBytes(8));
  // The name git's own tidying takes for a pack left half written.
  writer->temp_ = writer->folder_ / ("tmp_pack_tarvik_" + text::Hex(random));
  writer->file_ = std::fopen(files::ToUtf8(writer->temp_).c_str(), "w+b");
  if (writer->file_ == nullptr) return Fail("no se pudo escribir {}", files::ToUtf8(writer->temp_));
  writer->deflate_ = std::make_unique<Compressing>(*writer);
  std::string header = "PACK";
  bigEndian(header, 2, 4);
  bigEndian(header, 0, 4);  // the count, written at the end
  TRY_VOID(writer->put(header));
  return writer;
}

PackWriter::~PackWriter() { (void)drop(); }

Result<void> PackWriter::drop() {
  if (file_ == nullptr) return {};
  std::fclose(file_);
  file_ = nullptr;
  return files::Remove(temp_);
}

Result<void> PackWriter::put(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    return Fail("no se pudo escribir {}", files::ToUtf8(temp_));
  }
  current_.Crc = archive::Crc32(files::AsBytes(bytes), current_.Crc);
  offset_ += bytes.size();
  return {};
}

Result<void> PackWriter::Begin(ObjectType type, int64_t size) {
  if (open_ || size < 0) return Fail("pack: an object begun inside another");
  current_ = Entry{.Offset = offset_};
  // The entry's header: the type and the size, seven bits a byte after the first four.
  std::string header;
  uint64_t rest = uint64_t(size);
  uint8_t byte = uint8_t((uint8_t(type) << 4) | (rest & 15));
  rest >>= 4;
  while (rest != 0) {
    header += char(byte | 0x80);
    byte = uint8_t(rest & 0x7f);
    rest >>= 7;
  }
  header += char(byte);
  TRY_VOID(put(header));
  id_.Update(objectHeader(type, size));
  left_ = size;
  open_ = true;
  ended_ = false;
  return deflate_->writer.Reset();
}

Result<void> PackWriter::Write(std::string_view bytes) {
  if (!open_) return Fail("pack: bytes outside an object");
  if (int64_t(bytes.size()) > left_) return Fail("pack: more bytes than the object's size");
  left_ -= int64_t(bytes.size());
  id_.Update(bytes);
  TRY_VOID(deflate_->writer.Write(files::AsBytes(bytes)));
  if (left_ == 0) {
    TRY_VOID(deflate_->writer.Finish());
    ended_ = true;
  }
  return {};
}

Result<std::string> PackWriter::End() {
  if (!open_) return Fail("pack: no object begun");
  if (left_ != 0) return Fail("pack: {} bytes of the object were never written", left_);
  if (!ended_) TRY_VOID(Write({}));  // an empty object still ends its stream
  open_ = false;
  current_.ID = id_.Finish();
  // Git refuses a pack whose index counts fewer objects than it holds.
  if (!ids_.insert(current_.ID).second)
    return Fail("pack: the object {} was given twice", text::Hex(current_.ID));
  entries_.push_back(current_);
  return text::Hex(current_.ID);
}

Result<std::string> PackWriter::Add(ObjectType type, std::string_view content) {
  if (std::string id = ObjectID(type, content); known(id)) return id;
  TRY_VOID(Begin(type, int64_t(content.size())));
  TRY_VOID(Write(content));
  return End();
}

Result<void> PackWriter::Finish() {
  if (open_) return Fail("pack: an object was never ended");
  if (entries_.empty()) return drop();
  std::ranges::sort(entries_, [](const Entry& a, const Entry& b) { return a.ID < b.ID; });
  const std::string where = files::ToUtf8(temp_);

  // The count goes in the header, and then the pack is read again for its checksum.
  std::string count;
  bigEndian(count, entries_.size(), 4);
  if (std::fflush(file_) != 0 || std::fseek(file_, 8, SEEK_SET) != 0 ||
      std::fwrite(count.data(), 1, 4, file_) != 4 || std::fflush(file_) != 0 ||
      std::fseek(file_, 0, SEEK_SET) != 0) {
    return Fail("no se pudo escribir {}", where);
  }
  crypto::Sha1 whole;
  std::vector<char> buffer(kChunk * 4);
  for (uint64_t left = offset_; left > 0;) {
    const size_t got = std::fread(buffer.data(), 1, size_t(std::min<uint64_t>(left, buffer.size())), file_);
    if (got == 0) return Fail("no se pudo leer {}", where);
    whole.Update(std::string_view(buffer.data(), got));
    left -= got;
  }
  const crypto::Sha1Digest checksum = whole.Finish();
  // Read to its end, the file takes the checksum after a seek that changes nothing.
  const bool written = std::fseek(file_, 0, SEEK_CUR) == 0 &&
                       std::fwrite(checksum.data(), 1, checksum.size(), file_) == checksum.size();
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!written || !closed) {
    (void)files::Remove(temp_);
    return Fail("no se pudo escribir {}", where);
  }

  // The index (version 2): a count of ids by first byte, the sorted ids, each entry's CRC, its
  // offset (past 2 GiB in a table of eight-byte offsets), the pack's checksum, its own.
  std::string index = "\377tOc";
  bigEndian(index, 2, 4);
  size_t below = 0;
  for (int first = 0; first < 256; ++first) {
    while (below < entries_.size() && uint8_t(entries_[below].ID[0]) <= first) ++below;
    bigEndian(index, below, 4);
  }
  for (const Entry& entry : entries_) index += bytesOf(entry.ID);
  for (const Entry& entry : entries_) bigEndian(index, entry.Crc, 4);
  std::string large;
  for (const Entry& entry : entries_) {
    if (entry.Offset < 0x80000000u) {
      bigEndian(index, entry.Offset, 4);
    } else {
      bigEndian(index, 0x80000000u | (large.size() / 8), 4);
      bigEndian(large, entry.Offset, 8);
    }
  }
  index += large;
  index += bytesOf(checksum);
  crypto::Sha1 own;
  own.Update(index);
  index += bytesOf(own.Finish());

  // Git takes a pack once its index is there: the pack is renamed first.
  const std::string name = "pack-" + text::Hex(checksum);
  const files::Path indexTemp = files::Path(files::ToUtf8(temp_) + ".idx");
  if (auto written = files::WriteInPlace(indexTemp, index); !written) {
    (void)files::Remove(temp_);
    return written;
  }
  if (auto moved = files::Rename(temp_, folder_ / (name + ".pack")); !moved) {
    (void)files::Remove(temp_);
    (void)files::Remove(indexTemp);
    return moved;
  }
  if (auto moved = files::Rename(indexTemp, folder_ / (name + ".idx")); !moved) {
    (void)files::Remove(indexTemp);
    return moved;
  }
  return {};
}

}  // namespace tarvik::gitremote
