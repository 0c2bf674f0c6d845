// Accounts, the directory and the signed requests of game servers, against a scripted service.
#include <gtest/gtest.h>

#include "foundation/buildinfo/buildinfo.h"
#include "foundation/json/json.h"
#include "foundation/text/encoding.h"
#include "online/idclient/client.h"
#include "online/idclient/service_testing.h"

namespace tarvik::idclient {
namespace {

// Fixed time, half a second past a whole one, so signed requests carry a timestamp the tests can
// predict.
class FixedWall final : public clock::Wall {
 public:
  clock::WallTime Now() const override { return {.UnixNanos = 1'700'000'000'500'000'000}; }
};
// The fixed wall's time in whole seconds, as requests send and sign it; the half second is
// dropped.
constexpr int64_t kAt = 1'700'000'000;

// Long enough for the listing's hash rule, which asks for 64 characters; 'h' is no hex digit, and
// the rule accepts it.
const std::string kHash(64, 'h');

// A listing that passes every rule, with no engine and not unlisted. Tests change single fields of
// it, so a refusal comes from the field they changed.
Listing listing() { return {"Mi Servidor", "game.example:7666", "ferrow", kHash, "cc-by", "", false}; }

// The request's body as a generic value, and the signature it carries checked over `message`.
json::Value bodyOf(const http::ServerRequest& request) { return json::Parse(request.body).value(); }
// Gives a string member's text and any other value as JSON, so 5 reads "5" and true reads "true".
// The marker for a missing key keeps it apart from a key sent with an empty string.
std::string member(const json::Value& object, std::string_view key) {
  for (const auto& m : object.Members()) {
    if (m.Key == key) return m.Val.IsString() ? m.Val.Text() : json::Write(m.Val).value();
  }
  return "<absent>";
}
// Takes the hex signature out of the body and verifies it against the expected text. A body
// without one yields "<absent>", which is not hex, so the result is false and not a crash.
bool signs(const crypto::KeyPair& key, const http::ServerRequest& request, std::string_view message) {
  const auto bytes = text::ParseHex(member(bodyOf(request), "signature"));
  if (!bytes) return false;
  const auto signature = crypto::Signature::From(*bytes);
  return signature && crypto::Verify(key.Public, message, *signature);
}

// GoogleTest builds a new fixture for each test, so the scripted answers, recorded requests and
// key pair are not shared between tests.
class AccountsTest : public ::testing::Test {
 protected:
  // The client points at the fixture's wall and must not outlive the fixture.
  Client client() const { return Client{.URL = service_.URL(), .Clock = &wall_}; }
  ScriptedService service_;
  FixedWall wall_;
  crypto::KeyPair key_ = *crypto::GenerateKeyPair();
};

TEST_F(AccountsTest, PeopleEndpointsSendTheirKeysAndReadTheirAnswers) {
  // One answer serves all the calls up to the characters: each reads only its own members, "id"
  // for the new account, "session" and "name" for the login, "token" for the entry.
  service_.Data(R"({"id":"acc1","session":"s1","name":"Ana","token":"t1"})");
  const Client c = client();
  EXPECT_EQ(c.CreateAccount({}, "a@b.c", "Ana", "pw<1>").value(), "acc1");
  EXPECT_EQ(service_.Last().body, R"({"email":"a@b.c","name":"Ana","password":"pw\u003c1\u003e"})");
  EXPECT_EQ(service_.Last().target, "/v1/accounts");
  ASSERT_TRUE(c.Verify({}, "a@b.c", "123456"));
  EXPECT_EQ(service_.Last().body, R"({"code":"123456","email":"a@b.c"})");
  EXPECT_EQ(service_.Last().target, "/v1/accounts/verify");
  ASSERT_TRUE(c.Forgot({}, "a@b.c"));
  EXPECT_EQ(service_.Last().target, "/v1/password/forgot");
  ASSERT_TRUE(c.Reset({}, "a@b.c", "9", "new"));
  EXPECT_EQ(service_.Last().body, R"({"code":"9","email":"a@b.c","password":"new"})");
  const auto session = c.LogIn({}, "a@b.c", "pw");
  ASSERT_TRUE(session);
  EXPECT_EQ(session->Token, "s1");
  EXPECT_EQ(session->Name, "Ana");
  // Logging in has no session yet, and an empty one must add no header at all, not an empty
  // "Bearer ".
  EXPECT_EQ(service_.Last().HeaderValue("Authorization"), std::nullopt);
  ASSERT_TRUE(c.LogOut({}, "s1"));
  EXPECT_EQ(service_.Last().method, "DELETE");
  EXPECT_EQ(service_.Last().HeaderValue("Authorization"), "Bearer s1");
  EXPECT_EQ(c.Entry({}, "s1", "srv/1").value(), "t1");
  EXPECT_EQ(service_.Last().body, R"({"server":"srv/1"})");
  EXPECT_EQ(service_.Last().HeaderValue("Authorization"), "Bearer s1");

  service_.Data(
      R"({"characters":[{"server":"s","serverName":"S","online":true,"name":"Ana","level":3,"seen":9}]})");
  const auto characters = c.Characters({}, "s1");
  ASSERT_TRUE(characters);
  ASSERT_EQ(characters->size(), 1u);
  EXPECT_EQ((*characters)[0].ServerName, "S");
  EXPECT_EQ((*characters)[0].Level, 3);
  EXPECT_EQ((*characters)[0].Seen, 9);
  // Neither a missing list nor a null one is an error; both read as no characters.
  for (const char* empty : {"{}", R"({"characters":null})"}) {
    service_.Data(empty);
    EXPECT_TRUE(c.Characters({}, "s1").value().empty());
  }

  // The screens branch on the status of a refusal.
  service_.Answer(403, R"({"ok":false,"error":"unconfirmed","message":"Confirm your e-mail first."})");
  const auto refused = c.LogIn({}, "a@b.c", "pw");
  ASSERT_FALSE(refused);
  // The status is found on the typed Error carried inside the general one. The text shows the
  // message and not the code "unconfirmed", because a message wins when both are sent.
  EXPECT_EQ(refused.error().Find<Error>()->Status, 403);
  EXPECT_EQ(refused.error().Text(), "tarvik-id: Confirm your e-mail first.");
}

TEST_F(AccountsTest, TheDirectoryListsAndFindsServersEscapingTheirIdentifiers) {
  service_.Data(
      R"({"servers":[{"id":"a","key":"k","name":"A","address":"h:1","players":4,"beat":"2025-05-01T12:00:00Z","online":true,"unlisted":true}]})");
  const auto servers = client().Servers({});
  ASSERT_TRUE(servers) << servers.error().Text();
  ASSERT_EQ(servers->size(), 1u);
  EXPECT_EQ((*servers)[0].Players, 4);
  EXPECT_TRUE((*servers)[0].Unlisted);
  EXPECT_EQ(text::Rfc3339((*servers)[0].Beat), "2025-05-01T12:00:00Z");

  service_.Data(R"({"id":"a/b","name":"AB"})");
  // The id asked for holds a slash and a question mark, and the target below shows both escaped.
  // The answer is taken as it comes, though its id differs from the one asked for.
  EXPECT_EQ(client().Server({}, "a/b?c").value().Name, "AB");
  EXPECT_EQ(service_.Last().target, "/v1/servers/a%2Fb%3Fc");

  // The record writes its keys in order, unlisted only when set.
  Server plain{.ID = "x"};
  // Empty strings and zero numbers are still written, and a beat that was never set goes out as
  // year 1. Only "unlisted" is left out when false.
  EXPECT_EQ(
      json::Encode(plain).value(),
      R"({"id":"x","key":"","name":"","address":"","base":"","hash":"","flags":"","engine":"","players":0,"beat":"0001-01-01T00:00:00Z","online":false})");
}

TEST_F(AccountsTest, KeysAreParsedAndAnEmptyOrBadListFails) {
  const std::string hex = text::Hex(key_.Public.Bytes);
  // The key is wrapped in spaces inside its string, so this also shows that parsing tolerates
  // blanks around the hex.
  service_.Data(R"({"keys":[" )" + hex + R"( "]})");
  const auto keys = client().Keys({});
  ASSERT_TRUE(keys) << keys.error().Text();
  EXPECT_EQ(keys->at(0), key_.Public);
  // An empty list, a missing list and null data all end in the same failure, so a caller needs to
  // handle just one case.
  for (const char* none : {R"({"keys":[]})", "{}", "null"}) {
    service_.Data(none);
    const auto empty = client().Keys({});
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().Text(), "tarvik-id: no keys");
  }
  // A valid key comes first, which shows that a single bad entry fails the call instead of being
  // skipped.
  service_.Data(R"({"keys":[")" + hex + R"(","abc"]})");
  const auto bad = client().Keys({});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Text(), R"(identity: "abc" is not a public key)");
}

TEST_F(AccountsTest, SignedTextsAreTheTagAndTheLines) {
  const buildinfo::SignedTextTags tags = buildinfo::Tags();
  Listing l = listing();
  l.Engine = "motor-2";
  // The engine is set, yet this text leaves it out; only the next form carries it, on a line
  // between the flags and the time.
  EXPECT_EQ(RegisterMessage(l, 5),
            std::string(tags.Register) + "\nMi Servidor\ngame.example:7666\nferrow\n" + kHash + "\ncc-by\n5");
  EXPECT_EQ(RegisterEngineMessage(l, 5), std::string(tags.RegisterEngine) +
                                             "\nMi Servidor\ngame.example:7666\nferrow\n" + kHash +
                                             "\ncc-by\nmotor-2\n5");
  l.Engine.clear();
  // With no engine the unlisted text keeps an empty line in its place, so the lines after it do
  // not move up.
  EXPECT_EQ(RegisterUnlistedMessage(l, 5), std::string(tags.RegisterUnlisted) +
                                               "\nMi Servidor\ngame.example:7666\nferrow\n" + kHash +
                                               "\ncc-by\n\nunlisted\n5");
  EXPECT_EQ(BeatMessage("s/1", 3, "hh", 5), std::string(tags.Beat) + "\ns/1\n3\nhh\n5");
  const CharacterReport reports[] = {{"Ana <1>", "Maga", 4, 99}};
  // The reports are signed as one line of JSON after the time, with the same escaping as in
  // request bodies; no reports at all are signed as "[]".
  EXPECT_EQ(CharactersMessage("s", "acc", reports, 5),
            std::string(tags.Characters) + "\ns\nacc\n5\n" +
                R"([{"name":"Ana \u003c1\u003e","class":"Maga","level":4,"seen":99}])");
  EXPECT_EQ(CharactersMessage("s", "acc", {}, 5), std::string(tags.Characters) + "\ns\nacc\n5\n[]");
  // A set drops equal values, so a size of five proves that no two kinds of signed text share a
  // tag.
  const std::set<std::string_view> distinct = {tags.Register, tags.RegisterEngine, tags.RegisterUnlisted,
                                               tags.Beat, tags.Characters};
  EXPECT_EQ(distinct.size(), 5u);
}

TEST_F(AccountsTest, RegistrationSignsWhatItSendsAndRetriesOnlyAListedEngineRefusedWith400) {
  struct Row {
    std::string engine;
    bool unlisted;
    int status;  // of the first answer
    size_t attempts;
  };
  // Only the first row is tried twice: listed, with an engine, refused with 400. Each of the next
  // three changes one of those conditions, and the last is accepted at once.
  const Row rows[] = {{"motor-2", false, 400, 2},
                      {"motor-2", true, 400, 1},
                      {"motor-2", false, 409, 1},
                      {"", false, 400, 1},
                      {"motor-2", false, 200, 1}};
  for (const Row& row : rows) {
    ScriptedService service;
    int answered = 0;
    // Only the first request gets the row's refusal; any later one is accepted, so an unwanted
    // retry would show in the number of requests.
    service.Answer([&](const http::ServerRequest&) -> http::ServerResponse {
      if (answered++ == 0 && row.status != 200) {
        return {row.status, {}, "application/json", R"({"ok":false,"error":"motor"})"};
      }
      return {200, {}, "application/json", R"({"ok":true,"data":{"id":"srv-9"}})"};
    });
    Listing l = listing();
    l.Engine = row.engine;
    l.Unlisted = row.unlisted;
    const Client c{.URL = service.URL(), .Clock = &wall_};
    const auto id = c.Register({}, key_.Private, l);
    const auto requests = service.Requests();
    // An assertion that stops the test, since the checks below index the requests by position.
    ASSERT_EQ(requests.size(), row.attempts) << row.engine << row.unlisted << row.status;
    // Success means accepted at once or on the second try: the 409 row makes one attempt and
    // fails, the first row makes two and succeeds.
    EXPECT_EQ(bool(id), row.status == 200 || row.attempts == 2);
    const json::Value first = bodyOf(requests[0]);
    EXPECT_EQ(member(first, "key"), text::Hex(key_.Public.Bytes));
    EXPECT_EQ(member(first, "at"), std::to_string(kAt));
    // A listed server without an engine leaves the key out, while an unlisted one sends it even
    // when empty, matching the empty line in its signed text.
    EXPECT_EQ(member(first, "engine"), row.unlisted || !row.engine.empty() ? row.engine : "<absent>");
    EXPECT_EQ(member(first, "unlisted"), row.unlisted ? "true" : "<absent>");
    EXPECT_TRUE(signs(key_, requests[0], RegistrationMessage(l, kAt)));
    // The retry drops the engine, which changes the signed text, so the second request needs a new
    // signature over the plain register message; reusing the first would not verify.
    if (row.attempts == 2) {
      EXPECT_EQ(id.value(), "srv-9");
      EXPECT_EQ(member(bodyOf(requests[1]), "engine"), "<absent>");
      l.Engine.clear();
      EXPECT_TRUE(signs(key_, requests[1], RegisterMessage(l, kAt)));
    }
  }
  // Keys go out in byte order.
  ScriptedService service;
  service.Data(R"({"id":"x"})");
  Listing l = listing();
  l.Unlisted = true;
  ASSERT_TRUE((Client{.URL = service.URL(), .Clock = &wall_}.Register({}, key_.Private, l)));
  EXPECT_TRUE(service.Last().body.starts_with(
      R"({"address":"game.example:7666","at":1700000000,"base":"ferrow","engine":"","flags":"cc-by","hash":")"))
      << service.Last().body;
  // The quote at the start closes the signature's value, so "unlisted" comes straight after it as
  // the last key.
  EXPECT_TRUE(service.Last().body.ends_with(R"(","unlisted":true})")) << service.Last().body;
}

TEST_F(AccountsTest, HeartbeatsAndReportsAreSignedAndAddressedAsTheServiceExpects) {
  ASSERT_TRUE(client().Beat({}, key_.Private, "s/1", 3, kHash));
  EXPECT_EQ(service_.Last().target, "/v1/servers/s/1/beat");
  // The signature is copied from the body itself, so this line checks only the layout; whether it
  // is valid is checked next.
  EXPECT_EQ(service_.Last().body, R"({"at":1700000000,"hash":")" + kHash + R"(","players":3,"signature":")" +
                                      member(bodyOf(service_.Last()), "signature") + "\"}");
  EXPECT_TRUE(signs(key_, service_.Last(), BeatMessage("s/1", 3, kHash, kAt)));

  // With no reports the body still carries "characters":[] and the signature covers that empty
  // list.
  ASSERT_TRUE(client().ReportCharacters({}, key_.Private, "s/1", "acc", {}));
  EXPECT_EQ(service_.Last().target, "/v1/servers/s%2F1/characters");
  EXPECT_TRUE(
      service_.Last().body.starts_with(R"({"account":"acc","at":1700000000,"characters":[],"signature":")"));
  EXPECT_TRUE(signs(key_, service_.Last(), CharactersMessage("s/1", "acc", {}, kAt)));
  const CharacterReport reports[] = {{"Ana", "Maga", 4, 99}};
  ASSERT_TRUE(client().ReportCharacters({}, key_.Private, "s/1", "acc", reports));
  EXPECT_TRUE(signs(key_, service_.Last(), CharactersMessage("s/1", "acc", reports, kAt)));
  // The same request checked against an empty list must fail, which proves that the reports are
  // part of what is signed.
  EXPECT_FALSE(signs(key_, service_.Last(), CharactersMessage("s/1", "acc", {}, kAt)));
}

// Each row spoils one field of a valid listing and expects the exact text. The lengths sit just
// past the limits: 33 characters for a name, 101 for a base, 63 and 65 for the hash.
TEST(Listing, EachRuleRefusesWithItsText) {
  struct Row {
    void (*change)(Listing&);
    std::string want;
  };
  const Row rows[] = {
      {[](Listing& l) { l.Name = "Ab"; }, R"(el nombre del servidor "Ab" debe tener de 3 a 32 caracteres)"},
      {[](Listing& l) { l.Name = std::string(33, 'a'); },
       "el nombre del servidor \"" + std::string(33, 'a') + "\" debe tener de 3 a 32 caracteres"},
      {[](Listing& l) { l.Name = " Abc"; },
       R"(el nombre del servidor " Abc" no puede empezar ni terminar con espacios ni tener dos seguidos)"},
      {[](Listing& l) { l.Name = "Abc\u00a0"; },
       R"(el nombre del servidor "Abc\u00a0" no puede empezar ni terminar con espacios ni tener dos seguidos)"},
      {[](Listing& l) { l.Name = "A  bc"; },
       R"(el nombre del servidor "A  bc" no puede empezar ni terminar con espacios ni tener dos seguidos)"},
      {[](Listing& l) { l.Name = "Ab*c"; },
       R"(el nombre del servidor "Ab*c" tiene '*': solo se permiten letras, números, espacios y .,-_'()&!:+#/)"},
      {[](Listing& l) { l.Name = "Ab\tc"; },
       R"(el nombre del servidor "Ab\tc" tiene '\t': solo se permiten letras, números, espacios y .,-_'()&!:+#/)"},
      {[](Listing& l) { l.Address = "game.example:0"; },
       R"(la dirección del servidor "game.example:0" no es host:puerto)"},
      {[](Listing& l) { l.Address = "game.example:70000"; },
       R"(la dirección del servidor "game.example:70000" no es host:puerto)"},
      {[](Listing& l) { l.Address = ":7666"; }, R"(la dirección del servidor ":7666" no es host:puerto)"},
      {[](Listing& l) { l.Address = "game.example"; },
       R"(la dirección del servidor "game.example" no es host:puerto)"},
      {[](Listing& l) { l.Address = "::1:80"; }, R"(la dirección del servidor "::1:80" no es host:puerto)"},
      {[](Listing& l) { l.Address = std::string(249, 'h') + ":7666"; },
       "la dirección del servidor \"" + std::string(249, 'h') + ":7666\" no es host:puerto"},
      {[](Listing& l) { l.Base = ""; }, "falta la base del servidor o es demasiado larga"},
      {[](Listing& l) { l.Base = std::string(101, 'b'); }, "falta la base del servidor o es demasiado larga"},
      {[](Listing& l) { l.Hash = std::string(63, 'h'); }, "el hash de la base no tiene 64 caracteres"},
      {[](Listing& l) { l.Hash = std::string(65, 'h'); }, "el hash de la base no tiene 64 caracteres"},
      {[](Listing& l) { l.Flags = std::string(101, 'f'); }, "las marcas de licencia pasan de 100 caracteres"},
      {[](Listing& l) { l.Engine = "Motor"; }, R"(el motor del servidor "Motor" no es un código de motor)"},
      {[](Listing& l) { l.Engine = std::string(65, 'm'); },
       "el motor del servidor \"" + std::string(65, 'm') + "\" no es un código de motor"},
  };
  for (const Row& row : rows) {
    Listing l = listing();
    row.change(l);
    EXPECT_EQ(l.Problem(), row.want);
  }
  // Length counts characters, not bytes: "Éa" takes three bytes in UTF-8 but is two characters and
  // is refused, while "Éab" passes below.
  EXPECT_EQ(ServerNameProblem("Éa"), R"(el nombre del servidor "Éa" debe tener de 3 a 32 caracteres)");
  // Accepted names include letters and digits outside ASCII, such as the Arabic digit in "Serv ٣",
  // and the shortest allowed length, three.
  for (const char* name : {"Ñoño", "Mundo (2) de Ana & Co.", "Serv ٣", "Éab", "abc"}) {
    Listing l = listing();
    l.Name = name;
    EXPECT_EQ(l.Problem(), "") << name;
  }
  // An IPv6 host needs its brackets, as "::1:80" above is refused without them; ports 1 and 65535
  // are both accepted.
  for (const char* address : {"[::1]:7666", "10.0.0.1:1", "h:65535"}) {
    Listing l = listing();
    l.Address = address;
    EXPECT_EQ(l.Problem(), "") << address;
  }
  Listing l = listing();
  // The limit covers host and port together: 247 + 5 bytes pass here, while 249 + 5, or 254, are
  // refused above.
  l.Address = std::string(247, 'h') + ":7666";  // 252 bytes
  EXPECT_EQ(l.Problem(), "");
  l.Engine = std::string(64, 'm');
  EXPECT_EQ(l.Problem(), "");
}

}  // namespace
}  // namespace tarvik::idclient
