/*
 * Runs the home screen's model one frame at a time. Update() has poll() take what the background
 * jobs have finished, steps the timers and the probe, and then gives the input to the topmost
 * layer: own games work, a dialog, or the current tab. Jobs work on copies of the callbacks and
 * values they need, and their results reach the model in poll() and updateReach(). Choosing a
 * server leads to Read(), which visits it; Play() waits for that visit through pending_, start()
 * launches the install, and poll() hands the outcome over. Once gone_ is set, Update() takes
 * neither results nor input.
 */
#include "ui/home/home.h"

#include <algorithm>

#include "foundation/text/unicode.h"
#include "ui/home/layout.h"

namespace tarvik::home {
namespace {

constexpr clock::Nanos kDirectoryLimit = 15 * clock::kSecond;
constexpr clock::Nanos kVisitLimit = 120 * clock::kSecond;
constexpr clock::Nanos kProbeLimit = 2 * clock::kSecond;
// Counted in frames: at 60 a second the server list is read again after 30 seconds, and two clicks
// pair up within half a second.
constexpr int kRelistFrames = 1800;
constexpr int kDoubleClickFrames = 30;

bool sameName(std::string_view a, std::string_view b) { return text::ToLower(a) == text::ToLower(b); }

std::string trimmed(std::string_view s) {
  // Only these four characters are cut; other Unicode spaces stay in the text.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// The prefix alone is 6 characters long, so at least one more must follow. updateReach() does not
// probe these ids.
bool localId(std::string_view id) { return id.starts_with("local-") && id.size() > 6; }

}  // namespace

Home::Home(Services services, tasks::Crew& crew, const clock::Monotonic& clock, std::string message,
           uint64_t now)
    : services_(std::move(services)), crew_(crew), clock_(clock) {
  frame = now;
  originals.Value = services_.Originals;
  notice = {std::move(message), false, now};
  loadServers();
  loadCharacters();
  // own is declared above services_, crew_ and clock_ and so is built before them, with no more
  // than a reference to this object. Its first Load() has to wait for the constructor's body,
  // where they are set.
  own.Load();
}

// blank_ stands in when the shell supplies no preferences, so callers need no test of their own.
const clientcore::Prefs& Home::Prefs() const { return services_.Prefs ? services_.Prefs() : blank_; }

void Home::change(const std::function<void(clientcore::Prefs&)>& edit) {
  if (services_.Change) services_.Change(edit);
}

Context Home::limited(clock::Nanos timeout) const { return Context().WithTimeout(clock_, timeout); }

std::string Home::idProblem(const Error& error) const {
  return services_.IdProblem ? services_.IdProblem(error) : error.Text();
}

void Home::Say(std::string message, bool failed) { notice = {std::move(message), failed, frame}; }

void Home::loadServers() {
  const std::vector<std::string> unlisted = Prefs().Unlisted;
  const auto servers = services_.Servers;
  const auto lookup = services_.Lookup;
  // One context serves the list and the lookups after it, so together they share the 15 seconds.
  const Context context = limited(kDirectoryLimit);
  listing_ = tasks::Job<std::vector<Server>>::Start(
      crew_, [unlisted, servers, lookup, context](const tasks::StopToken&) -> Result<std::vector<Server>> {
        if (!servers) return Fail("no hay un directorio de servidores");
        TRY(std::vector<Server> list, servers(context));
        for (const std::string& id : unlisted) {
          if (!lookup) break;
          auto found = lookup(context, id);
          // An unlisted server that cannot be looked up is left out rather than failing the whole
          // list.
          if (!found) continue;
          const bool known = std::ranges::any_of(list, [&](const Server& s) { return s.ID == found->ID; });
          if (!known) list.push_back(std::move(*found));
        }
        return list;
      });
  relist = 0;
}

void Home::loadCharacters() {
  const auto characters = services_.Characters;
  const std::string session = Prefs().Session;
  const Context context = limited(kDirectoryLimit);
  listingCh_ = tasks::Job<std::vector<Character>>::Start(
      crew_, [characters, session, context](const tasks::StopToken&) -> Result<std::vector<Character>> {
        // Having no source of characters counts as an empty list, not as an error to show.
        if (!characters) return std::vector<Character>{};
        return characters(context, session);
      });
}

void Home::LookUp() {
  const std::string code = trimmed(explore.Search.Value);
  // One lookup at a time: asking again while one is pending does nothing.
  if (code.empty() || lookup_.Pending()) return;
  const auto lookup = services_.Lookup;
  const auto problem = services_.IdProblem;
  const Context context = limited(kDirectoryLimit);
  lookup_ = tasks::Job<Server>::Start(
      crew_, [lookup, problem, code, context](const tasks::StopToken&) -> Result<Server> {
        if (!lookup) return Fail("No hay ningún servidor con el código {}.", code);
        auto found = lookup(context, code);
        if (found) return found;
        // Only a 404 means that the code is wrong. Other failures say that the search itself
        // failed, so the player does not discard a good code.
        if (const idclient::Error* refused = found.error().Find<idclient::Error>();
            refused && refused->Status == 404)
          return Fail("No hay ningún servidor con el código {}.", code);
        return Fail("No se pudo buscar el servidor. {}",
                    problem ? problem(found.error()) : found.error().Text());
      });
}

void Home::foundByCode(Server server) {
  // Each list read replaces servers, so an unlisted server would vanish with the next one. With
  // its id remembered, loadServers() fetches it again.
  if (server.Unlisted && std::ranges::find(Prefs().Unlisted, server.ID) == Prefs().Unlisted.end()) {
    const std::string id = server.ID;
    change([&](clientcore::Prefs& p) { p.Unlisted.push_back(id); });
  }
  // Copied because the server may be moved into the list before its id is used.
  const std::string id = server.ID;
  if (!ServerById(id)) servers.push_back(std::move(server));
  explore.Search.Value.clear();
  // The player asked for this server, so the next character read must not replace it as it would
  // an automatic choice.
  automatic = false;
  Choose(id);
  tab = kPlay;
}

// The pointer leads into servers and is good only until that list is replaced or grows; jobs
// therefore take a copy of the server.
const Server* Home::ServerById(std::string_view id) const {
  for (const Server& s : servers) {
    if (s.ID == id) return &s;
  }
  return nullptr;
}

const Server* Home::Selected() const { return selected.empty() ? nullptr : ServerById(selected); }

int Home::CharactersOn(std::string_view server) const {
  return int(std::ranges::count_if(characters, [&](const Character& c) { return c.Server == server; }));
}

std::vector<const Character*> Home::SelectedCharacters() const {
  std::vector<const Character*> out;
  SelectedCharacters(out);
  return out;
}

// chosen is an index into this list. An index equal to its size stands for the card that creates a
// character.
void Home::SelectedCharacters(std::vector<const Character*>& out) const {
  out.clear();
  for (const Character& c : characters) {
    if (c.Server == selected) out.push_back(&c);
  }
}

const Visiting* Home::VisitOf(std::string_view id) const {
  const auto found = visits.find(id);
  return found == visits.end() ? nullptr : &found->second;
}

std::vector<const Server*> Home::Rail() const {
  std::vector<const Server*> rail;
  Rail(rail);
  return rail;
}

// Drawn every frame over lists the directory picks the length of, so it stays near linear: the
// servers are looked up through an index sorted by id, never one scan per character.
void Home::Rail(std::vector<const Server*>& rail) const {
  rail.clear();
  // Marks go by position in servers, so add() accepts only pointers into that vector.
  onRail_.assign(servers.size(), false);
  const auto add = [&](const Server* s) {
    if (!s || onRail_[size_t(s - servers.data())]) return;
    onRail_[size_t(s - servers.data())] = true;
    rail.push_back(s);
  };
  if (!characters.empty()) {
    byId_.clear();
    for (const Server& s : servers) byId_.push_back(&s);
    // Of servers that share an id, the first in the list stands for it, as in ServerById. (A
    // stable sort would take a buffer each frame; the addresses keep the list's order.)
    std::sort(byId_.begin(), byId_.end(), [](const Server* a, const Server* b) {
      const int order = a->ID.compare(b->ID);
      return order != 0 ? order < 0 : a < b;
    });
    const auto before = [](const Server* s, std::string_view id) { return std::string_view(s->ID) < id; };
    for (const Character& c : characters) {
      const auto found = std::lower_bound(byId_.begin(), byId_.end(), std::string_view(c.Server), before);
      if (found != byId_.end() && (*found)->ID == c.Server) add(*found);
    }
  }
  // Reached without characters, and also when none of their servers is in the list.
  if (rail.empty()) {
    for (const Server& s : servers) add(&s);
  }
  // The selected server comes last unless it is there already: characters on B, A and B with C
  // selected give B, A, C.
  add(Selected());
}

void Home::Choose(const std::string& id) {
  // Another server drops the card, the scroll and a play still waiting for the earlier server's
  // visit. Choosing the same server again keeps them.
  if (id != selected) {
    selected = id;
    chosen = -1;
    scroll = 0;
    pending_ = false;
  }
  pickCharacter();
  Read(id, false);
}

void Home::pickCharacter() {
  const std::vector<const Character*> mine = SelectedCharacters();
  const int n = int(mine.size());
  // A card still in range stays, n being the create card. A wanted character not found yet
  // overrides it, since its list may have arrived only now.
  if (chosen >= 0 && chosen <= n && wantCharacter.empty()) return;
  chosen = 0;
  if (!want.empty() && want == selected) {
    for (int i = 0; i < n; ++i) {
      if (sameName(mine[size_t(i)]->Name, wantCharacter)) {
        chosen = i;
        // Chosen at last: a later read must not move the player's own choice back.
        want.clear();
        wantCharacter.clear();
        break;
      }
    }
  }
  // Puts the card third of the four in view where it can: card 5 gives scroll 3, showing 3 to 6;
  // card 1 gives 0.
  scroll = std::max(0, chosen - 2);
}

// The player has picked something else, so pickCharacter() must not jump to the wanted character
// when a later read brings it.
void Home::movedChoice() {
  want.clear();
  wantCharacter.clear();
}

// Follows the character by name, ignoring case, because its position may shift: with A, B before
// and C, A, B after, index 1 becomes 2. A character that is gone gives 0.
int Rechosen(const std::vector<Character>& before, const std::vector<Character>& after,
             std::string_view server, int index) {
  std::vector<const Character*> old, now;
  for (const Character& c : before) {
    if (c.Server == server) old.push_back(&c);
  }
  for (const Character& c : after) {
    if (c.Server == server) now.push_back(&c);
  }
  // There was nothing to follow; pickCharacter() brings the index into range afterwards.
  if (old.empty()) return index;
  // The create card stays the create card, however many characters now come before it.
  if (index < 0 || index >= int(old.size())) return int(now.size());
  for (size_t i = 0; i < now.size(); ++i) {
    if (sameName(now[i]->Name, old[size_t(index)]->Name)) return int(i);
  }
  return 0;
}

// Settles the selection after either list arrives, in whichever order they do. A selection still
// listed wins, then the wanted server, then the first character's listed server, then the first
// one online, then the first of all.
void Home::settle() {
  if (!selected.empty() && ServerById(selected)) {
    pickCharacter();
    Read(selected, false);
    return;
  }
  if (!want.empty() && ServerById(want)) {
    Choose(want);
    return;
  }
  // Marks the pick as provisional: if the servers arrive before the characters, poll() clears it
  // once the characters are in and settles again.
  automatic = true;
  for (const Character& c : characters) {
    if (ServerById(c.Server)) return Choose(c.Server);
  }
  for (const Server& s : servers) {
    if (s.Online) return Choose(s.ID);
  }
  if (!servers.empty()) Choose(servers.front().ID);
}

void Home::Read(const std::string& id, bool force) {
  const Server* server = ServerById(id);
  if (!server || !server->Online) return;
  // A visit done or in flight is never repeated. A failed one is repeated only with force, so
  // merely choosing the server again does not retry it.
  if (const auto found = visits.find(id); found != visits.end() && (!found->second.Failed || !force)) return;
  const auto visit = services_.VisitServer;
  const Context context = limited(kVisitLimit);
  Visiting fresh;
  fresh.Task = tasks::Job<Visit>::Start(
      crew_, [visit, server = *server, context](const tasks::StopToken&) -> Result<Visit> {
        if (!visit) return Fail("no hay un servidor al que conectarse");
        return visit(context, server);
      });
  visits.insert_or_assign(id, std::move(fresh));
}

void Home::Play() {
  automatic = false;
  const Server* server = Selected();
  if (!server) return Say("Elegí un servidor.", true);
  if (!server->Online) return Say(server->Name + " está apagado.", true);
  const Visiting* before = VisitOf(server->ID);
  // Noted before Read(), which may put a fresh visit in the same map entry.
  const bool visited = before && before->Done;
  if (!before || before->Failed) Read(server->ID, true);
  if (visited) {
    pending_ = false;
    start();
  } else {
    // poll() picks this up when the visit ends.
    pending_ = true;
  }
}

void Home::start() {
  const Server* server = Selected();
  const Visiting* visiting = server ? VisitOf(server->ID) : nullptr;
  if (!server || !visiting || !visiting->Done) return;
  const std::vector<const Character*> mine = SelectedCharacters();
  install.For = Entry{.Server = *server, .Visit = visiting->Done->Own};
  if (chosen >= 0 && chosen < int(mine.size())) install.For.Character = mine[size_t(chosen)]->Name;
  // No name means that the create card was chosen.
  install.For.Create = install.For.Character.empty();
  install.Visited = *visiting->Done;
  if (services_.Trust) services_.Trust(install.For.Server, install.Visited);
  // A new source each time, since the previous one may already be stopped and would cancel this
  // install at once.
  install.Cancel = tasks::StopSource();
  // The channel has to exist before the job's Reporter is built on it below.
  install.Progress.emplace(tasks::kProgressRoom);
  install.Shown = {};
  dialog = Dialog::Install;
  // Read from the field on each start, so a retry from the originals dialog uses the folder just
  // typed, and the shell is given it to keep.
  services_.Originals = trimmed(originals.Value);
  if (services_.KeepOriginals) services_.KeepOriginals(services_.Originals);
  const auto ready = services_.Ready;
  const Context context = install.Cancel.Token();
  install.Task = tasks::Job<std::unique_ptr<Prepared>>::Start(
      crew_,
      [ready, context, visit = install.Visited, folder = services_.Originals,
       report = tasks::Reporter(*install.Progress),
       server = install.For.Server](const tasks::StopToken&) -> Result<std::unique_ptr<Prepared>> {
        if (!ready) return Fail("no hay con qué instalar este servidor");
        return ready(context, visit, folder, report, server);
      });
}

void Home::LeaveAccount() {
  // Copied before the preferences forget it, because the log-out call still needs it.
  const std::string session = Prefs().Session;
  change([](clientcore::Prefs& p) { p.Session.clear(); });
  if (services_.LogOut) {
    const auto logOut = services_.LogOut;
    const Context context = limited(kDirectoryLimit);
    tasks::Job<bool> ended =
        tasks::Job<bool>::Start(crew_, [logOut, session, context](const tasks::StopToken&) -> Result<bool> {
          TRY_VOID(logOut(context, session));
          return true;
        });
    // The answer is not waited for; leaving the screen does not depend on it.
    ended.Abandon();
  }
  gone_ = true;
  if (services_.GoHome) services_.GoHome("Saliste de tu cuenta.");
}

void Home::CameBack(const std::string& message, bool failed, const std::string& server,
                    const std::string& character, bool played) {
  Say(message, failed);
  // Set before Choose(), whose pickCharacter() looks for them. If the lists have not been read
  // yet, the wish stays and settle() tries again as they arrive.
  want = server;
  wantCharacter = character;
  automatic = false;
  Choose(server);
  if (played) again = 120;
}

void Home::poll() {
  if (auto measured = cache.Work.Poll()) {
    cache.Measured = true;
    if (*measured) {
      cache.Used = **measured;
      cache.Err.reset();
    } else {
      cache.Err = measured->error();
    }
  }
  own.Poll();
  // Update() has already turned away a finished screen, so this catches one that own.Poll() has
  // just ended.
  if (gone_) return;
  if (auto listed = listing_.Poll()) {
    if (!*listed) {
      Say("No se pudo leer la lista de servidores. " + idProblem(listed->error()), true);
    } else {
      std::vector<Server> list = std::move(**listed);
      // The probe's last answer outranks the directory's for the probed server; otherwise each
      // list read could flip it until the next probe.
      if (reach.Known) {
        for (Server& s : list) {
          if (s.ID == reach.Id) s.Online = reach.Up;
        }
      }
      servers = std::move(list);
      settle();
      // settle() does not repeat a failed visit, so each successful list read gives the selected
      // server another try.
      if (const auto found = visits.find(selected); found != visits.end() && found->second.Failed)
        Read(selected, true);
    }
    clampScrolls();
  }
  if (auto found = lookup_.Poll()) {
    if (!*found) {
      Say(found->error().Text(), true);
    } else {
      foundByCode(std::move(**found));
    }
  }
  if (auto read = listingCh_.Poll()) {
    if (!*read) {
      const idclient::Error* refused = read->error().Find<idclient::Error>();
      // A 401 means the session is no longer accepted: it is forgotten and the screen ends here,
      // before any other result is taken.
      if (refused && refused->Status == 401) {
        change([](clientcore::Prefs& p) { p.Session.clear(); });
        gone_ = true;
        if (services_.GoHome) services_.GoHome("Tu sesión venció: entrá de nuevo.");
        return;
      }
      Say("No se pudieron leer tus personajes. " + idProblem(read->error()), true);
    } else {
      // Needs the old list to find the character's name, so it must run before characters is
      // replaced.
      if (!selected.empty()) chosen = Rechosen(characters, **read, selected, chosen);
      characters = std::move(**read);
      // An empty selection makes settle() choose again, now with the characters known.
      if (automatic) selected.clear();
      settle();
    }
    clampScrolls();
  }
  for (auto& [id, visiting] : visits) {
    if (auto arrived = visiting.Task.Poll()) {
      if (*arrived) {
        visiting.Done = std::move(**arrived);
      } else {
        visiting.Failed = arrived->error();
      }
    }
  }
  // With the visit done, control goes back through Play(), which checks the selection and its
  // Online flag again. A failed or missing visit ends the wait.
  if (pending_) {
    const Visiting* visiting = VisitOf(selected);
    if (visiting && visiting->Done) {
      Play();
    } else if (!visiting || visiting->Failed) {
      pending_ = false;
    }
  }
  if (install.Progress) {
    // Drains the whole channel and shows only the latest report, so the display does not lag
    // behind a fast install.
    if (auto last = tasks::Drain(*install.Progress)) install.Shown = std::move(*last);
  }
  if (auto ended = install.Task.Poll()) {
    install.Cancel.Stop();
    if (dialog == Dialog::Install) dialog = Dialog::None;
    const Entry& entry = install.For;
    if (!*ended) {
      const Error& error = ended->error();
      // Missing originals are something the player can fix, so the folder is asked for; other
      // errors become a notice.
      if (services_.OriginalsError && error.Is(*services_.OriginalsError)) {
        dialog = Dialog::Originals;
        originals.Rect = {312, 310, 712, 354};
      } else if (services_.EngineError && error.Is(*services_.EngineError)) {
        Say("No se pudo entrar a " + entry.Server.Name + ": " + error.Text() + ".", true);
      } else {
        Say(services_.DownloadProblem ? services_.DownloadProblem(error) : error.Text(), true);
      }
    } else {
      gone_ = true;
      if (services_.Play) services_.Play(std::move(**ended), entry);
    }
  }
}

void Home::updateReach() {
  if (!services_.Reach || selected.empty() || localId(selected)) return;
  // A new selection drops the old answer and starts with Wait at 0, so its probe goes out in this
  // same frame.
  if (selected != reach.Id) {
    reach = Reaching{};
    reach.Id = selected;
  }
  if (auto answered = reach.Task.Poll()) {
    reach.Known = true;
    reach.Up = answered->has_value() && **answered;
    // At 60 frames a second a server that answers is probed again after 10 seconds, one that does
    // not after 3, so a return is noticed sooner.
    reach.Wait = reach.Up ? 600 : 180;
    for (Server& s : servers) {
      if (s.ID == reach.Id) s.Online = reach.Up;
    }
  }
  // Wait counts down only between probes, so two never run at once.
  if (reach.Task.Pending()) return;
  if (reach.Wait > 0) {
    --reach.Wait;
    return;
  }
  const Server* server = Selected();
  if (!server) return;
  const auto probe = services_.Reach;
  const Context context = limited(kProbeLimit);
  reach.Task = tasks::Job<bool>::Start(
      crew_, [probe, server = *server, context](const tasks::StopToken&) -> Result<bool> {
        // Any error counts as unreachable, so the job answers false instead of failing.
        return probe(context, server).has_value();
      });
}

bool Home::doubleClick(std::string key) {
  // The key names what was clicked, so quick clicks on two different cards do not pair. With the
  // first at frame 100, a second at 129 counts and one at 130 does not.
  const bool twice = key == lastClick && frame - lastClickFrame < kDoubleClickFrames;
  lastClick = std::move(key);
  lastClickFrame = frame;
  return twice;
}

// Keeps the last rows filling the view after a list shrinks: 5 explore rows allow a scroll of up
// to 3, and 6 character rows up to 2.
void Home::clampScrolls() {
  const int exploreRows = RowsOf(Found().size());
  explore.Scroll = std::clamp(explore.Scroll, 0, exploreRows < 3 ? 0 : exploreRows - 2);
  const int charRows = RowsOf(characters.size());
  charsScroll = std::clamp(charsScroll, 0, charRows < 5 ? 0 : charRows - 4);
}

Home::Step Home::Update(const gfx::Input& input, const widgets::Pointer& pointer, uint64_t now) {
  frame = now;
  if (gone_) return Step::Go;
  poll();
  // poll() may have handed over or gone home, and nothing may act on this screen after that.
  if (gone_) return Step::Go;
  if (again > 0 && --again == 0) loadCharacters();
  // The count runs on while a list is pending, so an overdue read starts as soon as that one ends.
  if (++relist >= kRelistFrames && !listing_.Pending()) loadServers();
  updateReach();
  // From here each open layer takes the frame's input and returns, so a click does not reach what
  // lies beneath. The jobs and timers above run regardless.
  if (own.Busy()) {
    own.UpdateBusy(input, pointer);
    return Step::Go;
  }
  if (own.upload) {
    if (!own.upload->Update(input, pointer)) own.upload.reset();
    return Step::Go;
  }
  if (own.repo) {
    if (!own.repo->Update(input, pointer)) own.repo.reset();
    return Step::Go;
  }
  if (dialog != Dialog::None) return updateDialog(input, pointer);
  if (input.JustPressed(gfx::Key::Escape)) {
    // Escape closes an open own games form first; elsewhere it leaves the screen.
    if (tab != kOwnGames || !own.form) return Step::Quit;
    own.form.reset();
    return Step::Go;
  }
  for (int t = 0; t < 4; ++t) {
    if (widgets::Clicked(pointer, TabRect(t))) {
      tab = t;
      if (t == kOwnGames) own.Load();
      return Step::Go;
    }
  }
  if (widgets::Clicked(pointer, AccountRect())) {
    dialog = Dialog::Menu;
    return Step::Go;
  }
  if (widgets::Clicked(pointer, GearRect())) {
    dialog = Dialog::Settings;
    sliding = 0;
    return Step::Go;
  }
  const std::vector<const Server*> rail = Rail();
  for (int i = 0; i < std::min<int>(kRailShown, int(rail.size())); ++i) {
    if (!widgets::Clicked(pointer, RailRect(i))) continue;
    const std::string id = rail[size_t(i)]->ID;
    // The wish for a character goes before Choose(), which would otherwise act on it against this
    // click.
    automatic = false;
    movedChoice();
    Choose(id);
    tab = kPlay;
    if (doubleClick("rail:" + id)) Play();
    return Step::Go;
  }
  if (widgets::Clicked(pointer, AddRect())) {
    own.OpenCreate();
    return Step::Go;
  }
  switch (tab) {
    case kPlay:
      updatePlay(input, pointer);
      break;
    case kExplore:
      updateExplore(input, pointer);
      break;
    case kCharacters:
      updateCharacters(input, pointer);
      break;
    case kOwnGames:
      own.Update(input, pointer);
      break;
    default:
      break;
  }
  clampScrolls();
  return Step::Go;
}

void Home::updatePlay(const gfx::Input& input, const widgets::Pointer& pointer) {
  const int n = int(SelectedCharacters().size());
  const bool alt = input.Held(gfx::Key::LeftAlt) || input.Held(gfx::Key::RightAlt);
  if (input.JustPressed(gfx::Key::Right)) {
    // The limit is n and not n - 1, because the create card follows the last character.
    chosen = std::min(chosen + 1, n);
    automatic = false;
    movedChoice();
  } else if (input.JustPressed(gfx::Key::Left)) {
    chosen = std::max(chosen - 1, 0);
    automatic = false;
    movedChoice();
  } else if (input.JustPressed(gfx::Key::Return) && !alt) {
    Play();
    return;
  }
  if (input.WheelY != 0 && widgets::CursorIn(pointer, {124, 448, 772, 548})) scroll -= int(input.WheelY);
  for (int i = 0; i < 4 && scroll + i <= n; ++i) {
    if (!widgets::Clicked(pointer, CardRect(i))) continue;
    chosen = scroll + i;
    automatic = false;
    movedChoice();
    if (doubleClick("character:" + selected + ":" + std::to_string(chosen))) {
      Play();
      return;
    }
  }
  // Keeps the chosen card among the four in view, whatever the wheel did. With n 9, chosen 7 and
  // scroll 2 the result is max(2, 4, 0) = 4, showing 4 to 7; with chosen 1 and scroll 4 the upper
  // bound min(6, 1) pulls it back to 1.
  scroll = std::min(std::max({scroll, chosen - 3, 0}), std::max(0, std::min(n - 3, chosen)));
  if (widgets::Clicked(pointer, kPlayButton)) return Play();
  const Visiting* visiting = VisitOf(selected);
  // Forced, because Read() otherwise leaves a failed visit as it is.
  if (visiting && visiting->Failed && widgets::Clicked(pointer, kRetryButton)) Read(selected, true);
}

}  // namespace tarvik::home
