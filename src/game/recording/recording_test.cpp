/*
 * Checks how Recording turns file bytes into answers, from the header through the block index to
 * queries by time and the block cache. The tests assemble files with the byte builders of
 * recording_testing.h, hand them to Recording::FromBytes, mostly through open(), and compare
 * message texts, ids and times. Damage has a different reach at each level: a bad header refuses
 * the file, a bad record ends the index there, and a bad payload leaves its own block without
 * answers. The answers alone do not show what the cache did, so those tests also read Cached() and
 * Inflations().
 */
#include "game/recording/recording.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "foundation/files/file.h"

#include "game/recording/recording_testing.h"

namespace tarvik::recording {
namespace {

using namespace std::chrono_literals;
using namespace testing;

// Copies the bytes into strings, so the result compares directly with a literal list and no longer
// depends on the messages' storage.
std::vector<std::string> texts(const std::vector<Bytes>& msgs) {
  std::vector<std::string> out;
  for (const auto& m : msgs) out.emplace_back(m.Text());
  return out;
}

// Block 0 (1000 to 2000 ms, a stored block written by hand): Al (3) and Bea (9), a note at 1001
// that also reaches Al as a watcher, a delivery to Al, Bea and Cid (5, no frame) at 1501 and a
// note at 1901. Block 1 (2000 to 3000 ms): Al alone.
std::string twoBlocks() {
  // Table entries count up in the order New writes them, across frames and events: a9 is 0, a3 is
  // 1, x is 2, e1 is 3, so Ref(2) makes the note at 1001 the text x. Event times are running sums
  // of deltas from the block's start: 1001, 1001, 1501, 1901. An item is the id shifted left once
  // with the watcher bit below it: 6, 18 and 10 are Al, Bea and Cid, 7 is Al as a watcher, and 0
  // is a note line. Bea is written before Al, so ascending ids in an answer cannot come from file
  // order.
  const std::string first =
      Payload({FrameBytes(9, "Bea", {New("a9")}), FrameBytes(3, "Al", {New("a3"), New("x")})},
              {EventBytes(1, New("e1"), {3 << 1}), EventBytes(0, Ref(2), {0, (3 << 1) | 1}),
               EventBytes(500, New("e2"), {6, 18, 10}), EventBytes(400, New("mnote"), {0})});
  // The deltas start again from this block's own start, so f falls at 2000 + 100 = 2100 ms.
  const std::string second = Payload({FrameBytes(3, "Al", {New("b3")})}, {EventBytes(100, New("f"), {6})});
  // One block is stored and one deflated, so a query over both has to read either kind of deflate
  // data.
  return File(kHeader, {BlockRecord(1000, 2000, Stored(first)), BlockRecord(2000, 3000, Deflated(second)),
                        EndRecord(3000)});
}

// Answers null after recording the failure, so callers need their own ASSERT_TRUE before they use
// the pointer. The error text is built only when the check fails, as a result that holds a value
// has no error to ask for.
std::shared_ptr<Recording> open(std::string bytes, int64_t cap = kBlockCap) {
  auto rec = Recording::FromBytes(std::move(bytes), cap);
  EXPECT_TRUE(rec.has_value()) << rec.error().Text();
  return rec ? *rec : nullptr;
}

TEST(RecordingRead, RefusesWhatIsNotARecording) {
  // The first five fail before any JSON error can arise: the magic without its newline, nothing
  // after the magic, a wrong magic, a length varint that never ends, and a length of 50 with two
  // bytes left. An empty object parses, but its Format stays 0 and is refused as a format.
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"SKREC", "not a recording of a game"},
      {"SKREC\n", "not a recording of a game"},
      {"SKREK\n" + Varint(2) + "{}", "not a recording of a game"},
      {"SKREC\n\xff\xff", "not a recording of a game"},
      {"SKREC\n" + Varint(50) + "{}", "not a recording of a game"},
      {File(R"({"Format":2})", {}), "a recording of format 2; this program reads 1"},
      {File(R"({})", {}), "a recording of format 0; this program reads 1"},
  };
  for (const auto& c : cases) {
    const auto rec = Recording::FromBytes(c.bytes);
    ASSERT_FALSE(rec.has_value()) << c.text;
    EXPECT_EQ(rec.error().Text(), c.text);
  }
  // The magic and the length are right here and only the JSON is cut short. The text is compared
  // by its beginning, since the rest is the JSON reader's own wording.
  const auto json = Recording::FromBytes(File("{\"Format\":", {}));
  ASSERT_FALSE(json.has_value());
  EXPECT_TRUE(json.error().Is(kNotRecording));
  EXPECT_TRUE(json.error().Text().starts_with("not a recording of a game: json")) << json.error().Text();
}

// A header of a few megabytes that would decode to far more is refused, not built.
TEST(RecordingRead, DenseHeadersAreBounded) {
  std::string dense = R"({"Format":1,"Other":[0)";
  // Two bytes an element make about 6 MB of text, far below kFileCap, so the refusal has to come
  // from the reading of the header.
  for (int i = 0; i < 3'000'000; ++i) dense += ",0";
  dense += "]}";
  const auto rec = Recording::FromBytes(File(dense, {}));
  ASSERT_FALSE(rec.has_value());
  EXPECT_TRUE(rec.error().Is(kNotRecording));
  EXPECT_NE(rec.error().Text().find("json"), std::string::npos) << rec.error().Text();
  // The same unknown key with three elements is accepted, which shows that the size was refused
  // above and not the key.
  EXPECT_TRUE(Recording::FromBytes(File(R"({"Format":1,"Other":[0,0,0]})", {})).has_value());
}

TEST(RecordingRead, HeaderKeysInAnyCase) {
  // The seed is the largest uint64_t, which a signed integer or a double on the way would not
  // carry exactly. The key Other matches no field and is passed over.
  const auto rec = open(File(R"({"format":1,"BASE":"ferrow","hash":"h","seed":18446744073709551615,
                               "notes":{"grounds":[]},"Other":3})",
                             {}));
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->Header().Base, "ferrow");
  EXPECT_EQ(rec->Header().Hash, "h");
  EXPECT_EQ(rec->Header().Seed, 18446744073709551615u);
  // Notes keeps the JSON text as it was written instead of a decoded value.
  EXPECT_EQ(rec->Header().Notes.Text, R"({"grounds":[]})");
  // With neither a block nor an end record both times stay at 0.
  EXPECT_EQ(rec->Duration(), 0ns);
  EXPECT_EQ(rec->Start(), 0ns);
}

TEST(RecordingRead, LoadPrefixesThePath) {
  const auto missing = Recording::Load("/nonexistent/file.skrec");
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(missing.error().Is(kNotFound)) << missing.error().Text();

  // The clock count in the name keeps the folders of separate runs apart.
  const files::Path folder =
      std::filesystem::temp_directory_path() /
      ("recording-test-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(folder);
  const files::Path bad = folder / "bad.skrec";
  ASSERT_TRUE(files::WriteReplace(bad, File(R"({"Format":3})", {})).has_value());
  const auto refused = Recording::Load(bad);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().Text(), files::ToUtf8(bad) + ": a recording of format 3; this program reads 1");
  // The path goes in front of the text but the error's kind survives, so a caller can still tell a
  // wrong format from other failures.
  EXPECT_TRUE(refused.error().Is(kFormat));
  const files::Path good = folder / "good.skrec";
  ASSERT_TRUE(files::WriteReplace(good, twoBlocks()).has_value());
  const auto loaded = Recording::Load(good);
  ASSERT_TRUE(loaded.has_value()) << loaded.error().Text();
  EXPECT_EQ((*loaded)->BlockCount(), 2u);
  std::filesystem::remove_all(folder);
}

TEST(RecordingIndex, DamagedTailsShortenTheIndex) {
  // A good block from 0 to 500 ms opens each case, so the expected count and duration show what is
  // kept from before the damage.
  const std::string block = BlockRecord(0, 500, Stored(Payload({}, {})));
  // The block cut short keeps 8 bytes: 6 of record header, which promise 8 bytes of data, and 2 of
  // that data. In the malformed varint nine bytes carry 63 bits, so the tenth has room for one
  // more bit and its value 2 overflows 64. Where no readable end record follows, the duration
  // falls back to the largest end of an indexed block.
  const struct {
    std::string name;
    std::vector<std::string> records;
    size_t blocks;
    Span duration;
  } cases[] = {
      {"no end record: the largest block end",
       {block, BlockRecord(100, 900, Stored(Payload({}, {})))},
       2,
       900ms},
      {"a smaller end record still wins", {block, EndRecord(200)}, 1, 200ms},
      {"nothing after the end is indexed",
       {block, EndRecord(700), BlockRecord(600, 5000, Stored(""))},
       1,
       700ms},
      {"a block cut short", {block, BlockRecord(600, 5000, Stored("abc")).substr(0, 8)}, 1, 500ms},
      {"an unknown record", {block, "Z", BlockRecord(600, 5000, Stored(""))}, 1, 500ms},
      {"a malformed varint", {block, "B\xff\xff\xff\xff\xff\xff\xff\xff\xff\x02"}, 1, 500ms},
      {"a malformed end", {block, "E\x80"}, 1, 500ms},
  };
  for (const auto& c : cases) {
    // open() expects success: damage after the header does not refuse the file.
    const auto rec = open(File(kHeader, c.records));
    ASSERT_TRUE(rec) << c.name;
    EXPECT_EQ(rec->BlockCount(), c.blocks) << c.name;
    EXPECT_EQ(rec->Duration(), c.duration) << c.name;
  }
}

TEST(RecordingQueries, ByTime) {
  const auto rec = open(twoBlocks());
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->Start(), 1000ms);
  EXPECT_EQ(rec->Duration(), 3000ms);

  const auto cast = rec->Cast(1500ms);
  ASSERT_EQ(cast.size(), 2u);
  // Al comes first although Bea's frame is first in the payload.
  EXPECT_EQ(cast[0].ID, 3u);
  EXPECT_EQ(cast[0].Name, "Al");
  EXPECT_EQ(cast[1].ID, 9u);

  // Before the first block nothing holds the time.
  EXPECT_TRUE(rec->Cast(999ms).empty());
  EXPECT_FALSE(rec->Seek(3, 999ms).Present);
  EXPECT_TRUE(rec->Everyone(999ms).empty());
  EXPECT_TRUE(rec->Notes(999ms).empty());

  // 1000.9 ms asks for events up to 1000 ms; 1001.9 for those up to 1001.
  EXPECT_EQ(texts(rec->Seek(3, 1000ms + 900us).Msgs), (std::vector<std::string>{"a3", "x"}));
  const auto seek = rec->Seek(3, 1001ms + 900us);
  EXPECT_TRUE(seek.Present);
  EXPECT_EQ(texts(seek.Msgs), (std::vector<std::string>{"a3", "x", "e1", "x"}));
  // Bea gets e2 from 1501 but not x, which went only to the note line and to Al.
  EXPECT_EQ(texts(rec->Seek(9, 1600ms).Msgs), (std::vector<std::string>{"a9", "e2"}));
  // Cid has a delivery in the block but no frame.
  const auto cid = rec->Seek(5, 1600ms);
  // Presence comes from having a frame, so the e2 sent to Cid at 1501 does not make him present
  // and is not handed out either.
  EXPECT_FALSE(cid.Present);
  EXPECT_TRUE(cid.Msgs.empty());

  // The time is exactly that of e2, which is included for both characters.
  const auto everyone = rec->Everyone(1501ms);
  ASSERT_EQ(everyone.size(), 2u);
  EXPECT_EQ(everyone[0].ID, 3u);
  EXPECT_EQ(texts(everyone[0].Msgs), (std::vector<std::string>{"a3", "x", "e1", "x", "e2"}));
  EXPECT_EQ(everyone[1].Name, "Bea");
  EXPECT_EQ(texts(everyone[1].Msgs), (std::vector<std::string>{"a9", "e2"}));

  // The note's text first entered the table through Al's frame, and the reference to it reads the
  // same from an event.
  EXPECT_EQ(texts(rec->Notes(1001ms)), (std::vector<std::string>{"x"}));
  EXPECT_EQ(texts(rec->Notes(1950ms)), (std::vector<std::string>{"x", "mnote"}));
  EXPECT_TRUE(rec->Notes(2500ms).empty());  // the second block has none
}

TEST(RecordingQueries, SpansAcrossBlocks) {
  const auto rec = open(twoBlocks());
  ASSERT_TRUE(rec);
  // The beginning is not in the span, the end is.
  auto events = rec->Events(3, 1001ms, 2100ms);
  // Both e1 and the watcher's x lie at 1001, exactly on the excluded beginning, which leaves e2
  // and, from the next block, f at the included end.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].At, 1501ms);
  EXPECT_EQ(events[0].Data.Text(), "e2");
  EXPECT_EQ(events[1].At, 2100ms);
  EXPECT_EQ(events[1].Data.Text(), "f");
  // Starting a millisecond earlier brings in e1 and x, making three with e2 at the end.
  EXPECT_EQ(rec->Events(3, 1000ms, 1501ms).size(), 3u);
  // The span begins on e2 and stops 1 ms before f, so each bound leaves out its neighbour.
  EXPECT_TRUE(rec->Events(3, 1501ms, 2099ms).empty());

  // The note at 1001 also reaches Al (3) as a watcher; note lines themselves are left out.
  const auto sent = rec->Sent(0ms, 3000ms);
  std::vector<std::pair<uint32_t, std::string>> got;
  for (const auto& d : sent) got.emplace_back(d.To, std::string(d.Data.Text()));
  // Deliveries follow the events, and within one event the order of its items: e2 goes to 3, 9, 5
  // as written, not by id. Cid is listed although he has no frame.
  EXPECT_EQ(got, (std::vector<std::pair<uint32_t, std::string>>{
                     {3, "e1"}, {3, "x"}, {3, "e2"}, {9, "e2"}, {5, "e2"}, {3, "f"}}));

  std::vector<Span> starts;
  std::vector<size_t> sizes;
  rec->Pictures([&](Span start, std::vector<Frame> frames) {
    starts.push_back(start);
    // The first frame of block 0 has two messages only if it is Al's, as Bea has one, so this also
    // checks that frames are ordered by id.
    sizes.push_back(frames.empty() ? 0 : frames[0].Msgs.size());
    return true;
  });
  EXPECT_EQ(starts, (std::vector<Span>{1000ms, 2000ms}));
  EXPECT_EQ(sizes, (std::vector<size_t>{2, 1}));  // snapshot messages only
}

TEST(RecordingParse, IdsKeepTheirLow32Bits) {
  // Laid out by hand because FrameBytes takes a 32-bit id and would cut it before the parser saw
  // it. The frame's id is 2^32 + 5, and the item, shifted right once to drop the watcher bit, is 7
  // * 2^32 + 5.
  const std::string payload = Varint(1) + Varint((uint64_t{1} << 32) + 5) + Varint(1) + "Z" + Varint(0) +
                              EventBytes(1, New("m"), {(uint64_t{7} << 33) | 10});
  const auto wide = open(File(kHeader, {BlockRecord(0, 10, Stored(payload))}));
  ASSERT_TRUE(wide);
  const auto cast = wide->Cast(5ms);
  ASSERT_EQ(cast.size(), 1u);
  EXPECT_EQ(cast[0].ID, 5u);
  const auto sent = wide->Sent(0ms, 10ms);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].To, 5u);  // (7 << 32 | 5) keeps 5
  EXPECT_EQ(texts(wide->Seek(5, 5ms).Msgs), (std::vector<std::string>{"m"}));
}

TEST(RecordingCache, EmptiedWholeAndBytesOutliveIt) {
  std::vector<std::string> records;
  for (int i = 0; i < 5; ++i)
    records.push_back(BlockRecord(
        i * 100, i * 100 + 100, Deflated(Payload({FrameBytes(1, "A", {New("m" + std::to_string(i))})}, {}))));
  const auto rec = open(File(kHeader, records));
  ASSERT_TRUE(rec);
  // Keeps bytes of block 0 while the loop below loads the other four blocks.
  const auto first = rec->Seek(1, 0ms).Msgs;
  for (int i = 1; i < 5; ++i) rec->Cast(std::chrono::milliseconds(i * 100));
  // After the fifth load none of the earlier blocks is left, so they were not dropped one at a
  // time to make room for it.
  for (size_t i = 0; i < 4; ++i) EXPECT_FALSE(rec->Cached(i)) << i;
  EXPECT_TRUE(rec->Cached(4));
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].Text(), "m0");
  // Each block was inflated once: asking Cached() or reading the held bytes loads nothing.
  EXPECT_EQ(rec->Inflations(), 5u);
}

// The playback server's task and the frame loop read one recording at once: each walks the
// blocks its own way, so that one empties the cache while the other holds bytes of a block.
TEST(RecordingCache, TwoReadersAtOnceKeepTheirBytes) {
  constexpr int kBlocks = 8;
  std::vector<std::string> records;
  for (int i = 0; i < kBlocks; ++i)
    records.push_back(BlockRecord(
        i * 100, i * 100 + 100, Deflated(Payload({FrameBytes(1, "A", {New("m" + std::to_string(i))})}, {}))));
  const auto rec = open(File(kHeader, records));
  ASSERT_TRUE(rec);
  // Counts mismatches instead of asserting, so both threads run to their end and the test's own
  // thread does the judging.
  auto walk = [&rec](bool forward) {
    int wrong = 0;
    std::vector<Bytes> held;
    for (int round = 0; round < 50; ++round) {
      for (int k = 0; k < kBlocks; ++k) {
        const int i = forward ? k : kBlocks - 1 - k;
        const auto msgs = rec->Seek(1, std::chrono::milliseconds(i * 100 + 50)).Msgs;
        if (msgs.size() != 1 || msgs[0].Text() != "m" + std::to_string(i)) ++wrong;
        if (!msgs.empty()) held.push_back(msgs[0]);
      }
    }
    // Looks at the 400 held messages again after the last round, when their blocks may be long
    // gone from the cache. Message n came from block n % 8 going forward and 7 - n % 8 going
    // backward.
    for (size_t n = 0; n < held.size(); ++n)
      if (held[n].Text() != "m" + std::to_string(forward ? n % kBlocks : kBlocks - 1 - n % kBlocks)) ++wrong;
    return wrong;
  };
  // The async policy forces a second thread; a deferred call would run only at get(), after the
  // first walk had finished.
  auto other = std::async(std::launch::async, walk, false);
  EXPECT_EQ(walk(true), 0);
  EXPECT_EQ(other.get(), 0);
}

TEST(RecordingCache, BrokenBlocksAreRetriedButOversizedOnesAreNot) {
  // A reference to entry 3 when the table holds 2.
  const std::string bad = Payload({FrameBytes(1, "A", {New("a"), New("b"), Ref(2)})}, {});
  const std::string good = Payload({FrameBytes(2, "B", {New("g")})}, {EventBytes(1, New("h"), {4})});
  const auto rec =
      open(File(kHeader, {BlockRecord(0, 100, Deflated(bad)), BlockRecord(100, 200, Deflated(good))}));
  ASSERT_TRUE(rec);
  EXPECT_TRUE(rec->Cast(50ms).empty());
  EXPECT_TRUE(rec->Cast(50ms).empty());
  // Two queries made two inflations, so a block that failed to parse is neither cached nor given
  // up.
  EXPECT_EQ(rec->Inflations(), 2u);
  // The span covers the broken block too, which is skipped without losing the delivery from the
  // good one.
  const auto sent = rec->Sent(0ms, 200ms);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].To, 2u);

  // 5000 equal letters deflate to very little, so it is the inflated size that passes the cap of
  // 1000.
  const std::string big = Payload({FrameBytes(1, "A", {New(std::string(5000, 'z'))})}, {});
  const auto capped = open(File(kHeader, {BlockRecord(0, 100, Deflated(big))}), 1000);
  ASSERT_TRUE(capped);
  EXPECT_TRUE(capped->Cast(50ms).empty());
  EXPECT_FALSE(capped->Seek(1, 50ms).Present);
  EXPECT_TRUE(capped->Sent(0ms, 100ms).empty());
  // Three queries made one inflation: the first marked the block as over the cap and the others
  // did not try it.
  EXPECT_EQ(capped->Inflations(), 1u);
  // The same block under a cap it fits.
  EXPECT_EQ(open(File(kHeader, {BlockRecord(0, 100, Deflated(big))}), 6000)->Cast(50ms).size(), 1u);
}

// A block whose payload fits the cap but whose parse does not: one event to a thousand
// recipients, a byte each, or a frame that names one message a thousand times.
TEST(RecordingCache, BlocksThatParseIntoMoreThanTheCapAreNotRetried) {
  // Item 2 is id 1 without the watcher bit, and Ref(0) is the single byte 1, so each recipient or
  // reference costs one byte of payload.
  const std::vector<uint64_t> recipients(1000, 2);
  const std::vector<std::string> refs(1000, Ref(0));
  std::vector<std::string> frame = {New("a")};
  frame.insert(frame.end(), refs.begin(), refs.end());
  const std::string cases[] = {
      Payload({}, {EventBytes(1, New("m"), recipients)}),
      Payload({FrameBytes(1, "A", frame)}, {}),
  };
  for (const std::string& payload : cases) {
    // The payload has to stay well below the cap of 2000 used next, or the test would meet the
    // limit on inflating instead of the one on parsing.
    ASSERT_LT(payload.size(), 1100u);
    const auto rec = open(File(kHeader, {BlockRecord(0, 100, Deflated(payload))}), 2000);
    ASSERT_TRUE(rec);
    EXPECT_TRUE(rec->Sent(0ms, 100ms).empty());
    EXPECT_TRUE(rec->Everyone(50ms).empty());
    EXPECT_EQ(rec->Inflations(), 1u);
    // The same block under a cap that holds what it parses into.
    const auto roomy = open(File(kHeader, {BlockRecord(0, 100, Deflated(payload))}), 200000);
    // The event yields 1000 deliveries and no frame, the repeated references one frame and no
    // delivery.
    EXPECT_EQ(roomy->Sent(0ms, 100ms).size() + roomy->Everyone(50ms).size(),
              payload == cases[0] ? 1000u : 1u);
  }
}

TEST(RecordingParse, MalformedPayloads) {
  // In the third case the reference asks for entry 0 before any message was added, and in the last
  // a message claims 9 bytes where fewer remain.
  const std::string cases[] = {
      Varint(5),                                                // more frames than bytes
      Payload({FrameBytes(1, "A", {})}, {}).substr(0, 3),       // name cut short
      Payload({}, {EventBytes(1, Ref(0), {2})}),                // reference into an empty table
      Payload({}, {EventBytes(1, New("m"), {})}) + "\x80",      // varint cut short
      Payload({}, {Varint(1) + Varint(0) + Varint(9) + "ab"}),  // message past the end
  };
  for (const auto& payload : cases) {
    const auto rec = open(File(kHeader, {BlockRecord(0, 10, Stored(payload))}));
    ASSERT_TRUE(rec);
    EXPECT_TRUE(rec->Notes(5ms).empty());
    EXPECT_TRUE(rec->Sent(0ms, 10ms).empty());
    // Empty answers alone would not prove a refusal, since the event before the cut varint has no
    // recipients anyway. A parsed block would have been cached and inflated once; two inflations
    // show that both queries met a broken one.
    EXPECT_EQ(rec->Inflations(), 2u);
  }
}

}  // namespace
}  // namespace tarvik::recording
