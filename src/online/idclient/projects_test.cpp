// The projects endpoints: paths and queries, the checked version download, blobs and branch moves.
#include <gtest/gtest.h>

#include "online/idclient/client.h"
#include "online/idclient/service_testing.h"

namespace tarvik::idclient {
namespace {

// Every field but the message is fixed, so two calls with the same message give equal manifests
// and the tests can build the expected value afresh. The angle brackets of the default message
// matter to the branch test, which expects them escaped in the request.
repos::Manifest manifest(std::string message = "Primera <versión>") {
  repos::Manifest m;
  m.Project = "equipo/mundo-1";
  m.Message = std::move(message);
  m.Author = {"equipo", "Equipo"};
  m.Time = "2025-05-01T12:00:00Z";
  m.Files = {{"mapas/1.map", std::string(64, 'a'), 10, false}};
  return m;
}

TEST(Projects, PathsAndQueriesAreEscapedAndOrdered) {
  ScriptedService service;
  const Client c = service.client();
  struct Row {
    std::function<void()> call;
    std::string target;
  };
  // The order of the rows counts: the checks after the loop pick requests by index, where 7 is
  // DeleteProject, 8 is Quota and 9 is Packs. A new row belongs at the end. In queries a space
  // becomes a plus sign, while in paths a slash becomes %2F.
  const Row rows[] = {
      {[&] { (void)c.Projects({}, "s", ""); }, "/v1/projects"},
      {[&] { (void)c.Projects({}, "s", "ana maría"); }, "/v1/projects?owner=ana+mar%C3%ADa"},
      {[&] { (void)c.Project({}, "s", "ana", "a/b?c"); }, "/v1/projects/ana/a%2Fb%3Fc"},
      {[&] { (void)c.Versions({}, "s", "ana", "p", 0, ""); }, "/v1/projects/ana/p/versions"},
      {[&] { (void)c.Versions({}, "s", "ana", "p", 20, "abc"); },
       "/v1/projects/ana/p/versions?before=abc&limit=20"},
      {[&] { (void)c.Versions({}, "s", "ana", "p", 5, ""); }, "/v1/projects/ana/p/versions?limit=5"},
      {[&] { (void)c.Versions({}, "s", "ana", "p", -1, "x y"); }, "/v1/projects/ana/p/versions?before=x+y"},
      {[&] { (void)c.DeleteProject({}, "s", "ana", "p"); }, "/v1/projects/ana/p"},
      {[&] { (void)c.Quota({}, "s"); }, "/v1/quota"},
      {[&] { (void)c.Packs({}); }, "/v1/packs"},
      {[&] { (void)c.Pack({}, "fer/row", "h#1"); }, "/v1/packs/fer%2Frow/h%231"},
      {[&] { (void)c.Blob({}, "s", "ana", "p", "ab/c"); }, "/v1/projects/ana/p/blobs/ab%2Fc"},
      {[&] { (void)c.SetRef({}, "s", "ana", "p", "main/x", manifest().Canonical(), ""); },
       "/v1/projects/ana/p/refs/main%2Fx"},
  };
  // The calls' results are dropped, since only the target that reached the service is compared.
  for (const Row& row : rows) {
    row.call();
    EXPECT_EQ(service.Last().target, row.target);
  }
  EXPECT_EQ(service.Requests()[7].method, "DELETE");
  // Packs passes an empty session and so sends no header, while Quota passes "s" and sends it as a
  // bearer token.
  EXPECT_EQ(service.Requests()[9].HeaderValue("Authorization"), std::nullopt);
  EXPECT_EQ(service.Requests()[8].HeaderValue("Authorization"), "Bearer s");
}

TEST(Projects, RecordsComeFromTheData) {
  ScriptedService service;
  const Client c = service.client();
  service.Data(R"({"owner":"ana","name":"p","refs":{"main":"abc"},"bytes":12,"versions":2})");
  const auto project = c.CreateProject({}, "s", "p", "Título", true);
  ASSERT_TRUE(project) << project.error().Text();
  EXPECT_EQ(project->Refs.at("main"), "abc");
  EXPECT_EQ(project->Bytes, 12);
  // The keys go out in byte order, not in the order of the arguments, and the accented letter
  // stays as it is.
  EXPECT_EQ(service.Last().body, R"({"name":"p","public":true,"title":"Título"})");

  service.Data(R"({"maxFiles":3,"uploadedToday":5000000000})");
  // Five thousand million does not fit in 32 bits, so this fails if the field is ever narrowed.
  EXPECT_EQ(c.Quota({}, "s").value().UploadedToday, 5'000'000'000);

  // The canonical text is itself JSON, so it can be pasted into the list; what is decoded from it
  // must equal the manifest it was made from.
  service.Data(R"({"versions":[)" + manifest().Canonical() + "]}");
  EXPECT_EQ(c.Versions({}, "s", "ana", "p", 0, "").value().at(0), manifest());

  service.Data(R"({"upload":["a"],"packs":["b"]})");
  const auto missing = c.MissingFiles({}, "s", "ana", "p", {});
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->Upload, std::vector<std::string>{"a"});
  // Nothing in the answer fills this list, and it stays empty without failing the call.
  EXPECT_TRUE(missing->Refused.empty());
  EXPECT_EQ(service.Last().body, R"({"files":[]})");
}

TEST(Projects, AVersionMustBeExactlyTheCanonicalBytesOfThatIdentifier) {
  ScriptedService service;
  const Client c = service.client();
  const repos::Manifest m = manifest();
  const std::string id = m.ID();
  // The body is the bare canonical text without an envelope, unlike what Data sends.
  service.Answer(200, m.Canonical(), "application/json");
  EXPECT_EQ(c.Version({}, "s", "ana", "p", id).value(), m.Canonical());
  EXPECT_EQ(service.Last().target, "/v1/projects/ana/p/versions/" + id);

  // Swapping two keys of the author, or adding a space after the opening brace as below, keeps the
  // JSON value and changes only its bytes. If the searched text were not there, replace would
  // throw instead of leaving the manifest as it was.
  std::string reordered = m.Canonical();
  reordered.replace(reordered.find(R"("account":"equipo","name":"Equipo")"),
                    std::string_view(R"("account":"equipo","name":"Equipo")").size(),
                    R"("name":"Equipo","account":"equipo")");
  std::string spaced = m.Canonical();
  spaced.insert(1, " ");
  // The other bodies are a trailing newline, a proper manifest with another identifier, an object
  // without fields and text that is not JSON. All six must give the same error.
  const std::string wrongBytes[] = {reordered, spaced,    m.Canonical() + "\n", manifest("otra").Canonical(),
                                    "{}",      "not json"};
  for (const std::string& body : wrongBytes) {
    service.Answer(200, body, "application/json");
    const auto got = c.Version({}, "s", "ana", "p", id);
    ASSERT_FALSE(got) << body;
    EXPECT_EQ(got.error().Text(), "tarvik-id: the version " + id + " that came is not that one");
  }

  // Exactly at the limit the body is read in full and refused for its content; the next answer,
  // one byte longer, is refused for its size. Together they fix the limit as inclusive.
  service.Answer(200, std::string(16 << 20, ' '), "application/json");
  EXPECT_EQ(c.Version({}, "s", "ana", "p", id).error().Text(),
            "tarvik-id: the version " + id + " that came is not that one");
  service.Answer(200, std::string((16 << 20) + 1, ' '), "application/json");
  EXPECT_EQ(c.Version({}, "s", "ana", "p", id).error().Text(),
            "tarvik-id: the version " + id + " is too large");

  // A refusal by the service comes back as its own error, with status and message, before any
  // check of the manifest.
  service.Answer(404, R"({"error":"no_version","message":"No such version."})");
  const auto refused = c.Version({}, "s", "ana", "p", id);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Find<Error>()->Status, 404);
  EXPECT_EQ(refused.error().Text(), "tarvik-id: No such version.");
}

TEST(Projects, BlobsStreamBothWays) {
  ScriptedService service;
  const Client c = service.client();
  const std::string content = "the bytes of a map";
  size_t at = 0;
  service.Answer(201, "");
  // Each call copies as much as fits and moves the position on, so the buffer may have any size.
  // Once all 18 bytes are given, it returns 0.
  ASSERT_TRUE(c.PutBlob(
      {}, "s", "ana", "p", "abc",
      [&](std::span<uint8_t> into) -> Result<size_t> {
        const size_t n = std::min(into.size(), content.size() - at);
        std::memcpy(into.data(), content.data() + at, n);
        at += n;
        return n;
      },
      int64_t(content.size())));
  EXPECT_EQ(service.Last().method, "PUT");
  EXPECT_EQ(service.Last().body, content);
  EXPECT_EQ(service.Last().HeaderValue("Content-Type"), "application/octet-stream");
  EXPECT_EQ(service.Last().HeaderValue("Content-Length"), std::to_string(content.size()));

  // An empty blob needs no reader, yet its length must still be sent.
  ASSERT_TRUE(c.PutBlob({}, "s", "ana", "p", "e3b0", nullptr, 0));
  EXPECT_EQ(service.Last().HeaderValue("Content-Length"), "0");

  // This body is not an envelope, so the error's text comes from the status instead.
  service.Answer(502, "<html>gateway</html>", "text/html");
  const auto refused = c.PutBlob({}, "s", "ana", "p", "abc", nullptr, 0);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Text(), "tarvik-id: 502 Bad Gateway");

  service.Answer(200, content, "application/octet-stream");
  auto blob = c.Blob({}, "s", "ana", "p", "abc");
  ASSERT_TRUE(blob);
  EXPECT_EQ(blob->Body.ReadAll(1000).value(), content);
}

TEST(Projects, BranchMovesEmbedTheManifestsInKeyOrder) {
  ScriptedService service;
  const Client c = service.client();
  service.Data(R"({"id":"new-id"})");
  const std::string first = manifest().Canonical();
  const std::string second = manifest("segunda").Canonical();
  EXPECT_EQ(c.SetRef({}, "s", "ana", "p", "main", first, "").value(), "new-id");
  std::string escaped = first;
  escaped.replace(escaped.find("<versión>"), std::string_view("<versión>").size(), "\\u003cversión\\u003e");
  EXPECT_EQ(service.Last().body, R"({"manifest":)" + escaped + R"(,"expect":""})");

  // The second manifest's message has no angle brackets, so it is expected unchanged; only the
  // ancestor appears in its escaped form.
  EXPECT_EQ(c.SetRefChain({}, "s", "ana", "p", "main", {first}, second, "old").value(), "new-id");
  EXPECT_EQ(service.Last().body,
            R"({"manifest":)" + second + R"(,"ancestors":[)" + escaped + R"(],"expect":"old"})");

  service.Answer(409, R"({"ok":false,"error":"ref_cambio","message":"La rama cambió."})");
  const auto moved = c.SetRef({}, "s", "ana", "p", "main", first, "old");
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().Find<Error>()->Code, "ref_cambio");
  EXPECT_FALSE(c.SetRef({}, "s", "ana", "p", "main", "not json", ""));
}

}  // namespace
}  // namespace tarvik::idclient
