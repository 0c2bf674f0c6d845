// The adapters keep each side's meaning of the end: 0 for files, kEndOfStream for net.
#include "platform/net/stream_io.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/net/errors.h"
#include "platform/net/pipe.h"

namespace tarvik::net {
namespace {

using namespace std::chrono_literals;

TEST(StreamIo, CopiesThroughAPipeAndEndsWithZero) {
  auto [near, far] = Pipe();
  const std::string sent(200'000, 'x');  // more than the pipe buffers, so writer and reader interleave
  std::thread writer([&, &near = near] {
    files::BytesReader from(sent);
    StreamWriter to(*near);
    auto copied = files::Copy(to, from);
    EXPECT_TRUE(copied) << copied.error().Text();
    near->Close();
  });
  StreamReader reader(*far);
  auto got = files::ReadAll(reader);
  writer.join();
  ASSERT_TRUE(got) << got.error().Text();
  EXPECT_EQ(*got, sent);
  std::byte more[4];
  auto after = reader.Read(more);
  ASSERT_TRUE(after) << after.error().Text();
  EXPECT_EQ(*after, 0u);
}

TEST(StreamIo, PassesOtherErrorsThrough) {
  auto [near, far] = Pipe();
  ASSERT_TRUE(far->SetReadDeadline(After(1ms)));
  StreamReader reader(*far);
  std::byte buffer[4];
  auto got = reader.Read(buffer);
  ASSERT_FALSE(got);
  EXPECT_TRUE(got.error().Is(kTimeout)) << got.error().Text();

  near->Close();
  StreamWriter writer(*near);
  auto wrote = writer.Write(files::AsBytes("late"));
  ASSERT_FALSE(wrote);
  EXPECT_TRUE(wrote.error().Is(kClosed)) << wrote.error().Text();
}

// A stream read whole up to its end, within its limit or refused past it with the kind of net.
TEST(StreamIo, ReadAllKeepsItsLimit) {
  const auto readFive = [](size_t limit) {
    auto [near, far] = Pipe();
    EXPECT_TRUE(near->Write("12345"));
    near->Close();
    return ReadAll(*far, limit);
  };
  EXPECT_EQ(readFive(5).value(), "12345");
  const auto over = readFive(4);
  ASSERT_FALSE(over);
  EXPECT_TRUE(over.error().Is(kTooLarge)) << over.error().Text();
  EXPECT_EQ(over.error().Text(), "more than 4 bytes");
}

}  // namespace
}  // namespace tarvik::net
