/*
 * Holds the state of the "juego" tab and turns it into what the panel draws. Press splits an
 * action string and calls a handler, which changes the state at once and, where the server is
 * needed, sends a request through Studio::Later; the function that step returns writes the reply
 * into the tab. Replies for lists, entries and file contents are checked against asked_, looking_
 * or file_ and dropped when they come too late. Field edits go through QueueSet and end in
 * changed(). State() only reads: an open entry comes first, then an open file, then the tree or
 * list.
 */
#include "ui/studio/game_tab.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "foundation/json/json.h"
#include "foundation/text/grouped.h"
#include "foundation/text/numbers.h"
#include "foundation/text/utf8.h"
#include "foundation/text/words.h"
#include "ui/studio/steppers.h"

namespace tarvik::studiomode {

using studio::Reply;
using studio::Request;

namespace {

struct SubTab {
  std::string_view Key, Label;
};
// The keys are also the Kind sent in list requests, except "file", for which List sends nothing.
constexpr std::array<SubTab, 5> kSubs{{{"npc", "Criaturas"},
                                       {"item", "Objetos"},
                                       {"spell", "Hechizos"},
                                       {"quest", "Misiones"},
                                       {"file", "Archivos"}}};

// The words carry their article, ready for Looking to put the number after them.
struct Phrase {
  std::string_view Kind, Words;
};
constexpr std::array<Phrase, 4> kPhrases{
    {{"npc", "la criatura"}, {"item", "el objeto"}, {"spell", "el hechizo"}, {"quest", "la misión"}}};

std::string valid(std::string_view text) { return text::ToValidUtf8(text); }

std::optional<int64_t> number(std::string_view text) {
  const Result<int64_t> n = text::ParseInt(text);
  return n ? std::optional<int64_t>(*n) : std::nullopt;
}

// Splits at the first colon only, so nested arguments are cut again: "open:npc:12" gives "open"
// and "npc:12", then "npc" and "12". Without a colon the second part is a default view with null
// data, which GoTo tests for.
std::pair<std::string_view, std::string_view> cut(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return {text, {}};
  return {text.substr(0, colon), text.substr(colon + 1)};
}

std::optional<std::string> decodedText(const json::Raw& raw) {
  Result<std::string> s = json::Decode<std::string>(raw.Text);
  return s ? std::optional<std::string>(std::move(*s)) : std::nullopt;
}

}  // namespace

// The field's value is raw JSON text and is decoded by its kind; a kind not handled here leaves
// Value empty. A number that does not decode shows as 0.
exchange::StudioField FieldState(const studio::Field& f) {
  exchange::StudioField out{
      .Key = valid(f.Key), .Label = valid(f.Label), .Doc = valid(f.Doc), .Kind = f.Kind};
  if (f.Kind == "int") {
    const Result<int64_t> n = json::Decode<int64_t>(f.Value.Text);
    out.Value = text::Grouped(n ? *n : 0);
  } else if (f.Kind == "bool") {
    out.On = f.Value.Text == "true";
  } else if (f.Kind == "text" || f.Kind == "choice") {
    const std::string decoded = decodedText(f.Value).value_or("");
    out.Value = valid(decoded);
    for (const studio::Choice& c : f.Choices) {
      out.Choices.push_back({.Value = valid(c.Value), .Label = valid(c.Label)});
      // The panel shows a choice's label, and a value matching no choice as it stands. The
      // comparison uses the decoded text, before valid() may have changed it.
      if (c.Value == decoded) out.Value = valid(c.Label);
    }
  }
  return out;
}

// The first positive number wins in the order body, graphic, effect, so a look with both a body
// and a graphic is drawn as the body. With none the image is empty.
std::string LookImage(const studio::Look& look) {
  if (look.Body > 0) return fmt::format("skarn://char/{}/{}", look.Body, look.Head);
  if (look.Graphic > 0) return fmt::format("skarn://icon/{}", look.Graphic);
  if (look.FX > 0) return fmt::format("skarn://fx/{}", look.FX);
  return {};
}

// Lends the studio two hooks that capture this tab, and the focus two boxes that are its members.
// The destructor takes all four back, so a hook or box added here needs its counterpart there.
GameTab::GameTab(Studio& studio, Focus& focus) : studio_(studio), focus_(focus) {
  focus_.Own("search", &searchBox_);
  focus_.Own("edit", &editBox_);
  studio_.Reread = [this](Studio& s) {
    if (entry_) ReadEntry(s, entry_->Kind, entry_->Num);
  };
  studio_.OpenCreature = [this](Studio& s, int64_t num) { OpenEntry(s, "npc", num); };
}

GameTab::~GameTab() {
  studio_.Reread = nullptr;
  studio_.OpenCreature = nullptr;
  focus_.Own("search", nullptr);
  focus_.Own("edit", nullptr);
}

std::string GameTab::SearchBox::Text() const {
  const auto found = tab_.search_.find(tab_.sub());
  return found == tab_.search_.end() ? std::string() : found->second;
}

void GameTab::SearchBox::Set(Studio& s, std::string text) {
  // Focus::TypeIn stores the text back on every tick, changed or not. Without this test each tick
  // would send a new list request and throw the scroll back to the top.
  if (text != Text()) tab_.SearchFor(s, std::move(text));
}

void GameTab::Open(Studio& s) {
  s.Tab = "juego";
  if (sub() == "file") {
    if (!files_) ReadFiles(s);
  } else if (listing_.empty()) {
    List(s);
  }
}

void GameTab::List(Studio& s) {
  if (sub_.empty()) sub_ = "npc";
  if (sub_ == "file") return;
  // Each request takes a new number and only the newest one's reply is used: if the search "a" is
  // number 1 and "ab" number 2, a late reply to 1 is dropped.
  const int64_t asked = ++asked_;
  const std::string search = search_[sub_];
  // The zero byte parts kind from search and makes the key non-empty even when there is no search
  // text.
  listing_ = sub_ + '\0' + search;
  const Request request{
      .Op = "list", .Limit = kListWindow, .Text = search, .Kind = sub_, .Offset = ListOffset(top_)};
  // The step reads the studio, never this tab: the tab may be gone before the step ends.
  const Studio* caller = &studio_;
  s.Later([this, caller, asked, request](const tasks::StopToken& stop) -> Studio::Done {
    Result<Reply> reply = caller->Call(stop, kCallLimit, request);
    // The offset travels with the reply because top_ may have moved since, and from_ must name the
    // place these rows really start.
    return [this, asked, offset = request.Offset, reply = std::move(reply)](Studio&) {
      if (asked != asked_) return;
      if (!reply) {
        failed_ = reply.error().Text();
        return;
      }
      failed_.clear();
      rows_ = reply->Entries;
      from_ = offset;
      total_ = std::max<int64_t>(reply->Total, 0);
      kinds_ = reply->Kinds;
      // The list may have shrunk: with top_ at 40 and a new total of 12 the top becomes 11, and
      // with a total of 0 it becomes 0.
      top_ = std::min(top_, std::max<int64_t>(total_ - 1, 0));
    };
  });
}

// Built anew on each call. The rows view the paths in files_, so they must not be kept past a
// reply that replaces it.
std::vector<FileRow> GameTab::Tree() const {
  static const std::vector<studio::File> kNone;
  return FileRows(files_ ? *files_ : kNone, open_);
}

void GameTab::ShowSub(Studio& s, std::string_view key) {
  // Pressing the sub-tab already shown does nothing, unless an entry or a file is open over it;
  // then the press closes that and loads the list again.
  if (key == sub() && !entry_ && file_.empty()) return;
  sub_ = std::string(key);
  entry_.reset();
  file_.clear();
  lines_.clear();
  picking_.clear();
  editing_.clear();
  top_ = 0;
  looking_ = {};
  if (sub_ == "file") return ReadFiles(s);
  rows_.clear();
  from_ = total_ = 0;
  List(s);
}

// One action scrolls whichever is in front: the open file, the tree or the catalogue list. The
// saturating sum keeps a huge step from overflowing before the clamp brings it into range.
void GameTab::ScrollList(Studio& s, int64_t d) {
  if (!file_.empty()) {
    fileTop_ =
        std::clamp<int64_t>(text::SatAdd(fileTop_, d), 0, std::max<int64_t>(int64_t(lines_.size()) - 1, 0));
    return;
  }
  if (sub() == "file") {
    top_ = std::clamp<int64_t>(text::SatAdd(top_, d), 0, std::max<int64_t>(int64_t(Tree().size()) - 1, 0));
    return;
  }
  top_ = std::clamp<int64_t>(text::SatAdd(top_, d), 0, std::max<int64_t>(total_ - 1, 0));
  // Rows already loaded serve the scroll while Covers accepts them; otherwise List asks for
  // another window.
  if (!Covers(top_, from_, int64_t(rows_.size()), total_)) List(s);
}

// Closes an open entry so that the results can be seen. Unlike ShowSub it leaves rows_ in place
// until the reply, since they are of the same kind.
void GameTab::SearchFor(Studio& s, std::string text) {
  search_[sub()] = std::move(text);
  top_ = 0;
  entry_.reset();
  picking_.clear();
  editing_.clear();
  looking_ = {};
  List(s);
}

void GameTab::OpenEntry(Studio& s, std::string kind, int64_t num) {
  // An entry of another kind, reached through a reference for instance, switches the list behind
  // it too, so that Back returns to a list of that kind.
  if (kind != sub()) {
    sub_ = kind;
    rows_.clear();
    from_ = total_ = top_ = 0;
    listing_.clear();
    List(s);
  }
  s.Tab = "juego";
  file_.clear();
  lines_.clear();
  detail_ = 0;
  picking_.clear();
  editing_.clear();
  problem_.clear();
  // Must be set before the read, because ReadEntry's reply is dropped unless looking_ still names
  // the same kind and number.
  looking_ = {.Kind = kind, .Num = num};
  ReadEntry(s, std::move(kind), num);
}

void GameTab::ReadEntry(Studio& s, std::string kind, int64_t num) {
  const Request request{.Op = "entry", .Num = num, .Kind = std::move(kind)};
  const Studio* caller = &studio_;
  s.Later([this, caller, request](const tasks::StopToken& stop) -> Studio::Done {
    Result<Reply> reply = caller->Call(stop, kCallLimit, request);
    return [this, request, reply = std::move(reply)](Studio&) {
      if (looking_.Kind != request.Kind || looking_.Num != request.Num) return;
      if (!reply || !reply->Entry_) {
        // A failed read still leaves an entry with kind and number only, since problem_ is shown
        // as part of an open entry.
        entry_ = studio::EntryInfo{.Kind = request.Kind, .Num = request.Num};
        problem_ = reply ? std::string("el servidor no mandó la entrada") : reply.error().Text();
        return;
      }
      // problem_ is not touched, so the message of a refused set is still there after the re-read
      // that changed() asks for.
      entry_ = *reply->Entry_;
      looking_.Name = entry_->Name;
    };
  });
}

// Counts the rows of the detail view, the limit for ScrollDetail. Each run of references with the
// same group adds one heading: five fields and references in groups A, A, B make 5 + 3 + 2 = 10.
// The choices of the field being picked count as well.
int64_t GameTab::detailRows() const {
  if (!entry_) return 0;
  int64_t rows = int64_t(entry_->Fields_.size());
  if (const studio::Field* picked = field(picking_)) rows += int64_t(picked->Choices.size());
  const std::string* group = nullptr;
  for (const studio::Ref& ref : entry_->Refs) {
    if (group == nullptr || *group != ref.Group) ++rows;
    group = &ref.Group;
    ++rows;
  }
  return rows;
}

void GameTab::ScrollDetail(int64_t d) {
  detail_ = std::clamp<int64_t>(text::SatAdd(detail_, d), 0, std::max<int64_t>(detailRows() - 1, 0));
}

void GameTab::Back(Studio& s) {
  entry_.reset();
  file_.clear();
  lines_.clear();
  picking_.clear();
  editing_.clear();
  looking_ = {};
  // The list's rows and scroll were kept while the entry or file was open, so a request is needed
  // only when none was made before.
  if (listing_.empty() && sub() != "file") List(s);
}

// The pointer leads into entry_ and ends with it: SetField and every entry reply replace the
// entry, so callers read what they need first.
const studio::Field* GameTab::field(std::string_view key) const {
  if (!entry_ || key.empty()) return nullptr;
  for (const studio::Field& f : entry_->Fields_)
    if (f.Key == key) return &f;
  return nullptr;
}

// Takes the value as raw JSON text. The panel shows it at once, before the server has answered,
// and the re-read in changed() later puts the server's own value in its place.
void GameTab::SetField(Studio& s, std::string_view key, std::string value) {
  if (!entry_) return;
  studio::EntryInfo copy = *entry_;
  for (studio::Field& f : copy.Fields_)
    if (f.Key == key) f.Value.Text = value;
  entry_ = std::move(copy);
  Request request{.Op = "entry_set",
                  .Key = std::string(key),
                  .Value = std::move(value),
                  .Num = entry_->Num,
                  .Kind = entry_->Kind};
  const Result<void> queued = s.QueueSet(
      request, [this, request](Studio& st, const Result<Reply>& reply) { changed(st, request, reply); });
  if (!queued) problem_ = queued.error().Text();
}

void GameTab::changed(Studio& s, const Request& request, const Result<Reply>& reply) {
  if (!reply)
    problem_ = reply.error().Text();
  else
    problem_.clear();
  // While more sets wait, a re-read could bring back values older than those already shown, so
  // only the reply that leaves the queue empty reads again.
  if (s.SetsWaiting() > 0) return;
  if (entry_ && entry_->Kind == request.Kind && entry_->Num == request.Num)
    ReadEntry(s, request.Kind, request.Num);
  // The list is read again even if the entry was closed meanwhile, as its rows carry names and
  // summaries an edit may have changed.
  List(s);
  s.Refresh();
}

void GameTab::Nudge(Studio& s, std::string_view key, bool up) {
  const studio::Field* f = field(key);
  if (f == nullptr || f->Kind != "int") return;
  const Result<int64_t> value = json::Decode<int64_t>(f->Value.Text);
  // A value that does not decode is left alone, although FieldState shows it as 0; stepping from
  // that 0 would overwrite it.
  if (!value) return;
  SetField(s, key, std::to_string(NudgeField(*value, up, f->Min, f->Max)));
}

void GameTab::Flip(Studio& s, std::string_view key) {
  const studio::Field* f = field(key);
  if (f == nullptr || f->Kind != "bool") return;
  SetField(s, key, f->Value.Text == "true" ? "false" : "true");
}

void GameTab::Choose(Studio& s, std::string_view key, std::string_view value) {
  // The picker closes first, even when the key turns out not to be a choice field.
  picking_.clear();
  const studio::Field* f = field(key);
  if (f == nullptr || f->Kind != "choice") return;
  SetField(s, key, json::Encode(std::string(value)).value_or("\"\""));
}

void GameTab::StartEdit(std::string_view key) {
  const studio::Field* f = field(key);
  if (f == nullptr || f->Kind != "text") return;
  editing_ = std::string(key);
  // The box edits the decoded text; EndEdit trims it and encodes it as JSON again.
  edit_ = decodedText(f->Value).value_or("");
  picking_.clear();
  focus_.Give("edit");
}

void GameTab::EndEdit(Studio& s, bool commit) {
  // Both are emptied up front, so a second call finds no key and sends nothing.
  const std::string key = std::exchange(editing_, {});
  const std::string typed = std::exchange(edit_, {});
  focus_.Drop();
  if (commit && !key.empty())
    SetField(s, key, json::Encode(std::string(text::TrimSpace(typed))).value_or("\"\""));
}

// Accepts "at:map:x:y" and "npc:number"; for "at:3:50:20" the loop collects "3", "50" and "20".
// Another form, or a count of parts other than three, sends nothing, while a part that is no
// number becomes 0.
void GameTab::GoTo(Studio& s, std::string_view target) {
  const auto [form, rest] = cut(target);
  Request request{.Op = "goto"};
  const auto part = [](std::string_view t) { return number(t).value_or(0); };
  if (form == "at") {
    std::vector<std::string_view> parts;
    for (std::string_view left = rest;;) {
      const auto [head, tail] = cut(left);
      parts.push_back(head);
      if (tail.data() == nullptr || left.find(':') == std::string_view::npos) break;
      left = tail;
    }
    if (parts.size() != 3) return;
    request.Map = part(parts[0]), request.X = part(parts[1]), request.Y = part(parts[2]);
  } else if (form == "npc") {
    request.Kind = "npc";
    request.Num = part(rest);
  } else {
    return;
  }
  const Studio* caller = &studio_;
  // This step does not capture the tab: the answer is only told through the studio.
  s.Later([caller, request](const tasks::StopToken& stop) -> Studio::Done {
    Result<Reply> reply = caller->Call(stop, kCallLimit, request);
    return [reply = std::move(reply)](Studio& st) {
      if (!reply) return st.Say("No pude ir: " + reply.error().Text(), true);
      st.Say(fmt::format("Fuiste al mapa {} ({}, {}).", reply->Map, reply->X, reply->Y), false);
    };
  });
}

void GameTab::ReadFiles(Studio& s) {
  const Studio* caller = &studio_;
  s.Later([this, caller](const tasks::StopToken& stop) -> Studio::Done {
    Result<Reply> reply = caller->Call(stop, kCallLimit, {.Op = "files"});
    return [this, reply = std::move(reply)](Studio&) {
      if (!reply) {
        failed_ = reply.error().Text();
        return;
      }
      failed_.clear();
      // open_ is left alone, so folders stay open when the list is read again.
      files_ = reply->Files;
    };
  });
}

void GameTab::OpenFile(Studio& s, const std::string& path) {
  file_ = path;
  lines_.clear();
  fileTop_ = 0;
  entry_.reset();
  picking_.clear();
  editing_.clear();
  looking_ = {.Kind = "file", .Name = path};
  const Studio* caller = &studio_;
  s.Later([this, caller, path](const tasks::StopToken& stop) -> Studio::Done {
    Result<Reply> reply = caller->Call(stop, kCallLimit, {.Op = "read", .Path = path});
    return [this, path, reply = std::move(reply)](Studio&) {
      // The file was closed or another one opened while the read was under way.
      if (file_ != path) return;
      if (!reply || !reply->Content) {
        lines_ = {"No se pudo leer: " +
                  (reply ? std::string("el servidor no mandó el contenido") : reply.error().Text())};
        return;
      }
      std::string content;
      for (const char c : *reply->Content) {
        if (c == '\t')
          content += "    ";
        else
          content += c;
      }
      lines_.clear();
      size_t start = 0;
      for (size_t nl = content.find('\n'); nl != std::string::npos; nl = content.find('\n', start)) {
        lines_.push_back(content.substr(start, nl - start));
        start = nl + 1;
      }
      // What follows the last line break is a line too, so lines_ has at least one line even for
      // an empty file.
      lines_.push_back(content.substr(start));
    };
  });
}

// True means the verb is known, not that something happened: "open:npc:x" has no usable number and
// is still taken.
bool GameTab::Press(Studio& s, std::string_view action) {
  const auto [verb, arg] = cut(action);
  if (verb == "dec" || verb == "inc") {
    Nudge(s, arg, verb == "inc");
  } else if (verb == "toggle") {
    Flip(s, arg);
  } else if (verb == "ask") {
    // The empty name stands for the assistant's box.
    focus_.Give("");
  } else if (verb == "sub") {
    ShowSub(s, arg);
  } else if (verb == "open") {
    const auto [kind, num] = cut(arg);
    if (const auto n = number(num)) OpenEntry(s, std::string(kind), *n);
  } else if (verb == "pick") {
    // Pressing the field whose choices are open closes them.
    picking_ = picking_ == arg ? std::string() : std::string(arg);
  } else if (verb == "goto") {
    GoTo(s, arg);
  } else if (verb == "list") {
    if (const auto n = number(arg)) ScrollList(s, *n);
  } else if (verb == "back") {
    Back(s);
  } else if (verb == "edit") {
    StartEdit(arg);
  } else if (verb == "file") {
    OpenFile(s, std::string(arg));
  } else if (verb == "folder") {
    if (const auto at = open_.find(arg); at != open_.end())
      open_.erase(at);
    else
      open_.insert(std::string(arg));
  } else if (verb == "search") {
    focus_.Give("search");
  } else if (verb == "choose") {
    // Only the first colon splits, so a value may itself hold colons: "k:a:b" sets "a:b" on "k".
    const auto [key, value] = cut(arg);
    Choose(s, key, value);
  } else if (verb == "detail") {
    if (const auto n = number(arg)) ScrollDetail(*n);
  } else {
    return false;
  }
  return true;
}

// Needs an open entry, since it dereferences entry_ without a test; State() makes sure of it.
exchange::StudioOpen GameTab::openState() const {
  const studio::EntryInfo& e = *entry_;
  exchange::StudioOpen out{.Kind = e.Kind,
                           .Name = valid(e.Name),
                           .Summary = valid(e.Summary),
                           .Image = LookImage(e.Look),
                           .Num = e.Num,
                           .GoTo = e.Kind == "npc" ? fmt::format("npc:{}", e.Num) : std::string(),
                           .Scroll = detail_,
                           .Picking = picking_,
                           .Editing = editing_,
                           .Edit = {.Text = edit_, .Focus = focus_.Has() && focus_.Box() == "edit"},
                           .Error = valid(problem_)};
  for (const studio::Field& f : e.Fields_) out.Editable.push_back(FieldState(f));
  for (const studio::Ref& r : e.Refs) {
    exchange::StudioRef ref{.Group = valid(r.Group), .Text = valid(r.Text)};
    if (!r.Kind.empty() && r.Num != 0) ref.Open = fmt::format("{}:{}", r.Kind, r.Num);
    // A place on a map wins over the creature itself: a reference to creature 12 on map 3 at 50,
    // 20 gives "at:3:50:20", and "npc:12" only when it has no map. GoTo reads both forms.
    if (r.Map > 0)
      ref.GoTo = fmt::format("at:{}:{}:{}", r.Map, r.X, r.Y);
    else if (r.Kind == "npc" && r.Num != 0)
      ref.GoTo = fmt::format("npc:{}", r.Num);
    out.Refs.push_back(std::move(ref));
  }
  return out;
}

exchange::StudioGame GameTab::State() const {
  const std::string shown = sub();
  exchange::StudioGame g{.Sub = shown, .Error = valid(failed_)};
  for (const SubTab& t : kSubs) {
    // Missions are hidden only once a reply has listed the kinds without "quest"; until then the
    // sub-tab shows.
    if (t.Key == "quest" && kinds_ && std::ranges::find(*kinds_, "quest") == kinds_->end()) continue;
    g.Subs.push_back({.Key = std::string(t.Key), .Label = std::string(t.Label)});
  }
  g.Search = {.Text = searchBox_.Text(),
              .Focus = focus_.Has() && focus_.Box() == "search",
              .Hint = "Buscar por nombre o número…"};
  if (entry_) {
    g.Entry = openState();
    return g;
  }
  if (!file_.empty()) {
    const int64_t total = int64_t(lines_.size());
    const int64_t top = std::min(fileTop_, std::max<int64_t>(total - 1, 0));
    exchange::StudioFile f{.Path = valid(file_), .Top = top, .Total = total};
    for (int64_t i = top; i < total && i < top + kFileShown; ++i) f.Lines.push_back(valid(lines_[size_t(i)]));
    g.File = std::move(f);
    return g;
  }
  if (shown == "file") {
    const std::vector<FileRow> tree = Tree();
    const int64_t total = int64_t(tree.size());
    // Closing a folder can leave top_ past the end of the tree, so the shown top is clamped here
    // and top_ itself stays.
    g.Top = std::min(top_, std::max<int64_t>(total - 1, 0));
    g.Total = total;
    for (int64_t i = g.Top; i < total && i < g.Top + kListShown; ++i) {
      const FileRow& r = tree[size_t(i)];
      g.Rows.push_back({.Name = valid(r.Name),
                        .Path = valid(r.Path),
                        .Depth = r.Depth,
                        .Folder = r.Folder,
                        .Open = r.Folder && open_.find(r.Path) != open_.end()});
    }
    return g;
  }
  g.Top = top_;
  g.Total = total_;
  for (int64_t n = top_; n < top_ + kListShown; ++n) {
    // rows_[0] is row number from_ of the whole list: with from_ at 50, row 60 is rows_[10]. After
    // a scroll the window can lie partly or wholly outside the loaded rows, and then fewer rows
    // show until the reply comes.
    if (n < from_) continue;
    const size_t at = size_t(n - from_);
    if (at >= rows_.size()) break;
    const studio::CatalogEntry& r = rows_[at];
    g.Rows.push_back(
        {.Num = r.Num, .Name = valid(r.Name), .Summary = valid(r.Summary), .Image = LookImage(r.Look)});
  }
  return g;
}

void GameTab::Fill(const Studio&, exchange::StudioState& state) const { state.Game = State(); }

// Names what the user has in front of them, for example "la criatura 12, Lobo", or "la criatura
// 12" while the name has not been read. Empty when nothing is open or the kind has no phrase.
std::string GameTab::Looking() const {
  if (looking_.Kind == "file")
    return looking_.Name.empty() ? std::string() : "el archivo " + valid(looking_.Name);
  if (looking_.Kind.empty() || looking_.Num == 0) return {};
  for (const Phrase& p : kPhrases) {
    if (p.Kind != looking_.Kind) continue;
    std::string out = fmt::format("{} {}", p.Words, looking_.Num);
    if (!looking_.Name.empty()) out += ", " + valid(looking_.Name);
    return out;
  }
  return {};
}

}  // namespace tarvik::studiomode
