/*
 * Runs Download against HTTP servers on the loopback address and checks what a caller can observe:
 * the file left in the folder, the failure text, the progress reports and which addresses were
 * asked for. The fixture serves one generated program in plain and gzip form, and its release()
 * describes both correctly; a test then changes the served bytes or the published fields and
 * expects one definite outcome. Served answers last until replaced within a test, and the reports
 * are those of the latest download. Tests about time use a second server that pauses between parts
 * of its answer.
 */
#include "online/selfupdate/download.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "foundation/archive/deflate.h"
#include "foundation/clock/test_time.h"
#include "foundation/crypto/sha256.h"
#include "foundation/files/test_folder.h"
#include "foundation/text/encoding.h"
#include "platform/http/served_files_testing.h"
#include "platform/net/dial.h"

namespace tarvik::selfupdate {
namespace {

using namespace std::chrono_literals;

std::string sha256(std::string_view bytes) { return text::Hex(crypto::Sha256Of(bytes)); }

std::string gzip(std::string_view bytes) { return *archive::Deflate(bytes, archive::Wrapping::kGzip); }

// A program of a little more than two of the writer's blocks, so that a download crosses them.
std::string makeProgram() {
  // 5 << 19 is two and a half blocks of 1 << 20 bytes; with the odd 4321 the size is 2625761, so
  // the third block is partly filled with 528609 bytes.
  std::string program((5 << 19) + 4321, '\0');
  uint32_t state = 12345;
  for (char& c : program) {
    // A fixed seed gives the same program on each run. The unsigned state wraps at 32 bits, and
    // its low bits repeat in short cycles, so the top byte is taken; that one does not cycle
    // within the program's length and leaves gzip little to shrink.
    state = state * 1103515245 + 12345;
    c = static_cast<char>(state >> 24);
  }
  return program;
}

// Downloads from a loopback update server into the test's folder.
class DownloadTest : public files::TestFolder {
 protected:
  void SetUp() override {
    answer("/p", program);
    answer("/p.gz", packed);
  }

  std::string url(std::string_view path) const { return served.Url(path); }
  void answer(const std::string& path, std::string body, int status = 200) {
    served.Put(path, std::move(body), status);
  }
  int asked(const std::string& path) { return served.Asked(path); }
  // Builds a new, correct description on each call, so a test can spoil one field of its copy and
  // know that this field alone causes the outcome.
  Release release() const {
    return Release{"v2", url("/p"), url("/p.gz"),
                   File{"p", sha256(program), static_cast<int64_t>(program.size()),
                        Packed{"p.gz", static_cast<int64_t>(packed.size())}}};
  }
  // One call may make two attempts, gzip and then plain; the reports of both land in `reports` in
  // order, told apart by their totals. The null client makes Download use one of its own.
  Result<files::Path> download(const Release& r, std::chrono::milliseconds stall = 10s,
                               const tasks::StopToken& stop = {}) {
    reports.clear();
    return Download(
        stop, nullptr, root(), stall,
        [this](int64_t done, int64_t total) { reports.emplace_back(done, total); }, r);
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root()))
      names.push_back(files::ToUtf8(entry.path().filename()));
    return names;
  }
  // Every report holds `total`, and the counts grow.
  static void expectCounting(std::span<const std::pair<int64_t, int64_t>> reports, int64_t total) {
    ASSERT_FALSE(reports.empty());
    // Starting at 0 with a strict comparison means that the first report must already count bytes,
    // and that a report repeated at the end of the body would fail.
    int64_t last = 0;
    for (const auto& [done, of] : reports) {
      EXPECT_EQ(of, total);
      EXPECT_GT(done, last);
      last = done;
    }
  }

  // Members are initialised in the order they are declared, so `program` must stay ahead of
  // `packed`, which is made from it.
  const std::string program = makeProgram();
  const std::string packed = gzip(program);
  std::vector<std::pair<int64_t, int64_t>> reports;
  http::testing::ServedFiles served;
};

TEST_F(DownloadTest, TheGzipFormArrivesWholeFromOneMemberOrSeveral) {
  // The division drops a remainder: a third is 875253 bytes, and the last member, cut without a
  // length, takes 875255. Concatenated members are one valid gzip stream, so the reader has to go
  // on after the first member's end.
  const size_t third = program.size() / 3;
  const std::pair<const char*, std::string> forms[] = {
      {"one member", packed},
      {"three members",
       gzip(program.substr(0, third)) + gzip(program.substr(third, third)) + gzip(program.substr(2 * third))},
  };
  for (const auto& [name, bytes] : forms) {
    SCOPED_TRACE(name);
    answer("/p.gz", bytes);
    Release r = release();
    // Three members have another total length than one, and the transfer is counted against this
    // field.
    r.Entry.Gzip->Size = static_cast<int64_t>(bytes.size());
    auto got = download(r);
    ASSERT_TRUE(got) << got.error().Text();
    EXPECT_TRUE(files::ToUtf8(got->filename()).starts_with(".vexal-update-"));
    EXPECT_EQ(got->parent_path(), root());
    EXPECT_TRUE(files::Read(*got).value_or("") == program);
#ifndef _WIN32  // modes are POSIX's
    EXPECT_EQ(files::Info(*got)->ModeBits & 0777, 0755u);
#endif
    // Compressed bytes, counted against the gzip size; the plain form was never needed.
    expectCounting(reports, r.Entry.Gzip->Size);
    EXPECT_EQ(reports.back().first, r.Entry.Gzip->Size);
    EXPECT_EQ(entries().size(), 1u);
    // The next form expects to find exactly one entry in the folder.
    std::filesystem::remove(*got);
  }
  EXPECT_EQ(asked("/p"), 0);
}

// The gzip form needs both an address and a published size. Each release here lacks one of them
// and keeps the other, and neither may lead to a request for "/p.gz"; the two requests for "/p"
// are one per release.
TEST_F(DownloadTest, WithoutBothHalvesOfAGzipFormOnlyThePlainOneIsFetched) {
  Release noAddress = release();
  noAddress.GzipURL.clear();
  Release noVariant = release();
  noVariant.Entry.Gzip.reset();
  for (const Release& r : {noAddress, noVariant}) {
    auto got = download(r);
    ASSERT_TRUE(got) << got.error().Text();
    EXPECT_TRUE(files::Read(*got).value_or("") == program);
    expectCounting(reports, static_cast<int64_t>(program.size()));
    EXPECT_EQ(reports.back().first, static_cast<int64_t>(program.size()));
    std::filesystem::remove(*got);
  }
  EXPECT_EQ(asked("/p.gz"), 0);
  EXPECT_EQ(asked("/p"), 2);
}

// Each way a gzip form can be wrong: the plain form is fetched after it and counted from
// nothing; when the plain form fails too, both failures are told, the gzip one first.
TEST_F(DownloadTest, AFailedGzipFormFallsBackToThePlainOneOrTellsBoth) {
  const std::string gz = url("/p.gz");
  // One flipped bit keeps the length, so the size checks pass and only the digest can tell the two
  // programs apart.
  const std::string other = [&] {
    std::string changed = program;
    changed[program.size() / 2] ^= 1;
    return changed;
  }();
  struct Row {
    const char* name;
    std::string bytes;
    int status = 200;
    int64_t published = -1;  // the gzip size in the manifest; -1: that of the bytes
    std::string failure;     // the head of the gzip attempt's failure
    bool exact = true;       // the whole of it
  };
  // The rows reach different checks of an attempt. "cut short" publishes the full size, so the
  // inflating and not the count must notice it; "longer than published" publishes one byte too
  // few, so the count trips on the transfer. "inflates long" is one byte over, which the copy loop
  // has just enough room to see. "missing" fails on its status before any body is read. "not gzip"
  // is compared by its head only, because further detail follows the colon.
  const Row rows[] = {
      {"not gzip", program.substr(1), 200, -1, gz + ": archive: bad gzip data: ", false},
      {"cut short", packed.substr(0, packed.size() / 2), 200, static_cast<int64_t>(packed.size()),
       gz + ": archive: gzip data ends early"},
      {"longer than published", packed, 200, static_cast<int64_t>(packed.size()) - 1,
       gz + " is bigger than published"},
      {"another program", gzip(other), 200, -1,
       fmt::format("{}: sha256 {}, published {}", gz, sha256(other), sha256(program))},
      {"inflates short", gzip(std::string_view(program).substr(1)), 200, -1,
       fmt::format("{}: {} bytes of {}", gz, program.size() - 1, program.size())},
      {"inflates long", gzip(program + "!"), 200, -1, gz + " is bigger than published"},
      {"missing", "", 404, 100, gz + ": 404 Not Found"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    answer("/p.gz", row.bytes, row.status);
    Release r = release();
    r.Entry.Gzip->Size = row.published >= 0 ? row.published : static_cast<int64_t>(row.bytes.size());

    // The row before left a 500 at this path, so the good answer has to be put back.
    answer("/p", program);
    auto got = download(r);
    ASSERT_TRUE(got) << got.error().Text();
    EXPECT_TRUE(files::Read(*got).value_or("") == program);
    std::filesystem::remove(*got);
    const int64_t size = static_cast<int64_t>(program.size());
    // The plain attempt begins at the first report whose total is the program's size. In the
    // "missing" row no gzip byte was counted, so this is the very first report and the loop below
    // checks nothing.
    const auto restart =
        std::ranges::find_if(reports, [&](const auto& report) { return report.second == size; });
    ASSERT_NE(restart, reports.end());
    for (auto report = reports.begin(); report != restart; ++report)
      EXPECT_EQ(report->second, r.Entry.Gzip->Size);
    expectCounting(std::span(restart, reports.end()), size);
    // A count carried over from the gzip attempt would end above the program's size.
    EXPECT_EQ(reports.back().first, size);

    answer("/p", "down", 500);
    auto both = download(r);
    ASSERT_FALSE(both);
    const std::string text = both.error().Text();
    // The two failures are joined by a line break, and the gzip failures expected here hold none
    // themselves, so the first break separates them.
    const size_t lineBreak = text.find('\n');
    ASSERT_NE(lineBreak, std::string::npos) << text;
    if (row.exact) {
      EXPECT_EQ(text.substr(0, lineBreak), row.failure);
    } else {
      EXPECT_TRUE(text.starts_with(row.failure)) << text;
    }
    EXPECT_EQ(text.substr(lineBreak + 1), url("/p") + ": 500 Internal Server Error");
    // Both attempts made a temporary of their own, and neither may remain.
    EXPECT_TRUE(entries().empty());
  }
}

TEST_F(DownloadTest, ThePlainFormIsHeldToItsPublishedSizeAndDigest) {
  const std::string p = url("/p");
  // The digest is compared as text with lower-case hex, so even the right digest fails when
  // published in upper case.
  const std::string upper = [&] {
    std::string digest = sha256(program);
    for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return digest;
  }();
  const int64_t size = static_cast<int64_t>(program.size());
  struct Row {
    const char* name;
    std::string bytes;
    int64_t size;
    std::string digest;
    std::string failure;
  };
  // "a byte changed" keeps the length and so gets as far as the digest, while the rows one byte
  // longer or shorter stop at the size. An empty `failure` marks the row that must succeed, a file
  // of a single byte.
  const Row rows[] = {
      {"one byte longer", program + "!", size, sha256(program), p + " is bigger than published"},
      {"one byte shorter", program.substr(1), size, sha256(program),
       fmt::format("{}: {} bytes of {}", p, size - 1, size)},
      {"a byte changed", "?" + program.substr(1), size, sha256(program),
       fmt::format("{}: sha256 {}, published {}", p, sha256("?" + program.substr(1)), sha256(program))},
      {"upper-case digest", program, size, upper,
       fmt::format("{}: sha256 {}, published {}", p, sha256(program), upper)},
      {"one byte", "x", 1, sha256("x"), ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    answer("/p", row.bytes);
    Release r = release();
    // Without this address the plain form is the only attempt, so the failure text is one line and
    // can be compared whole.
    r.GzipURL.clear();
    r.Entry.Size = row.size;
    r.Entry.Sha256 = row.digest;
    auto got = download(r);
    if (row.failure.empty()) {
      ASSERT_TRUE(got) << got.error().Text();
      EXPECT_TRUE(files::Read(*got).value_or("") == row.bytes);
      std::filesystem::remove(*got);
    } else {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().Text(), row.failure);
    }
    EXPECT_TRUE(entries().empty());
  }
}

TEST_F(DownloadTest, AFolderThatCannotTakeTheFileAsksNothing) {
  // The temporary is created before the request is sent, so a folder that does not exist must fail
  // with no server asked. The null progress is an empty function, which Download accepts.
  auto got = Download({}, nullptr, root() / "missing", 10s, nullptr, release());
  ASSERT_FALSE(got);
  EXPECT_TRUE(got.error().Text().starts_with("the new version cannot be written next to the client: "))
      << got.error().Text();
  EXPECT_EQ(asked("/p.gz") + asked("/p"), 0);
}

// A server that sends its answers with pauses: the headers and one part, then each further part
// after its pause. Each connection is served on a thread of its own; a pause ends early when
// the test is over.
class PausingServer {
 public:
  // An empty `bytes` with a long pause makes a connection that is accepted but never answered.
  struct Step {
    std::string bytes;
    std::chrono::milliseconds pause{0};  // before these bytes
  };
  using Script = std::vector<Step>;

  explicit PausingServer(std::map<std::string, Script> scripts) : scripts_(std::move(scripts)) {
    // Port 0 lets the system choose a free port, so tests running side by side do not collide;
    // url() reads the chosen one from the listener.
    auto listener = net::ListenTcp("127.0.0.1:0");
    EXPECT_TRUE(listener) << listener.error().Text();
    listener_ = std::move(*listener);
    accepting_ = std::thread([this] {
      // Accept fails once the destructor closes the listener, and that ends the loop. The lambda
      // owns the stream, so the connection lasts as long as its thread's work.
      while (auto stream = listener_->Accept()) {
        std::lock_guard lock(mutex_);
        serving_.emplace_back([this, s = std::shared_ptr<net::Stream>(std::move(*stream))] { serve(*s); });
      }
    });
  }
  ~PausingServer() {
    // The order matters: the flag ends the pauses, closing ends the accepting, and only after that
    // thread is joined can no further serving thread be added.
    over_ = true;
    listener_->Close();
    accepting_.join();
    std::vector<std::thread> serving;
    {
      std::lock_guard lock(mutex_);
      serving.swap(serving_);
    }
    // Joined without the lock, because serve takes mutex_ itself and would otherwise wait for it
    // forever.
    for (auto& thread : serving) thread.join();
  }

  std::string url(std::string_view path) const {
    return fmt::format("http://{}{}", listener_->Address(), path);
  }
  int asked(const std::string& path) {
    std::lock_guard lock(mutex_);
    return asked_[path];
  }

  // The answer's headers and body, cut into parts with pauses between them.
  static Script Paced(std::string_view body, size_t parts, std::chrono::milliseconds pause) {
    // The headers are a step of their own and promise the whole body, so a client that has only
    // some parts knows that more is due.
    Script script{
        {fmt::format("HTTP/1.1 200 OK\r\nContent-Length: {}\r\nConnection: close\r\n\r\n", body.size()),
         0ms}};
    // Rounded up so that no extra part is left over: 2625761 bytes in 12 parts gives 218814 each
    // and 218807 for the last. `parts` must not be 0. The first part has no pause, so 12 parts
    // mean 11 pauses.
    const size_t part = (body.size() + parts - 1) / parts;
    for (size_t at = 0; at < body.size(); at += part)
      script.push_back({std::string(body.substr(at, part)), at == 0 ? 0ms : pause});
    return script;
  }

 private:
  void serve(net::Stream& stream) {
    std::string request;
    std::array<uint8_t, 4096> buffer{};
    // The request may arrive in several reads; the blank line ends its headers. A client that
    // leaves earlier is not counted as having asked.
    while (request.find("\r\n\r\n") == std::string::npos) {
      auto got = stream.Read(buffer);
      if (!got) return;
      request.append(reinterpret_cast<const char*>(buffer.data()), *got);
    }
    // Takes what stands between the first two spaces of the request line: "/p" from "GET /p
    // HTTP/1.1".
    const size_t from = request.find(' ') + 1;
    const std::string path = request.substr(from, request.find(' ', from) - from);
    Script script;
    {
      std::lock_guard lock(mutex_);
      ++asked_[path];
      // The script is copied under the lock and played without it, so a long pause holds up
      // neither other connections nor asked().
      script = scripts_.contains(path) ? scripts_[path]
                                       : Script{{"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"}};
    }
    for (const Step& step : script) {
      // Sleeping in slices of 5 ms lets a pause of an hour end soon after the destructor sets the
      // flag.
      for (auto until = std::chrono::steady_clock::now() + step.pause;
           !over_ && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(5ms);
      if (over_ || !stream.Write(step.bytes)) return;
    }
  }

  std::map<std::string, Script> scripts_;
  std::unique_ptr<net::Listener> listener_;
  std::atomic<bool> over_{false};
  std::mutex mutex_;
  std::map<std::string, int> asked_;
  std::thread accepting_;
  std::vector<std::thread> serving_;
};

TEST_F(DownloadTest, AStallHeadsTheMessageButASteadyTrickleNeverStalls) {
  // The pauses are a fraction of this limit or an hour, so a slow machine does not blur which
  // transfers stall.
  const auto stall = clock::TestLimit(600ms);
  const auto never = std::chrono::hours(1);
  PausingServer server({
      {"/half", PausingServer::Paced(program, 2, never)},
      {"/silent", {{"", never}}},
      {"/trickle", PausingServer::Paced(program, 12, stall / 6)},
      {"/half.gz", PausingServer::Paced(packed, 2, never)},
  });

  for (const char* path : {"/half", "/silent"}) {
    SCOPED_TRACE(path);
    Release r = release();
    r.URL = server.url(path);
    r.GzipURL.clear();
    const auto started = std::chrono::steady_clock::now();
    auto got = download(r, stall);
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(got);
    EXPECT_TRUE(got.error().Is(kStalled)) << got.error().Text();
    // Once headers have come, the failure is wrapped with the address, which then follows the
    // cause. "/silent" fails while still waiting for headers, where no address is added, so only
    // the cause is checked.
    const std::string head = std::string(path) == "/half" ? "the download stopped coming: " + r.URL + ": "
                                                          : "the download stopped coming: ";
    EXPECT_TRUE(got.error().Text().starts_with(head)) << got.error().Text();
    // The lower bound shows that the limit was waited out, the upper one that the server's pause
    // of an hour was not.
    EXPECT_GE(took, stall);
    EXPECT_LT(took, stall + clock::TestLimit(2s));
    EXPECT_TRUE(entries().empty());
  }

  // Twelve parts, each well within the limit, taking twice the limit in all.
  Release slow = release();
  slow.URL = server.url("/trickle");
  slow.GzipURL.clear();
  // Eleven pauses of a sixth of the limit add up to more than the limit itself, so this passes
  // only if arriving bytes restart the timer.
  auto trickled = download(slow, stall);
  ASSERT_TRUE(trickled) << trickled.error().Text();
  EXPECT_TRUE(files::Read(*trickled).value_or("") == program);
  std::filesystem::remove(*trickled);

  // A stalled gzip form gives way to the plain one.
  Release stalledGzip = slow;
  stalledGzip.GzipURL = server.url("/half.gz");
  auto fellBack = download(stalledGzip, stall);
  ASSERT_TRUE(fellBack) << fellBack.error().Text();
  EXPECT_TRUE(files::Read(*fellBack).value_or("") == program);
  // One request came from the trickled download and one from the fallback. The plain attempt has a
  // stall timer of its own, so the time lost on the gzip form does not count against it.
  EXPECT_EQ(server.asked("/trickle"), 2);
}

TEST_F(DownloadTest, TheCallersStopEndsTheDownloadAndTriesNoPlainForm) {
  PausingServer server({{"/half.gz", PausingServer::Paced(packed, 2, std::chrono::hours(1))}});
  Release r = release();
  r.GzipURL = server.url("/half.gz");
  // This server has no script for "/p", but it counts the request before answering 404, so the
  // zero below would reveal an attempt at the plain form.
  r.URL = server.url("/p");
  tasks::StopSource source;
  std::thread stopper([&] {
    std::this_thread::sleep_for(200ms);
    source.Stop();
  });
  const auto started = std::chrono::steady_clock::now();
  // The stall limit of 30 s lies far beyond the stop at 200 ms, so the failure can only come from
  // the caller.
  auto got = download(r, 30s, source.Token());
  // Joined before the first ASSERT, which may return from the test: destroying a thread that is
  // still joinable ends the whole program.
  stopper.join();
  ASSERT_FALSE(got);
  EXPECT_TRUE(got.error().Is(kCancelled)) << got.error().Text();
  EXPECT_FALSE(got.error().Is(kStalled));
  // A line break would mean that two attempts' failures were joined.
  EXPECT_EQ(got.error().Text().find('\n'), std::string::npos) << got.error().Text();
  EXPECT_LT(std::chrono::steady_clock::now() - started, clock::TestLimit(3s));
  EXPECT_EQ(server.asked("/p"), 0);
  EXPECT_TRUE(entries().empty());
}

}  // namespace
}  // namespace tarvik::selfupdate
