#include "scripting/hostproc/stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/net/pipe.h"

namespace tarvik::hostproc {
namespace {

fields::Bytes bytes(std::string_view text) {
  const auto* p = reinterpret_cast<const std::byte*>(text.data());
  return fields::Bytes(p, p + text.size());
}

template <class T>
Result<T> roundTrip(const T& record) {
  const std::string body = Encode(record);
  return Decode<T>(std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
}

TEST(HostStream, RecordsSurviveWithEveryEdgeValue) {
  exchange::Output out;
  out.Claimed = {true, false, true};
  out.Audio = exchange::AudioSet{.Music = false, .MusicVolume = 0};  // present false and 0
  out.Store = std::map<std::string, std::string>{};                  // present but empty
  out.Console = {std::string("a\0b\xff", 4), ""};                    // texts are bytes
  out.Spent = std::chrono::nanoseconds(-5);
  out.Markers = {{.X = -1, .Y = 1LL << 40, .Image = "p.png", .Color = {1, 2, 3, 255}, .Size = 64}};
  out.GUI.emplace_back();
  out.GUI.back().Text = "hola";
  out.GUI.back().TextSize = 0.1;
  auto back = roundTrip(out);
  ASSERT_TRUE(back) << back.error().Text();
  EXPECT_EQ(*back, out);
  ASSERT_TRUE(back->Audio && back->Audio->Music && back->Audio->MusicVolume);
  EXPECT_FALSE(*back->Audio->Music);
  ASSERT_TRUE(back->Store.has_value());

  Hello hello;
  hello.Packages.push_back({.Owner = "base", .Name = "b", .Permissions = {"ui"}, .Required = true});
  hello.Packages.back().Files["main.luau"] = bytes(std::string("x\0y", 3));
  hello.Store = {{"k", ""}};
  hello.UI =
      exchange::UI{.Layout = bytes("{}"), .Screen = "watch", .Sizes = {{"a.png", {3, 4}}}, .Kit = true};
  auto greeting = roundTrip(hello);
  ASSERT_TRUE(greeting) << greeting.error().Text();
  EXPECT_EQ(greeting->Packages, hello.Packages);
  EXPECT_EQ(greeting->Store, hello.Store);
  ASSERT_TRUE(greeting->UI);
  EXPECT_EQ(greeting->UI->Sizes, hello.UI->Sizes);
  EXPECT_EQ(greeting->UI->Screen, "watch");

  exchange::Input in;
  in.View.Tick = 7;
  in.Grid.resize(3);
  in.GUI.resize(2);
  in.Events = {{exchange::EventKind::Command, "go", "north"}};
  auto input = roundTrip(in);
  ASSERT_TRUE(input) << input.error().Text();
  EXPECT_EQ(*input, in);
}

// A body that is no record: every short cut, a count beyond what remains, a bad boolean, a
// value too large for its member, keys out of order and bytes left over are all refused.
TEST(HostStream, RefusesBodiesThatAreNotOneRecord) {
  exchange::Output out;
  out.Console = {"abc"};
  out.Store = std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}};
  const std::string good = Encode(out);
  auto decode = [](const std::string& body) {
    return Decode<exchange::Output>(std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
  };
  ASSERT_TRUE(decode(good));
  for (size_t cut = 0; cut < good.size(); ++cut) EXPECT_FALSE(decode(good.substr(0, cut))) << cut;
  EXPECT_FALSE(decode(good + "x"));

  std::string huge = good;
  huge.replace(1, 8, std::string("\xff\xff\xff\xff\xff\xff\xff\x7f", 8));  // Claimed's count
  EXPECT_FALSE(decode(huge));
  std::string badBool = good;
  badBool[0] = 2;  // HideWorld
  EXPECT_FALSE(decode(badBool));

  Ready ready{.Err = "x"};
  std::string body = Encode(ready);
  body.back() = 7;
  EXPECT_FALSE(Decode<Ready>(std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size())));

  std::string wide("\x80\x02\0\0\0", 5);  // R is 256, which its byte cannot hold
  EXPECT_FALSE(
      Decode<exchange::Color>(std::span(reinterpret_cast<const uint8_t*>(wide.data()), wide.size())));

  // A number has one form: a longer spelling of the same length is refused.
  ASSERT_TRUE(Decode<Ready>(std::span(reinterpret_cast<const uint8_t*>("\0\0\0"), 3)));
  EXPECT_FALSE(Decode<Ready>(std::span(reinterpret_cast<const uint8_t*>("\x80\0\0\0"), 4)));

  std::string swapped = Encode(out);
  const size_t a = swapped.find("a\x01", 0);  // the store's keys, "a" then "b"
  ASSERT_NE(a, std::string::npos);
  const size_t b = swapped.find('b', a);
  std::swap(swapped[a], swapped[b]);
  EXPECT_FALSE(decode(swapped));
}

// Numbers at the edges of their form: the longest one, one past it, one cut short, and one
// spelled longer than it needs.
TEST(HostStream, NumbersHaveOneFormUpToTheirLongest) {
  struct Case {
    std::string bytes;
    std::optional<uint64_t> value;  // none: refused
  };
  const Case cases[] = {
      {std::string("\x7f"), 0x7f},
      {std::string("\x80\x01"), 0x80},
      {std::string("\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01"), UINT64_MAX},
      {std::string("\xff\xff\xff\xff\xff\xff\xff\xff\xff\x02"), std::nullopt},
      {std::string("\xff\xff\xff\xff\xff\xff\xff\xff\xff\x81\x00"), std::nullopt},
      {std::string("\xff\xff\xff"), std::nullopt},
      {std::string("\xff\x80\x00"), std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = Decode<uint64_t>(std::span(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()));
    ASSERT_EQ(got.has_value(), c.value.has_value()) << c.bytes.size();
    if (c.value) {
      EXPECT_EQ(*got, *c.value);
    }
  }
  for (const uint64_t value : {uint64_t{0}, uint64_t{300}, uint64_t{1} << 63, UINT64_MAX}) {
    auto back = roundTrip(value);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, value);
  }
}

// A draw list goes as its changes when it is as long as the last one sent; through the
// stream the client rebuilds exactly what the engine drew, frame after frame.
TEST(HostStream, ADrawListGoesAsItsChangesAndComesBackWhole) {
  auto list = [](std::vector<std::string> texts) {
    exchange::Output out;
    out.GUISet = true;
    for (size_t i = 0; i < texts.size(); ++i) {
      out.GUI.emplace_back();
      out.GUI.back().ID = int64_t(i);
      out.GUI.back().Text = texts[i];
    }
    return out;
  };
  struct Frame {
    exchange::Output out;
    std::optional<size_t> changes;  // none: the whole list goes
  };
  exchange::Output unchanged;
  unchanged.Console = {"same list"};
  const Frame frames[] = {
      {list({"a", "b", "c", "d"}), std::nullopt},  // nothing to change from
      {list({"a", "B", "c", "d"}), 1},
      {unchanged, std::nullopt},                   // no new list: the client keeps its own
      {list({"a", "B", "c", "D"}), 1},             // against the list before the unchanged frame
      {list({"a", "B", "c", "D"}), 0},             // the same list again
      {list({"x", "y", "z", "D"}), std::nullopt},  // most items changed
      {list({"x", "y"}), std::nullopt},            // another length
      {list({}), std::nullopt},                    // the list emptied
  };
  // A second client makes its copy ahead of each answer, as the host's owner does while it
  // waits, and must come to the same.
  std::vector<dmgui::Draw> host, client, early, ahead;
  for (size_t i = 0; i < std::size(frames); ++i) {
    const Frame& f = frames[i];
    Answer sent = Patch(f.out, host);
    ASSERT_EQ(sent.Changes.has_value(), f.changes.has_value()) << i;
    if (f.changes) {
      EXPECT_EQ(sent.Changes->size(), *f.changes) << i;
      EXPECT_TRUE(sent.Out.GUI.empty()) << i;
    }
    auto back = roundTrip(sent);
    ASSERT_TRUE(back) << i;
    Answer again = *back;
    auto out = Apply(std::move(*back), client);
    ASSERT_TRUE(out) << i;
    EXPECT_EQ(*out, f.out) << i;
    if (ahead.empty()) ahead = early;
    auto earlyOut = Apply(std::move(again), early, &ahead);
    ASSERT_TRUE(earlyOut) << i;
    EXPECT_EQ(*earlyOut, f.out) << i;
    EXPECT_TRUE(ahead.empty() || ahead == early) << i;
  }

  // Changes that do not fit the list the client holds are refused.
  std::vector<dmgui::Draw> held(3);
  auto patched = [](const std::vector<uint64_t>& places, bool set, size_t items) {
    Answer a;
    a.Out.GUISet = set;
    a.Out.GUI.resize(items);
    a.Changes.emplace();
    for (uint64_t at : places) a.Changes->push_back({at, {}});
    return a;
  };
  EXPECT_TRUE(Apply(patched({0, 2}, true, 0), held));
  EXPECT_FALSE(Apply(patched({3}, true, 0), held));     // past the end
  EXPECT_FALSE(Apply(patched({1, 1}, true, 0), held));  // twice
  EXPECT_FALSE(Apply(patched({2, 0}, true, 0), held));  // out of order
  EXPECT_FALSE(Apply(patched({0}, false, 0), held));    // no new list
  EXPECT_FALSE(Apply(patched({0}, true, 1), held));     // a list and changes
  std::vector<dmgui::Draw> none;
  EXPECT_FALSE(Apply(patched({}, true, 0), none));  // nothing to change
}

TEST(HostStream, ARecordAboveTheCapIsRefusedBeforeItIsRead) {
  auto [ours, theirs] = net::Pipe();
  exchange::Output out;
  out.Console = {std::string(1000, 'x')};
  ASSERT_TRUE(Send(*theirs, out));
  auto refused = RecordReader(*ours).Receive<exchange::Output>(999);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().Is(kTooMuch));

  // A refused record leaves the stream unusable; a fresh one takes it.
  auto [ours2, theirs2] = net::Pipe();
  ASSERT_TRUE(Send(*theirs2, out));
  auto taken = RecordReader(*ours2).Receive<exchange::Output>(2000);
  ASSERT_TRUE(taken) << taken.error().Text();
  EXPECT_EQ(taken->Console, out.Console);
}

// The cap on a record holds for what it becomes in memory, not only for its bytes: an empty
// text is one byte here and a string object once read, a default draw item a few dozen bytes
// and ten times that once read.
TEST(HostStream, ARecordThatWouldTakeMoreMemoryThanItsCapIsRefused) {
  const size_t items = size_t{1} << 16;
  struct Case {
    const char* what;
    exchange::Output out;
    bool taken;
  };
  Case cases[] = {{"empty texts", {}, false}, {"draw items", {}, false}, {"one long text", {}, true}};
  cases[0].out.Console.assign(items, "");
  cases[1].out.GUI.resize(items / 32);
  cases[2].out.Console = {std::string(items, 'x')};
  for (const Case& c : cases) {
    const std::string body = Encode(c.out);
    const auto bytes = std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size());
    ASSERT_TRUE(Decode<exchange::Output>(bytes)) << c.what;
    auto got = Decode<exchange::Output>(bytes, 2 * body.size());
    EXPECT_EQ(bool(got), c.taken) << c.what;
    if (!got) {
      EXPECT_TRUE(got.error().Is(kBadRecord)) << c.what;
    }
  }
}

// A stream that gives at most `chunk` bytes a read out of fixed bytes, then ends.
class Trickle final : public net::Stream {
 public:
  Trickle(std::string bytes, size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  Result<size_t> Read(std::span<uint8_t> buffer) override {
    if (at_ == bytes_.size()) return Fail(kEndOfStream, "EOF");
    const size_t n = std::min({buffer.size(), chunk_, bytes_.size() - at_});
    std::memcpy(buffer.data(), bytes_.data() + at_, n);
    at_ += n;
    ++reads;
    return n;
  }
  Result<void> Write(std::span<const uint8_t>) override { return Fail(kInvalid, "read only"); }
  void Close() override {}
  Result<void> SetReadDeadline(net::Deadline) override { return {}; }
  Result<void> SetWriteDeadline(net::Deadline) override { return {}; }
  std::string RemoteAddress() const override { return "trickle"; }
  int reads = 0;

 private:
  std::string bytes_;
  size_t chunk_;
  size_t at_ = 0;
};

std::string framed(std::string_view body) {
  std::string out(8, '\0');
  for (size_t i = 0; i < 8; ++i) out[i] = char(uint64_t(body.size()) >> (8 * i));
  return out + std::string(body);
}

TEST(HostStream, ARecordReaderSplitsWhateverEachReadBrings) {
  // A record past the reader's room between two small ones, and an empty one.
  const std::string large(RecordReader::kReadRoom + 100, 'L');
  const std::vector<std::string> bodies = {"first", large, "", "last"};
  std::string all;
  for (const std::string& body : bodies) all += framed(body);
  for (size_t chunk : {size_t{1}, size_t{3}, size_t{8}, size_t{9}, all.size()}) {
    SCOPED_TRACE(chunk);
    Trickle stream(all, chunk);
    RecordReader reader(stream);
    for (const std::string& body : bodies) {
      auto got = reader.Next(large.size());
      ASSERT_TRUE(got) << got.error().Text();
      EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(got->data()), got->size()), body);
    }
    auto end = reader.Next(large.size());
    ASSERT_FALSE(end);
    EXPECT_TRUE(end.error().Is(kEndOfStream));
  }
  // Records that arrive together take one read for the lot, not one or two each.
  Trickle together(framed("a") + framed("b") + framed("c"), 1 << 20);
  RecordReader reader(together);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(reader.Next(10));
  EXPECT_EQ(together.reads, 1);
}

TEST(HostStream, ARecordReaderTellsAnEndInsideARecordAndRefusesATooLongOne) {
  const std::string whole = framed("twelve bytes");
  const struct {
    std::string bytes;
    size_t max;
    const ErrorKind* kind;  // kinds are told apart by identity
  } cases[] = {
      {"", 100, &kEndOfStream},
      {whole.substr(0, 5), 100, &kUnexpectedEnd},   // inside the length
      {whole.substr(0, 12), 100, &kUnexpectedEnd},  // inside the body
      {whole, 11, &kTooMuch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    Trickle stream(c.bytes, 4);
    RecordReader reader(stream);
    auto got = reader.Next(c.max);
    ASSERT_FALSE(got);
    EXPECT_TRUE(got.error().Is(*c.kind)) << got.error().Text();
  }
}

}  // namespace
}  // namespace tarvik::hostproc
