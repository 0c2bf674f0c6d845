// The studio's carrier and the assistant's map tools against the stand-in's editor half, over
// real TLS through the client's own link, on a copy of the sample base.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>

#include "creator/gametools/look_tool.h"
#include "creator/studio/maptools.h"
#include "creator/studio/remote.h"
#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "foundation/json/json.h"
#include "game/clientcore/link.h"
#include "platform/image/codec.h"
#include "sample/standin/base_testing.h"
#include "sample/standin/standin.h"
#include "wire/identity/identity.h"
#include "wire/transport/dial.h"

namespace tarvik::standin {
namespace {

using protocol::StudioCall;
using protocol::StudioReply;
using namespace std::chrono_literals;

// Gives each test its own server on a fresh copy of the base, plus a carrier. A test calls
// connect() first, then talks through remote_ directly or through caller(), and looks at calls()
// to see what really reached the server.
class StudioTest : public files::TestFolder {
 protected:
  void SetUp() override {
    // Edits land on this copy. The original stays as it was, serves as the published game, and is
    // what a later test compares the copy with.
    std::filesystem::copy(SampleBaseFolder(), root() / "base", std::filesystem::copy_options::recursive);
    Options options;
    options.Folder = root() / "server";
    // The server gets the public half alone; connect() signs its tickets with the private one.
    options.Issuer = issuer_.Public;
    options.ServerID = "ferrow";
    options.Content = {.Base = "ferrow", .Hash = "sample"};
    // Both accounts may sign in, but only gm is a game master. The other serves the row where the
    // studio turns a player away.
    options.Accounts = {{"gm", {"Gm"}}, {"ana", {"Ana"}}};
    options.GameMasters = {"gm"};
    options.Studio = true;
    // State is where pending files and the history of changes gather; tests read both from there.
    options.Editing = {.Base = root() / "base", .State = root() / "state", .Published = SampleBaseFolder()};
    auto server = Server::Start(std::move(options), wall_);
    ASSERT_TRUE(server) << server.error().Text();
    server_ = std::move(*server);
  }

  // A link signed in as the account, with its studio replies handed to the carrier.
  void connect(std::string_view account = "gm") {
    // May be called again within a test: the new link replaces the old one, while the server, its
    // faults and the pins file carry on.
    auto conn = transport::Dial(server_->Address(), transport::PinFile{.Path = root() / "pins"});
    ASSERT_TRUE(conn) << conn.error().Text();
    auto link = clientcore::Link::Greet(std::move(*conn), {.Base = "ferrow", .Hash = "sample"});
    ASSERT_TRUE(link) << link.error().Text();
    link_ = std::move(*link);
    // The ticket's time comes from the same clock the server was started with, so both agree on
    // when it was issued.
    const auto issued =
        std::chrono::system_clock::time_point(std::chrono::nanoseconds(wall_.Now().UnixNanos));
    // The ticket names the server id from SetUp and the fingerprint of its key, which is why it
    // can be made only once the server runs.
    auto ticket =
        identity::Issue(issuer_.Private, account, "Nombre", "ferrow", server_->KeyFingerprint(), issued);
    ASSERT_TRUE(link_->Authenticate(*ticket));
    // Holds a bare pointer to the link that link_ owns. From the moment link_ is replaced until
    // this assignment the old pointer is dead, so no call may be running during connect().
    remote_.Send = [link = link_.get()](protocol::MessageRef m) { return link->Send(m); };
    // The link hands over any message here; those that are not studio replies are dropped.
    link_->OnStudio([deliver = remote_.Handler()](const protocol::Message& m) {
      if (const auto* part = m.As<StudioReply>()) deliver(*part);
    });
  }

  // The limit counts from this call, so a token made early has already spent part of its time.
  tasks::StopToken within(clock::Nanos limit) const { return tasks::StopToken().WithTimeout(clock_, limit); }
  // Wraps the raw carrier in the typed one, which takes a Request and gives back a Reply. It keeps
  // a pointer to the fixture, so it must not outlive the test.
  studio::Caller caller(clock::Nanos limit = 10 * clock::kSecond) {
    return studio::Calls([this](const tasks::StopToken& c, std::string_view d) { return remote_.Call(c, d); },
                         limit, clock_);
  }
  // The list grows over the whole test and is not cleared between calls, so the tests index it by
  // running position.
  std::vector<StudioCall> calls() const { return server_->ReceivedOf<StudioCall>(); }

  // Order matters here, as members go away in reverse: the carrier before the link it points to,
  // the link before the server, and the clocks last.
  clock::SystemWall wall_;
  clock::SystemMonotonic clock_;
  crypto::KeyPair issuer_ = *crypto::GenerateKeyPair();
  std::unique_ptr<Server> server_;
  std::unique_ptr<clientcore::Link> link_;
  studio::Remote remote_;
};

TEST_F(StudioTest, CarriesALongRequestInPartsAndPullsALongReply) {
  connect();
  // Exactly 12 MiB of request text: a check of a long document.
  const std::string head = R"({"op":"check","path":"docs/largo.txt","content":")", tail = R"("})";
  // The filler is the limit less the JSON around it, so the whole text sits exactly on the limit.
  const std::string request =
      head + std::string(studio::kMaxRequestBytes - head.size() - tail.size(), 'a') + tail;
  // 12 × 1024 × 1024 bytes. Written out so that a change of the constant shows up here.
  ASSERT_EQ(request.size(), 12'582'912u);
  auto reply = remote_.Call(within(60 * clock::kSecond), request);
  ASSERT_TRUE(reply) << reply.error().Text();
  EXPECT_EQ(*reply, R"({"ok":true})");
  auto sent = calls();
  // 12,582,912 bytes in 1024 parts makes 12,288 in each. It divides evenly, so the last part is
  // full as well and the size check in the loop needs no exception.
  ASSERT_EQ(sent.size(), 1024u);
  for (size_t i = 0; i < sent.size(); ++i) {
    ASSERT_EQ(sent[i].Part, i);
    ASSERT_EQ(sent[i].ID, 1u);
    // Set on all parts but the last, which is how the end of the request is told.
    ASSERT_EQ(sent[i].More, i + 1 < sent.size());
    ASSERT_FALSE(sent[i].Fetch);
    ASSERT_EQ(sent[i].Data.size(), protocol::kStudioPartBytes);
  }
  // One byte more goes nowhere.
  auto refused = remote_.Call(within(clock::kSecond), request + " ");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Text(), "studio: pedido demasiado largo");
  // The count has not moved, so the size was checked before the first part went out. The refused
  // call took no id either: the next one below is 2.
  EXPECT_EQ(calls().size(), 1024u);

  // A reply of three parts: the first pushed, two pulled.
  const std::string text = R"({"op":"read","path":"base.toml"})";
  auto whole = remote_.Call(within(10 * clock::kSecond), text);
  ASSERT_TRUE(whole) << whole.error().Text();
  // A third rounded up: a reply of 100 bytes gives parts of 34, 34 and 32. Without the 1 a
  // remainder would spill into a fourth.
  server_->Studio().PartBytes = whole->size() / 3 + 1;
  auto parted = remote_.Call(within(10 * clock::kSecond), text);
  ASSERT_TRUE(parted) << parted.error().Text();
  EXPECT_EQ(*parted, *whole);
  sent = calls();
  // After the 1024 parts come one message for the read whose reply fit whole, then three for the
  // read in parts: its request and two pulls.
  ASSERT_EQ(sent.size(), 1024u + 1 + 3);
  EXPECT_EQ(sent[1024].ID, 2u);
  EXPECT_EQ(sent[1025].ID, 3u);
  EXPECT_FALSE(sent[1025].Fetch);
  for (const size_t i : {1026u, 1027u}) {
    EXPECT_TRUE(sent[i].Fetch);
    EXPECT_EQ(sent[i].ID, 3u);
    // A pull names the reply part it wants. Part 0 came unasked, so message 1026 asks for part 1
    // and 1027 for part 2.
    EXPECT_EQ(sent[i].Part, i - 1025);
    EXPECT_TRUE(sent[i].Data.empty());
  }
}

TEST_F(StudioTest, EveryFailureReadsAsItsOwnText) {
  struct Row {
    std::string_view Name;
    // A plain function pointer is enough because the lambdas capture nothing; each one sets its
    // fault on the server's own switches.
    void (*Arm)(StudioFaults&);
    std::string_view Account;
    std::string_view Want;
  };
  // The first row arms nothing, as the account itself is the cause. The last three share one text:
  // a stale answer, silence and a lost connection all look to the caller like a reply that did not
  // come in time.
  const auto rows = std::to_array<Row>({
      {"refused player", [](StudioFaults&) {}, "ana", studio::kRefusedText},
      {"refused by the server", [](StudioFaults& f) { f.Refuse = true; }, "gm", studio::kRefusedText},
      {"out of order", [](StudioFaults& f) { f.OutOfOrder = true; }, "gm",
       "studio: llegó la parte 1 en vez de la 0"},
      {"stale id", [](StudioFaults& f) { f.StaleID = true; }, "gm", studio::kLateText},
      {"silence", [](StudioFaults& f) { f.Silent = true; }, "gm", studio::kLateText},
      {"dropped connection", [](StudioFaults& f) { f.Hangup = true; }, "gm", studio::kLateText},
  });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    StudioFaults& faults = server_->Studio();
    // One server serves all the rows, so the fault of the row before must be cleared or it would
    // decide this one too.
    faults.Refuse = faults.OutOfOrder = faults.StaleID = faults.Silent = faults.Hangup = false;
    // A new link for each row, as the account changes. It signs in before the fault is armed, so
    // the failure falls on the studio call and not on the way in.
    connect(row.Account);
    row.Arm(faults);
    const auto started = std::chrono::steady_clock::now();
    auto reply = caller(400 * clock::kMillisecond)(studio::Request{.Op = "hello"});
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().Text(), row.Want);
    if (row.Want == studio::kLateText) {
      EXPECT_TRUE(reply.error().Is(kTimeout));
      // Late rows must use up their whole limit. This also fixes that a dropped connection is not
      // reported any sooner than silence.
      EXPECT_GE(std::chrono::steady_clock::now() - started, 400ms);
    }
  }
  // The carrier's own deadline is the context's error.
  server_->Studio().Silent = true;
  connect();
  // Goes to the carrier without the typed caller around it, so the timeout seen here is the one
  // the stop token gives.
  auto late = remote_.Call(within(200 * clock::kMillisecond), R"({"op":"hello"})");
  ASSERT_FALSE(late);
  EXPECT_TRUE(late.error().Is(kTimeout));
}

TEST_F(StudioTest, HelloAnswersWhatTheGameIs) {
  connect();
  auto reply = caller()(studio::Request{.Op = "hello"});
  ASSERT_TRUE(reply) << reply.error().Text();
  EXPECT_TRUE(reply->OK);
  EXPECT_EQ(reply->Base, "ferrow");
  EXPECT_TRUE(reply->Draft);
  // Compares with the shortest form of the request, 14 bytes: fields left unset must not travel.
  EXPECT_EQ(calls().front().Data.size(), std::string_view(R"({"op":"hello"})").size());
}

TEST_F(StudioTest, ConfigListsKeysAndSetChangesOneValueInPlace) {
  connect();
  const studio::Caller call = caller();
  auto config = call({.Op = "config"});
  // Two things can go wrong and the message covers both: the call did not come back, which is the
  // Result's error, or the server answered with OK false and its own Error.
  ASSERT_TRUE(config && config->OK) << (config ? config->Error : config.error().Text());
  const auto intervals = std::ranges::find(config->Config, "rules/intervals.toml", &studio::ConfigFile::Path);
  ASSERT_NE(intervals, config->Config.end());
  EXPECT_TRUE(intervals->Live);
  const auto move = std::ranges::find(intervals->Entries, "move_ms", &studio::ConfigEntry::Key);
  ASSERT_NE(move, intervals->Entries.end());
  EXPECT_EQ(move->Value, "220");
  // The texts are a TOML file too, yet they are not offered as configuration; the last refused
  // request below tries to set a key in them all the same.
  EXPECT_EQ(std::ranges::count(config->Config, "text/es.toml", &studio::ConfigFile::Path), 0);

  const std::string path = "rules/intervals.toml";
  // The hash says which version of the file the change was made on. It comes from the listing, so
  // no read is needed before a set.
  auto set = call({.Op = "set", .Path = path, .Sha256 = intervals->Sha256, .Key = "move_ms", .Value = "250"});
  ASSERT_TRUE(set && set->OK) << (set ? set->Error : set.error().Text());
  auto read = call({.Op = "read", .Path = path});
  ASSERT_TRUE(read && read->Content);
  // The newline is part of the search, so a value such as 2500 would not pass for 250.
  EXPECT_NE(read->Content->find("move_ms = 250\n"), std::string::npos) << *read->Content;
  EXPECT_NE(read->Content->find("attack_ms = 1200\n"), std::string::npos) << "the other keys stay";
  // The answer to a set already carries the new hash, so a second change can follow without
  // reading the file again.
  EXPECT_EQ(set->Sha256, read->Sha256);

  // The same hash again is a stale one; a key that is not there and a value that is not TOML fail.
  for (const studio::Request& bad : {
           // The first request has a good key and value, which leaves the old hash as its one
           // fault. The two after it carry the current hash, so the refusal must come from the key
           // or the value.
           studio::Request{
               .Op = "set", .Path = path, .Sha256 = intervals->Sha256, .Key = "move_ms", .Value = "1"},
           studio::Request{.Op = "set", .Path = path, .Sha256 = read->Sha256, .Key = "nada", .Value = "1"},
           studio::Request{
               .Op = "set", .Path = path, .Sha256 = read->Sha256, .Key = "move_ms", .Value = "[1,"},
           studio::Request{
               .Op = "set", .Path = "text/es.toml", .Sha256 = read->Sha256, .Key = "a", .Value = "1"},
       }) {
    auto refused = call(bad);
    ASSERT_TRUE(refused);
    // A refusal is still an answer: the call succeeds and only OK is false.
    EXPECT_FALSE(refused->OK) << bad.Key << " " << bad.Value;
  }
}

TEST_F(StudioTest, FilesAreListedReadWrittenDeletedAndCheckedInTheDraft) {
  connect();
  const studio::Caller call = caller();
  auto files = call({.Op = "files"});
  ASSERT_TRUE(files && files->OK) << (files ? files->Error : files.error().Text());
  const auto data = std::ranges::find(files->Files, "server/data.json", &studio::File::Path);
  ASSERT_NE(data, files->Files.end());
  EXPECT_EQ(data->Section, "server");
  // Server-only files are live; what players download is not.
  EXPECT_TRUE(data->Live);
  const auto text = std::ranges::find(files->Files, "text/es.toml", &studio::File::Path);
  ASSERT_NE(text, files->Files.end());
  EXPECT_FALSE(text->Live);
  EXPECT_EQ(std::ranges::count(files->Files, "shared/maps/1.map", &studio::File::Path), 0)
      << "maps are the tools'";

  const std::string path = "text/es.toml";
  auto read = call({.Op = "read", .Path = path});
  ASSERT_TRUE(read && read->OK && read->Content);
  // Adds a notice at the end and keeps the rest, so the text differs from the base's and so does
  // its hash.
  const std::string changed = *read->Content + "\n[notices.nuevo]\ntext = \"hola\"\ntone = \"info\"\n";
  auto wrote = call({.Op = "write", .Path = path, .Content = changed, .Sha256 = read->Sha256});
  ASSERT_TRUE(wrote) << wrote.error().Text();
  ASSERT_TRUE(wrote->OK) << wrote->Error;
  // Follows from the file not being live: the write waits in the draft, and a read through the
  // studio shows it while the base's own file does not change.
  EXPECT_TRUE(wrote->Pending);
  EXPECT_EQ(wrote->Sha256, studio::Sum(changed));
  // Sends the hash from the first read, which the write above has made old. Accepting it would
  // silently undo that write.
  auto stale = call({.Op = "write", .Path = path, .Content = *read->Content, .Sha256 = read->Sha256});
  ASSERT_TRUE(stale);
  EXPECT_FALSE(stale->OK);
  EXPECT_EQ(stale->Error, "el archivo cambió desde que lo abriste: volvé a abrirlo");
  auto again = call({.Op = "read", .Path = path});
  ASSERT_TRUE(again && again->Content);
  EXPECT_EQ(*again->Content, changed);
  EXPECT_TRUE(again->Pending);
  EXPECT_EQ(*files::Read(root() / "base" / path), *read->Content) << "the base waits for publishing";

  // The hash to give is that of the draft's text. The one from the base stopped being valid with
  // the write.
  auto gone = call({.Op = "delete", .Path = path, .Sha256 = studio::Sum(changed)});
  ASSERT_TRUE(gone && gone->OK) << (gone ? gone->Error : gone.error().Text());
  auto missing = call({.Op = "read", .Path = path});
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->OK);

  auto checked = call({.Op = "check", .Path = "server/data.json", .Content = "{\n  \"a\": \n}"});
  ASSERT_TRUE(checked && checked->OK);
  ASSERT_EQ(checked->Problems.size(), 1u);
  EXPECT_EQ(checked->Problems[0].Line, 3);
  auto unknown = call({.Op = "volar"});
  ASSERT_TRUE(unknown);
  EXPECT_FALSE(unknown->OK);
  auto history = studio::Changes(root() / "state");
  ASSERT_TRUE(history);
  // The write and the delete. Reads, checks, the refused write and the unknown operation leave no
  // entry.
  ASSERT_EQ(history->size(), 2u);
  EXPECT_EQ(history->front().Who, "gm");
}

TEST_F(StudioTest, CallsAtOnceGoOneAfterTheOtherWithConsecutiveIDs) {
  connect();
  // Even the short hello reply now needs several pulls, which gives the four calls every chance to
  // mix if the carrier let them.
  server_->Studio().PartBytes = 16;  // several pulls for each reply
  std::vector<std::thread> tasks;
  // Filled with an error, so a task that did not run cannot pass for a success. The vector keeps
  // its size and each thread writes its own slot, so no lock is needed.
  std::vector<Result<std::string>> replies(4, Fail("not run"));
  for (size_t i = 0; i < replies.size(); ++i)
    tasks.emplace_back(
        [&, i] { replies[i] = remote_.Call(within(10 * clock::kSecond), R"({"op":"hello"})"); });
  // All must end before replies and the server's list are read.
  for (auto& t : tasks) t.join();
  for (const auto& r : replies) ASSERT_TRUE(r) << r.error().Text();
  // Each call's messages come whole before the next id's: its request, then its pulls in order.
  uint32_t id = 0;
  uint16_t part = 0;
  for (const StudioCall& c : calls()) {
    // A hello request fits in one message, so a message that is not a pull starts a new call: its
    // id must be the last plus 1, and the count of pulls goes back to 0.
    if (!c.Fetch) {
      EXPECT_EQ(c.ID, id + 1);
      id = c.ID;
      part = 0;
    } else {
      EXPECT_EQ(c.ID, id);
      // The first pull asks for part 1, as part 0 was pushed; from there each asks for the next.
      EXPECT_EQ(c.Part, ++part);
    }
  }
  EXPECT_EQ(id, 4u);
}

TEST_F(StudioTest, ACallWhoseDeadlinePassesWhileWaitingSendsNothing) {
  connect();
  // With no answer, the first call holds the carrier for its whole 600 ms.
  server_->Studio().Silent = true;
  auto first = std::async(std::launch::async, [&] {
    return remote_.Call(within(600 * clock::kMillisecond), R"({"op":"hello"})");
  });
  // Waits until the first request has arrived. Without this the second call might get in ahead and
  // be the one that is sent.
  ASSERT_TRUE(server_->WaitFor<StudioCall>(1));
  // Its 100 ms run out while the first is still waiting, so it ends in the queue, with nothing
  // written to the link.
  const auto second = remote_.Call(within(100 * clock::kMillisecond), R"({"op":"files"})");
  ASSERT_FALSE(second);
  EXPECT_TRUE(second.error().Is(kTimeout));
  // Getting the result also waits for the first call to end, which leaves the carrier free for the
  // last one.
  EXPECT_FALSE(first.get());
  EXPECT_EQ(calls().size(), 1u);
  // The next call takes the next id, as the waiting one never took one.
  server_->Studio().Silent = false;
  ASSERT_TRUE(remote_.Call(within(5 * clock::kSecond), R"({"op":"hello"})"));
  // The first call keeps id 1 although it timed out; ids are not given out again.
  EXPECT_EQ(calls().back().ID, 2u);
}

}  // namespace
}  // namespace tarvik::standin
namespace tarvik::standin {
namespace {

// The tools in the order an assistant might call them on the sample town; each row sees what
// the rows before it did to the draft.
TEST_F(StudioTest, MapToolsEditTheSampleTownThroughTheDraft) {
  connect();
  // Joins the general map tools and those for the prefabs of this base in one list, where the rows
  // look them up by name.
  auto tools = studio::MapTools(caller());
  for (auto& t : studio::GamePrefabTools(caller(), "ferrow")) tools.push_back(std::move(t));
  struct Row {
    std::string_view Tool, Input;
    std::string_view Want;  // the whole answer, or its start when it ends in "…"
  };
  // Some numbers to follow: the house covers 6 by 7 tiles, hence 42. The fence from 5,5 by 9,5 to
  // 9,9 has nine tiles, less the gap at 7,5. The wall at x 40 runs from y 72 to 87, so a fence
  // from 38,80 to 42,80 goes round below it and reaches y 88. The restored area holds the four
  // tiles blocked at 60,60, while the one painted at 45,45 lies outside it.
  const auto rows = std::to_array<Row>({
      {"mapa_leer", R"({"mapa":1,"x":45,"y":45,"ancho":3,"alto":2})",
       "Mapa 1 «Ferrow»: 100×100 tiles, 4 capas. Área x 45 a 47, y 45 a 46 (3×2).\nInfo: pvp no, música 1, "
       "zona "
       "city.\n\nCapa 1 (suelo, debajo de todo), gráficos (0 vacío):\n    45 46 47\n45: 10  9  9\n46:  9 10  "
       "9\n…"},
      {"mapa_pintar", R"({"mapa":1,"cambios":[{"x":45,"y":45,"capa":1,"grafico":9}]})",
       "Listo: cambiaron 1 tiles del mapa 1 (cambio 1 del historial, se deshace desde Cambios). Ya se ve en "
       "el "
       "borrador; llega a los jugadores al publicar y al reiniciar el servidor."},
      {"mapa_pintar", R"({"mapa":1,"cambios":[{"x":45,"y":45,"capa":1,"grafico":9}]})",
       "El mapa 1 ya estaba así: no cambió nada."},
      {"mapa_pintar", R"({"mapa":1,"cambios":[{"x":45,"y":45,"capa":1,"grafico":999999}]})",
       "la base no tiene el gráfico 999999"},
      {"mapa_bloquear", R"({"mapa":1,"x":60,"y":60,"ancho":2,"alto":2,"bloqueado":true})",
       "Listo: cambiaron 4 tiles del mapa 1 (cambio 2 del historial…"},
      {"mapa_poner_criatura", R"({"mapa":1,"x":60,"y":60,"criatura":3})", "el tile 60,60 está bloqueado"},
      {"mapa_poner_criatura", R"({"mapa":1,"x":62,"y":62,"criatura":3})",
       "Listo: el mapa 1 tiene la criatura 3 en 62,62 (cambio 3 del historial…"},
      {"mapa_poner_objeto", R"({"mapa":1,"x":63,"y":62,"objeto":21,"cantidad":2})",
       "Listo: el mapa 1 tiene 2 del objeto 21 en 63,62 (cambio 4 del historial…"},
      {"mapa_salida", R"({"mapa":1,"x":64,"y":62,"destino":{"mapa":2,"x":10,"y":10}})",
       "Listo: el mapa 1 tiene una salida en 64,62 al mapa 2 (10,10) (cambio 5 del historial…"},
      {"mapa_info", R"({"mapa":1,"info":{"name":"Ferrow Nuevo","pvp":true}})",
       "Listo: el mapa 1 tiene la info nueva (cambio 6 del historial…"},
      {"mapa_info", R"({"mapa":1,"info":{"nombre":"Ferrow"}})", "la info no sirve: …"},
      {"mapa_leer", R"({"mapa":1,"x":60,"y":60,"ancho":5,"alto":3})",
       "Mapa 1 «Ferrow Nuevo»: 100×100 tiles, 4 capas. Área x 60 a 64, y 60 a 62 (5×3).\nInfo: pvp sí, "
       "música 1, "
       "zona city.\n…"},
      {"mapa_restaurar", R"({"mapa":1,"x":59,"y":59,"ancho":7,"alto":5})",
       "Listo: el área del mapa 1 quedó como en el juego publicado (4 tiles; cambio 8 del historial)."},
      {"mapa_restaurar", R"({"mapa":1,"x":59,"y":59,"ancho":7,"alto":5})",
       "El área del mapa 1 ya está como en el juego publicado: no cambió nada."},
      {"mapa_terreno", R"({"mapa":1,"terreno":"agua","x":70,"y":70,"ancho":8,"alto":6})",
       "Listo: agua en el mapa 1 de 70,70 a 77,75 (bloques de 1)…"},
      {"mapa_terreno", R"({"mapa":1,"terreno":"arena","x":70,"y":70,"ancho":8,"alto":6})",
       "Listo: arena en el mapa 1…"},
      {"mapa_prefab", R"({"prefab":"casa-madera","mapa":1,"x":20,"y":80,"probar":true})",
       "«Casa de madera» entra en el mapa 1, de 20,80 a 25,86. La puerta quedaría en 23,86 y el tile de "
       "enfrente en "
       "23,87. No cambié nada: era una prueba."},
      {"mapa_prefab", R"({"prefab":"casa-madera","mapa":1,"x":20,"y":80})",
       "Listo: «Casa de madera» (casa-madera) en el mapa 1, de 20,80 a 25,86; cambiaron 42 tiles (cambio 11 "
       "del "
       "historial). Ya se ve en el borrador. La puerta está en 23,86; el tile de enfrente es 23,87: llevá el "
       "camino "
       "hasta ahí (mapa_trazo, desde o hasta). Mirá cómo quedó con mapa_ver."},
      {"mapa_prefab", R"({"prefab":"casa-madera","mapa":1,"x":21,"y":81,"probar":true})",
       "«Casa de madera» no entra en el mapa 1 de 21,81 a 26,87. Choca: …"},
      {"mapa_trazo", R"({"prefab":"calle-tierra","mapa":1,"desde":[23,87],"hasta":[30,90]})",
       "Listo: «Calle de tierra» (calle-tierra) en el mapa 1…"},
      {"mapa_trazo", R"({"prefab":"cerco-madera","mapa":1,"puntos":[[5,5],[9,5],[9,9]],"aberturas":[[7,5]]})",
       "Listo: «Cerco de madera» (cerco-madera) en el mapa 1, de 5,5 a 9,9; cambiaron 8 tiles (cambio 13 del "
       "historial)…"},
      {"mapa_bloquear", R"({"mapa":1,"x":40,"y":72,"ancho":1,"alto":16,"bloqueado":true})",
       "Listo: cambiaron 16 tiles del mapa 1 (cambio 14 del historial…"},
      {"mapa_trazo", R"({"prefab":"cerco-madera","mapa":1,"desde":[38,80],"hasta":[42,80]})",
       "Listo: «Cerco de madera» (cerco-madera) en el mapa 1, de 38,80 a 42,88;…"},
      {"mapa_relleno", R"({"prefab":"bosque","mapa":1,"x":10,"y":60,"ancho":8,"alto":8,"semilla":3})",
       "Listo: «Bosque» (bosque) en el mapa 1…"},
      {"mapa_leer", R"({"mapa":7})", "no hay un mapa 7"},
  });
  // The order of the rows is part of the test, as the answers quote the history number. A trial, a
  // refusal or a change that alters nothing takes none: after change 1 come two such rows, and
  // blocking is change 2. The restore answers 8 right after 6, so it takes two. A row added in the
  // middle shifts all the numbers after it.
  for (const Row& row : rows) {
    const auto tool = std::ranges::find(tools, row.Tool, &studio::Tool::Name);
    ASSERT_NE(tool, tools.end());
    const auto got = tool->Run({}, row.Input);
    // Answers and errors are compared as one text, so refusals fit in the same table.
    const std::string text = got ? *got : got.error().Text();
    if (row.Want.ends_with("…")) {
      // The mark is a single character but three bytes in UTF-8, so its length is taken from the
      // string and not written as 1.
      const std::string_view start = row.Want.substr(0, row.Want.size() - std::string_view("…").size());
      EXPECT_TRUE(text.starts_with(start)) << row.Tool << " " << row.Input << "\n" << text;
    } else {
      EXPECT_EQ(text, row.Want) << row.Tool << " " << row.Input;
    }
  }
  // A stamp over an exit does not go in; one over the trees just sown goes in when forced.
  const auto run = [&](std::string_view input) {
    const auto got = std::ranges::find(tools, "mapa_prefab", &studio::Tool::Name)->Run({}, input);
    return got ? *got : got.error().Text();
  };
  // The creature stands inside the house tried next, which from 28,72 covers up to 33,78.
  ASSERT_TRUE(std::ranges::find(tools, "mapa_poner_criatura", &studio::Tool::Name)
                  ->Run({}, R"({"mapa":1,"x":30,"y":75,"criatura":3})"));
  const std::string onCreature = run(R"({"prefab":"casa-madera","mapa":1,"x":28,"y":72,"probar":true})");
  EXPECT_NE(onCreature.find(" 30,75: una criatura"), std::string::npos) << onCreature;
  // The wood was sown from 10,60 to 17,67, so this house falls among its trees. Without forcing,
  // one tree is enough to refuse it, and the text is the one stamp() writes.
  const std::string inTrees = run(R"({"prefab":"casa-madera","mapa":1,"x":10,"y":60})");
  EXPECT_TRUE(inTrees.starts_with("«Casa de madera» no entra en 10,60: ")) << inTrees;
  const std::string forced = run(R"({"prefab":"casa-madera","mapa":1,"x":11,"y":61,"forzar":true})");
  // The house at 11,61 lies wholly within the wood. It goes in because each clash is a layer 3
  // piece, and the answer names the pieces from stamp()'s Removed list.
  EXPECT_NE(forced.find(" Sacó para hacer lugar: lo de la capa 3 en "), std::string::npos) << forced;

  // Tiles wait in the draft, the base's grid untouched; the server's own records are live.
  const std::string grid = "shared/maps/1.map";
  // Compares the edited copy with the original byte by byte, after all the painting above.
  EXPECT_EQ(*files::Read(root() / "base" / grid), *files::Read(SampleBaseFolder() / grid));
  EXPECT_TRUE(std::filesystem::exists(root() / "state" / "pending" / grid));
  auto server = files::Read(root() / "base" / "server" / "maps" / "1.json");
  ASSERT_TRUE(server);
  // The new name was set through mapa_info and is already in the base's file, unlike the tiles.
  EXPECT_NE(server->find("Ferrow Nuevo"), std::string::npos);
  auto history = studio::Changes(root() / "state");
  ASSERT_TRUE(history);
  ASSERT_FALSE(history->empty());
  // Ids count from 1 without holes, so the last equals the number of changes.
  EXPECT_EQ(history->back().ID, int64_t(history->size()));
  EXPECT_TRUE(std::ranges::any_of(*history, &studio::Change::Pending));
  EXPECT_FALSE(std::ranges::all_of(*history, &studio::Change::Pending)) << "server records are live";
}

TEST_F(StudioTest, TheMapPictureCrossesTheRealLink) {
  connect();
  auto art = graficos::LoadArt(root() / "base");
  ASSERT_TRUE(art) << art.error().Text();
  const studio::Tool look = gametools::LookTool(caller(), *art);
  auto shown = look.Show({}, R"({"mapa":1,"x":35,"y":30,"ancho":40,"alto":30})");
  ASSERT_TRUE(shown) << shown.error().Text();
  // Corners are inclusive: 35 + 40 - 1 = 74 and 30 + 30 - 1 = 59.
  EXPECT_TRUE(shown->front().Text.starts_with("Mapa 1 (Ferrow), de 35,30 a 74,59.")) << shown->front().Text;
  // The answer has two pieces, the text first and then the encoded picture, which is decoded here
  // to show that its bytes arrived complete.
  auto picture = image::Decode(std::as_bytes(std::span(shown->at(1).Image)));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), 1314);
  EXPECT_EQ(picture->Height(), 976);
  // One request, for the area with its border: 44 columns and 38 rows.
  const auto sent = calls();
  ASSERT_FALSE(sent.empty());
  std::string request;
  // Joins the data of all messages before searching, so the test does not depend on where the
  // carrier cuts a request.
  for (const auto& part : sent) request.append(part.Data.begin(), part.Data.end());
  // The border is uneven. Columns run from 33 to 76, two more on each side; rows run from 28 to
  // 65, two more above and six below.
  EXPECT_NE(request.find(R"("area":{"map":1,"x":33,"y":28,"w":44,"h":38})"), std::string::npos) << request;
}

}  // namespace
}  // namespace tarvik::standin
