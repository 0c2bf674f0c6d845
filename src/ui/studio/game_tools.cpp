/*
 * Gives the companion its tools for the running game: telling where the GM is, asking the GM to
 * mark a place, and taking the GM somewhere. The constructor hooks them into the studio and the
 * destructor unhooks them. Game and panel state is touched on the frame loop, so a tool body hops
 * there through OnLoop for short steps and does its long waits outside it. A marked place comes
 * back through a one-slot queue shared by the Picker and the waiting tool. A shared gate holds off
 * closing while a tool is running.
 */
#include "ui/studio/game_tools.h"

#include <fmt/format.h>

#include "foundation/json/json.h"
#include "foundation/text/times.h"
#include "foundation/text/words.h"
#include "ui/play/play_host.h"
#include "ui/studio/chat.h"
#include "ui/studio/panel.h"
#include "ui/studio/shaping.h"

namespace tarvik::studiomode {
namespace {

const std::string kWhereDescription =
    "Dónde está el GM ahora en el juego: mapa (número y nombre), x, y, hacia dónde mira, si está en el "
    "borrador, qué pestaña del panel de Studio tiene abierta, qué está inspeccionando, y las criaturas (con "
    "su número de criatura), objetos del piso y jugadores que tiene cerca, con su posición. Usala antes de "
    "tocar un mapa o algo que dependa del lugar.";
const std::string kWhereSchema = R"({"type":"object","properties":{}})";

// It promises "cancelado" as an answer and names the tool donde_estoy, so it has to change
// together with Select and List.
const std::string kSelectDescription =
    "Le pide al GM que marque un lugar en el mundo: el juego le muestra \"¿DÓNDE QUERÉS LA SELECCIÓN?\" con "
    "tu texto, y él hace click en un tile (tipo punto) o arrastra un rectángulo (tipo area) y confirma. "
    "Devuelve {mapa, x1, y1, x2, y2} (un punto: x1 = x2, y1 = y2) o \"cancelado\". Espera hasta que el GM "
    "conteste (unos minutos como mucho). Usala cuando el pedido es sobre un lugar y no sabés cuál; \"acá\" "
    "es donde está el GM (donde_estoy): eso no se pregunta.";
// The property names must match the keys in SelectInput.
const std::string kSelectSchema =
    R"({"type":"object","properties":{"texto":{"type":"string","description":"qué querés que marque, corto: \"¿Dónde va el bosque?\""},"tipo":{"type":"string","enum":["punto","area"],"description":"punto (un tile) o area (un rectángulo); punto si no se dice"}},"required":["texto"]})";

const std::string kGotoDescription =
    "Lleva al GM (teletransporte) a un lugar del mundo en que está (el del borrador si está ahí): a mapa, x, "
    "y; o al lado de la criatura viva más cercana de un número de criatura (criatura), o adonde nace si no "
    "hay ninguna. Usala para mostrarle al GM lo que cambiaste.";
// Nothing is marked as required because either criatura or the three coordinates will do; Goto
// checks that itself.
const std::string kGotoSchema =
    R"({"type":"object","properties":{"mapa":{"type":"integer","minimum":1,"description":"número de mapa"},"x":{"type":"integer","minimum":1},"y":{"type":"integer","minimum":1},"criatura":{"type":"integer","minimum":1,"description":"número de criatura, en vez de mapa, x, y"}}})";

struct SelectInput {
  std::string Texto, Tipo;
  static constexpr auto Fields(auto& f) {
    return f("texto", &SelectInput::Texto), f("tipo", &SelectInput::Tipo);
  }
};
// Zero stands for a key that was not given, which works because the schema's minimum is 1 for all
// four.
struct GotoInput {
  int64_t Mapa = 0, X = 0, Y = 0, Criatura = 0;
  static constexpr auto Fields(auto& f) {
    return f("mapa", &GotoInput::Mapa), f("x", &GotoInput::X), f("y", &GotoInput::Y),
           f("criatura", &GotoInput::Criatura);
  }
};

// What asking to mark gave, on the frame loop.
struct Asked {
  // Set only when Error is empty.
  AnswerQueue Queue;
  std::string Error;
};

// Bounds the hop that takes an unanswered banner down, so that a busy loop cannot keep the tool
// from returning.
constexpr clock::Nanos kWithdrawLimit = clock::kSecond;
// How often Goto looks whether the GM has moved.
constexpr clock::Nanos kWatchEvery = 50 * clock::kMillisecond;

// Empty input is read as an empty object, so a call without arguments reaches the tool's own
// checks ("falta el texto…") instead of failing as broken JSON.
template <class T>
Result<T> decoded(std::string_view input) {
  Result<T> in = json::Decode<T>(input.empty() ? std::string_view("{}") : input);
  if (!in) return Fail(in.error().Wrap("la entrada"));
  return in;
}

}  // namespace

GameTools::GameTools(Studio& studio, Panel& panel) : studio_(studio), panel_(panel) {
  studio_.Situation = [this](const Studio&) { return Situation(); };
  studio_.Tools = [this](Studio&) { return List(); };
}

// The hooks capture this, so they go first and no new tools can be handed out; Close then waits
// for the calls still running.
GameTools::~GameTools() {
  studio_.Situation = nullptr;
  studio_.Tools = nullptr;
  Close();
}

// The exclusive lock is granted only when no tool holds the gate, so once this returns no body is
// running and later calls fail with kNoSession. Closing twice does no harm.
void GameTools::Close() {
  std::unique_lock hold(gate_->mutex);
  gate_->closed = true;
}

// The callable has its own handle on the gate and reads it before touching this, so a tool kept
// after Close gets an error and never reaches the object.
std::function<Result<std::string>(const tasks::StopToken&, std::string_view)> GameTools::held(Run run) {
  return [gate = gate_, this, run](const tasks::StopToken& context,
                                   std::string_view input) -> Result<std::string> {
    // Shared, so several tools can run at once, and held for the whole run, since Close counts on
    // that.
    std::shared_lock hold(gate->mutex);
    if (gate->closed) return Fail("{}", kNoSession);
    return (this->*run)(context, input);
  };
}

std::vector<studio::Tool> GameTools::List() {
  std::vector<studio::Tool> tools = {
      {.Name = "donde_estoy",
       .Description = kWhereDescription,
       .Input = kWhereSchema,
       .Run = held(&GameTools::Where)},
      {.Name = "pedir_seleccion",
       .Description = kSelectDescription,
       .Input = kSelectSchema,
       .Run = held(&GameTools::Select)},
      {.Name = "ir_a", .Description = kGotoDescription, .Input = kGotoSchema, .Run = held(&GameTools::Goto)},
  };
  // The session's tools come after the three above; without a session the list is just those.
  if (const StudioSession* session = studio_.Session())
    tools.insert(tools.end(), session->Tools.begin(), session->Tools.end());
  return tools;
}

std::string GameTools::LookingShown() const {
  const Tab* shown = panel_.Shown();
  return shown != nullptr ? shown->Looking() : std::string();
}

// Reads the studio, the panel and the game, so it belongs on the frame loop; Where and Goto reach
// it through OnLoop.
Place GameTools::Here() const {
  const Showing showing{
      .On = studio_.On(), .Draft = studio_.Draft(), .Tab = studio_.Tab, .Looking = LookingShown()};
  return studiomode::Here(studio_.Game(), showing);
}

void GameTools::open(std::unique_ptr<Picker> picker) {
  // Out of the slot before it ends: its end may open another request, which this one replaces.
  while (panel_.Pointer) std::exchange(panel_.Pointer, nullptr)->End(studio_);
  // Only now is the slot sure to be empty. The keyboard is then taken from any text box, in the
  // panel and in the game, so that typing does not go on behind the request.
  panel_.Pointer = std::move(picker);
  panel_.Keyboard().Drop();
  if (host_ != nullptr) host_->EndTyping();
}

// Runs on the frame loop. The queue returned is also the request's identity: DropSelect uses it to
// recognise the picker.
Result<AnswerQueue> GameTools::Ask(std::string_view text, bool area) {
  const clientcore::Game* game = studio_.Game();
  if (!studio_.On() || game == nullptr || !game->Ready()) return Fail("{}", kNotInStudio);
  const std::string prompt(text::TrimSpace(text));
  // Room for one selection, so the answer can be left there even when nobody is receiving at that
  // moment.
  auto queue = std::make_shared<tasks::Channel<Selection>>(1);
  open(std::make_unique<Picker>(Picker::Request{.Prompt = prompt, .Area = area, .Answer = queue}));
  Chat(studio_.Game()->Console,
       fmt::format("{} te pide que marques {}: {}", kCompanion, area ? "un área" : "un lugar", prompt));
  return queue;
}

// For callers already on the loop: the selection goes to done instead of a queue, and nothing is
// written to the chat.
void GameTools::Pick(std::string title, std::string_view text, bool area,
                     std::function<void(Studio&, const Selection&)> done) {
  open(std::make_unique<Picker>(Picker::Request{.Title = std::move(title),
                                                .Prompt = std::string(text::TrimSpace(text)),
                                                .Area = area,
                                                .Done = std::move(done)}));
}

void GameTools::EndSelect() {
  if (dynamic_cast<Picker*>(panel_.Pointer.get()) == nullptr) return;
  // Taken out of the slot before it ends, as in open, but here a request that its end opens stays.
  std::exchange(panel_.Pointer, nullptr)->End(studio_);
}

// Removes the picker without calling its End, and only when it answers this very queue; a newer
// request that has taken its place is left alone and gives false.
bool GameTools::DropSelect(const AnswerQueue& queue) {
  const auto* picker = dynamic_cast<const Picker*>(panel_.Pointer.get());
  if (picker == nullptr || !picker->Answers(queue)) return false;
  panel_.Pointer.reset();
  return true;
}

// Empty when the call fails, which is different from a list with nothing in it.
std::optional<std::vector<Thing>> GameTools::NearOnServer(const tasks::StopToken& context) const {
  Result<studio::Reply> around = studio_.Call(context, kCallLimit, {.Op = "around", .Limit = 8});
  if (!around) return std::nullopt;
  return FromServer(around->Around);
}

Result<std::string> GameTools::Where(const tasks::StopToken& context, std::string_view) {
  // The place is copied on the loop; the server is asked afterwards, outside it, so the frame does
  // not wait for the reply.
  TRY(Place place, OnLoop<Place>(context, studio_, [this](Studio&) { return Here(); }));
  if (place.Map == 0) return Fail("el GM todavía no está en el mundo");
  // The server's list replaces the one Here found, even when it is empty; if the call failed, the
  // local one stays.
  if (auto near = NearOnServer(context)) place.Near = std::move(*near);
  return json::Encode(place);
}

// Checks the input before anything appears on the GM's screen, asks on the loop, then waits for
// the mark on the tool's own side.
Result<std::string> GameTools::Select(const tasks::StopToken& context, std::string_view input) {
  TRY(const SelectInput in, decoded<SelectInput>(input));
  const std::string prompt(text::TrimSpace(in.Texto));
  if (prompt.empty()) return Fail("falta el texto para el GM");
  if (!in.Tipo.empty() && in.Tipo != "punto" && in.Tipo != "area") return Fail("el tipo es punto o area");
  const bool area = in.Tipo == "area";
  TRY(const Asked asked, OnLoop<Asked>(context, studio_, [this, prompt, area](Studio&) {
        Result<AnswerQueue> queue = Ask(prompt, area);
        // A refusal is carried out of the loop as text, so it is told apart from a failure of the
        // hop itself, which TRY returns.
        return queue ? Asked{.Queue = *queue} : Asked{.Error = queue.error().Text()};
      }));
  if (!asked.Error.empty()) return Fail("{}", asked.Error);
  // The wait ends with an answer, a closed queue, the kMarkWait limit or the caller's own stop;
  // the code below tells these apart.
  Result<Selection> answer = asked.Queue->Receive(context.WithTimeout(studio_.Clock(), kMarkWait));
  if (answer) {
    if (answer->Cancelled) return std::string("cancelado");
    return json::Encode(*answer);
  }
  // A request that ended without an answer (the studio closing) is a cancel.
  if (answer.error().Is(kClosed)) return std::string("cancelado");
  // Given up: the banner goes when it still is this request's.
  (void)OnLoop<bool>(tasks::StopToken().WithTimeout(studio_.Clock(), kWithdrawLimit), studio_,
                     [this, queue = asked.Queue](Studio&) { return DropSelect(queue); });
  // A caller that stopped gets its own error here; past this line only the time limit is left. The
  // banner was withdrawn first, with a fresh token, because the caller's may already have run out.
  TRY_VOID(context.Check());
  return "cancelado: el GM no marcó nada en " + text::FormatDuration(std::chrono::nanoseconds(kMarkWait));
}

// Asks the server for the move, then watches the client's position until it changes, so the answer
// tells where the GM was seen to be.
Result<std::string> GameTools::Goto(const tasks::StopToken& context, std::string_view input) {
  TRY(const GotoInput in, decoded<GotoInput>(input));
  studio::Request request{.Op = "goto"};
  // The creature's number wins when coordinates are given too.
  if (in.Criatura > 0) {
    request.Kind = "npc";
    request.Num = in.Criatura;
  } else {
    if (in.Mapa < 1 || in.X < 1 || in.Y < 1)
      return Fail("decime mapa, x e y (mayores que cero), o un número de criatura");
    request.Map = in.Mapa;
    request.X = in.X;
    request.Y = in.Y;
  }
  const auto here = [&] { return OnLoop<Place>(context, studio_, [this](Studio&) { return Here(); }); };
  // Taken before the call, or a quick move could already be in it and the loop below would see no
  // change.
  TRY(const Place before, here());
  if (!before.Studio) return Fail("{}", kNotInStudio);
  TRY_VOID(studio_.Call(context, kCallLimit, request));
  // The watch is timed from the server's reply, so a slow call does not use it up.
  const clock::Nanos answered = studio_.Clock().Now();
  Place seen = before;
  // A change in map, x or y ends the wait. Going from map 1 (50, 50) to that same place changes
  // nothing, so the loop runs for all of kMoveWatch and the answer gives the unchanged position.
  while (seen.Map == before.Map && seen.X == before.X && seen.Y == before.Y &&
         studio_.Clock().Now() - answered < kMoveWatch) {
    TRY_VOID(context.Sleep(kWatchEvery));
    TRY(seen, here());
  }
  // Uses the place seen and not the one requested, since a request by creature has no coordinates
  // to repeat.
  return fmt::format("Listo: el GM está en el mapa {}{}, x {}, y {}.", seen.Map, Named(seen.Name), seen.X,
                     seen.Y);
}

}  // namespace tarvik::studiomode
