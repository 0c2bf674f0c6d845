/*
 * Runs whole transfers through TakeFiles against a scripted server and judges them by the requests
 * counted, the files reported and what the cache holds afterwards. ChunkServer answers each
 * request from the contents it was given, found by hash, and its bend hook can spoil a chosen
 * answer on the way out. Answers are numbered from 0 in the order of the requests, so a test that
 * bends one relies on the plan: a first content of 100 bytes takes answer 0, and three chunks
 * after it take answers 1 to 3.
 */
#include "online/resource/chunks.h"

#include <gtest/gtest.h>

#include <map>

#include "foundation/crypto/sha256.h"
#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "online/resource/scripted_conn.h"

namespace tarvik::resource {
namespace {

using protocol::Message;
using protocol::MessageRef;

BaseFile fileOf(std::string path, const std::string& bytes) {
  return {.Path = std::move(path), .Hash = HashOf(bytes), .Size = uint32_t(bytes.size())};
}

// A chunk server over some contents; `bend` may change each answer (by its number) before it goes.
class ChunkServer {
 public:
  explicit ChunkServer(std::vector<std::string> contents) {
    // The key is hashed from intact bytes: std::move only casts, and the assignment that empties
    // the string runs once the key exists.
    for (auto& bytes : contents) byHash_[HashOf(bytes)] = std::move(bytes);
  }
  std::function<void(size_t, Message&)> bend;

  ScriptedConn Conn() {
    // The connection answers through this object, so the server must outlive it. The answer count
    // runs on over all connections made from one server.
    return ScriptedConn([this](const MessageRef& asked, std::vector<Message>& out) {
      const auto& ask = *static_cast<const protocol::GetChunk*>(asked.Record());
      const std::string& bytes = byHash_.at(ask.Hash);
      protocol::Chunk chunk{.Hash = ask.Hash, .Offset = ask.Offset, .Size = uint32_t(bytes.size())};
      // Unsigned, so Offset must not pass the content's size, which the plan keeps to. Of 16385
      // bytes, offset 16384 leaves 1; an empty content at offset 0 gives an answer without data.
      const size_t size = std::min(kChunkBytes, bytes.size() - ask.Offset);
      chunk.Data.assign(bytes.begin() + ask.Offset, bytes.begin() + ptrdiff_t(ask.Offset + size));
      Message message(std::move(chunk));
      if (bend) bend(answers_, message);
      ++answers_;
      out.push_back(std::move(message));
    });
  }

 private:
  std::map<Hash, std::string> byHash_;
  size_t answers_ = 0;
};

class TakeFilesTest : public files::TestFolder {
 protected:
  const Cache cache{root()};
};

TEST_F(TakeFilesTest, AsksInChunksWithinTheWindowAndStoresEachContentOnce) {
  // 16384000 bytes, over the 8 MiB that may wait in the Storer's queue, so the receiving loop
  // stores this one itself; the smaller contents go through the queue.
  const std::string big(1000 * kChunkBytes, 'b');
  const std::string edge(kChunkBytes, 'e'), over(kChunkBytes + 1, 'o');
  ChunkServer server({big, edge, over, ""});
  ScriptedConn conn = server.Conn();
  const std::vector<BaseFile> files = {fileOf("big", big), fileOf("edge", edge), fileOf("over", over),
                                       fileOf("empty", ""), fileOf("again", edge)};
  int64_t bytes = 0;
  std::vector<std::string> done;
  ASSERT_TRUE(TakeFiles(
      {}, conn, cache, files, [&](int64_t n) { bytes += n; },
      [&](const BaseFile& file) { done.push_back(file.Path); }));
  // The content that edge and again share is asked for once, 16385 bytes take two requests, and
  // the empty content still takes one, since the plan gives each content a chunk at offset 0.
  EXPECT_EQ(conn.sent, 1000u + 1 + 2 + 1);
  EXPECT_EQ(conn.sends.front(), kChunkWindow);  // the first window goes at once
  EXPECT_EQ(conn.ahead, kChunkWindow);          // and never more than that is unanswered
  EXPECT_EQ(bytes, int64_t(big.size() + edge.size() + over.size()));
  // Contents finish in plan order, each reported with all its files, so again follows edge
  // although it is listed last.
  EXPECT_EQ(done, (std::vector<std::string>{"big", "edge", "again", "over", "empty"}));
  for (const auto& file : files) EXPECT_TRUE(cache.Has(file.Hash)) << file.Path;

  // All cached now: nothing is asked, every file is reported.
  ScriptedConn quiet = server.Conn();
  done.clear();
  ASSERT_TRUE(
      TakeFiles({}, quiet, cache, files, {}, [&](const BaseFile& file) { done.push_back(file.Path); }));
  EXPECT_EQ(quiet.sent, 0u);
  EXPECT_EQ(done.size(), files.size());
}

TEST_F(TakeFilesTest, RefusesAnswersOutOfPlanAndKeepsWhatWasStored) {
  const std::string first(100, '1'), second(3 * kChunkBytes, '2');
  const std::vector<BaseFile> files = {fileOf("first", first), fileOf("second", second)};
  struct Row {
    std::string name;
    std::function<void(size_t, Message&)> bend;
    std::string text;
    // Null leaves the kind unchecked.
    const ErrorKind* kind = nullptr;
  };
  const auto chunkOf = [](Message& m) { return m.As<protocol::Chunk>(); };
  const std::vector<Row> rows = {
      {"changed",
       [](size_t n, Message& m) {
         if (n == 2) m = Message(protocol::Failure{2});
       },
       "second: resource: the base changed on disk since the server started", &kChanged},
      {"other failure",
       [](size_t n, Message& m) {
         if (n == 2) m = Message(protocol::Failure{9});
       },
       "second: resource: Failure out of place"},
      {"reordered",
       [&](size_t n, Message& m) {
         if (n == 2) chunkOf(m)->Offset = 2 * kChunkBytes;
       },
       "second: resource: Chunk out of place"},
      {"short",
       [&](size_t n, Message& m) {
         // The short piece itself is taken; the fault shows at the next answer, whose offset 16384
         // meets a buffer of 1000 bytes.
         if (n == 1) chunkOf(m)->Data.resize(1000);
       },
       "second: resource: Chunk out of place"},
      {"oversized",
       [&](size_t n, Message& m) {
         // The buffer holds 32768 bytes by then; 16385 more make 49153, one over the content's
         // 49152.
         if (n == 3) chunkOf(m)->Data.resize(kChunkBytes + 1, 0);
       },
       "second: resource: a file does not match its hash", &kMismatch},
      {"other size",
       [&](size_t n, Message& m) {
         if (n == 1) chunkOf(m)->Size += 1;
       },
       "second: resource: a file does not match its hash", &kMismatch},
      {"no data",
       [&](size_t n, Message& m) {
         if (n == 1) chunkOf(m)->Data.clear();
       },
       "second: resource: the server does not hand it out"},
      {"wrong bytes",
       [&](size_t n, Message& m) {
         // Sizes and offsets all hold, so only the hash check of the store finds this.
         if (n == 3) chunkOf(m)->Data[0] ^= 1;
       },
       "second: resource: a file does not match its hash", &kMismatch},
  };
  for (const Row& row : rows) {
    // Were first still cached from the row before, it would take no request and the answer numbers
    // in the table would shift.
    std::filesystem::remove_all(root());
    ChunkServer server({first, second});
    server.bend = row.bend;
    ScriptedConn conn = server.Conn();
    const auto taken = TakeFiles({}, conn, cache, files, {}, {});
    ASSERT_FALSE(taken) << row.name;
    EXPECT_EQ(taken.error().Text(), row.text) << row.name;
    if (row.kind) {
      EXPECT_TRUE(taken.error().Is(*row.kind)) << row.name;
    }
    EXPECT_TRUE(cache.Has(files[0].Hash)) << row.name;  // stored before the fault: kept
    EXPECT_FALSE(cache.Has(files[1].Hash)) << row.name;
  }
}

TEST_F(TakeFilesTest, AFailedStoreEndsTheTransferAndStoresNothingAfterIt) {
  const std::string first(100, '1'), second(3 * kChunkBytes, '2'), third(10, '3');
  const std::vector<BaseFile> files = {fileOf("first", first), fileOf("second", second),
                                       fileOf("third", third)};
  ChunkServer server({first, second, third});
  server.bend = [](size_t n, Message& m) {
    // This content is first in the plan, so its store runs before the others. Its failure empties
    // the queue and Store then ignores what comes, so the outcome does not depend on how far the
    // receiving loop got.
    if (n == 0) m.As<protocol::Chunk>()->Data[0] ^= 1;
  };
  ScriptedConn conn = server.Conn();
  std::vector<std::string> done;
  const auto taken =
      TakeFiles({}, conn, cache, files, {}, [&](const BaseFile& file) { done.push_back(file.Path); });
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().Text(), "first: resource: a file does not match its hash");
  EXPECT_TRUE(taken.error().Is(kMismatch));
  EXPECT_TRUE(done.empty());
  for (const auto& file : files) EXPECT_FALSE(cache.Has(file.Hash)) << file.Path;
}

TEST_F(TakeFilesTest, JoinsTheReceiveErrorWithTheSendErrorAndStopsBetweenAnswers) {
  const std::string big(200 * kChunkBytes, 'x');
  ChunkServer server({big});
  ScriptedConn conn = server.Conn();
  const std::vector<BaseFile> files = {fileOf("big", big)};
  size_t seen = 0;
  // After ten answers the connection breaks both ways.
  const auto taken = TakeFiles({}, conn, cache, files,
                               [&](int64_t) {
                                 // Ten answers free room for 10 requests, under the half window of
                                 // 32, so their write is still held back. The failed Receive
                                 // forces it out, which brings the send error to light.
                                 if (++seen != 10) return;
                                 conn.failSends = true;
                                 conn.Drop();
                               },
                               {});
  ASSERT_FALSE(taken);
  EXPECT_TRUE(taken.error().Is(kEndOfStream));
  EXPECT_TRUE(taken.error().Is(kClosed));
  EXPECT_EQ(taken.error().Text(), "scripted: EOF\nscripted: send refused");

  tasks::StopSource stop;
  ScriptedConn stopped = server.Conn();
  // The content is still missing, as its 200 chunks never came together. The token stops during
  // the first answer and is looked at before the next Receive, so one answer is read.
  const auto cancelled = TakeFiles(stop.Token(), stopped, cache, files, [&](int64_t) { stop.Stop(); }, {});
  EXPECT_TRUE(cancelled.error().Is(kCancelled));
  EXPECT_EQ(stopped.received, 1u);
}

}  // namespace
}  // namespace tarvik::resource
