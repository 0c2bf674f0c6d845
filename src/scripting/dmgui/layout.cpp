// One layout pass: screen GUIs, free placement, list and grid layouts, automatic sizes and
// scrolling canvases. The pass recurses once per nesting level, bounded by the depth limit, and
// counts every object it lays out against the object limit and the budget, because automatic
// sizes lay their subtrees out twice and nested ones would otherwise multiply that work.
#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/text/utf8.h"
#include "scripting/dm/numbers.h"
#include "scripting/dmgui/gui.h"
#include "scripting/dmgui/paint.h"
#include "scripting/dmgui/read.h"

namespace tarvik::dmgui {

using dm::Instance;
using dm::InstanceRef;
using dm::Rect;
using dm::Vector2;
namespace rd = read;

// Half the text size for each code point and one line high; the font plays no part. Five code
// points at size 20 measure 50 by 20.
dm::Vector2 DefaultMeasurer::Measure(std::string_view text, std::string_view, double size) const {
  double count = static_cast<double>(text::CountCodePoints(text));
  return {count * size * 0.5, size};
}

Rect Intersect(const Rect& a, const Rect& b) {
  Rect r{{std::max(a.Min.X, b.Min.X), std::max(a.Min.Y, b.Min.Y)},
         {std::min(a.Max.X, b.Max.X), std::min(a.Max.Y, b.Max.Y)}};
  // Rectangles that do not meet give an empty one instead of a negative size: 0 to 10 and 20 to 30
  // would run from 20 to 10, so the end is raised to 20.
  r.Max.X = std::max(r.Max.X, r.Min.X);
  r.Max.Y = std::max(r.Max.Y, r.Min.Y);
  return r;
}

namespace {

// Half away from zero; NaN, which no rectangle can use, becomes 0.
double round(double v) { return std::isnan(v) ? 0 : std::round(v); }

bool automatic(std::string_view mode) { return !mode.empty() && mode != "None"; }

// "Right"/"Bottom" take the whole free space, "Center" half, anything else none.
double align(std::string_view name, double free) {
  // The free space is negative when items overflow: with -20, "Center" starts 10 pixels before the
  // origin, so both ends stick out equally.
  if (name == "Right" || name == "Bottom") return free;
  if (name == "Center") return free / 2;
  return 0;
}

// The first modifier of each kind among an object's children.
struct Modifiers {
  InstanceRef padding, list, grid, sizeLimit, aspect, scale;
};

// Runs over the children once. A slot is filled only while empty, so of two paddings the earlier
// child counts.
Modifiers modifiersOf(const Instance& in) {
  Modifiers m;
  struct Row {
    dm::ClassKey cls;
    InstanceRef Modifiers::* slot;
  };
  static constexpr Row kRows[] = {{dm::ClassKey::UIPadding, &Modifiers::padding},
                                  {dm::ClassKey::UIListLayout, &Modifiers::list},
                                  {dm::ClassKey::UIGridLayout, &Modifiers::grid},
                                  {dm::ClassKey::UISizeConstraint, &Modifiers::sizeLimit},
                                  {dm::ClassKey::UIAspectRatioConstraint, &Modifiers::aspect},
                                  {dm::ClassKey::UIScale, &Modifiers::scale}};
  for (const auto& child : in.ChildList()) {
    if (!child->IsA(dm::ClassKey::UIComponent)) continue;
    for (const auto& row : kRows)
      if (!(m.*row.slot) && child->IsA(row.cls)) m.*row.slot = child;
  }
  return m;
}

struct Padding {
  double left = 0, right = 0, top = 0, bottom = 0;
};

// Scales resolve against the content before any padding is taken off, left and right by its width,
// top and bottom by its height.
Padding paddingOf(const InstanceRef& p, Vector2 content) {
  if (!p) return {};
  return {rd::Get<dm::UDim>(*p, dm::Key::PaddingLeft).Resolve(content.X),
          rd::Get<dm::UDim>(*p, dm::Key::PaddingRight).Resolve(content.X),
          rd::Get<dm::UDim>(*p, dm::Key::PaddingTop).Resolve(content.Y),
          rd::Get<dm::UDim>(*p, dm::Key::PaddingBottom).Resolve(content.Y)};
}

// Visible GUI children by ZIndex, ties in child order.
std::vector<InstanceRef> guiChildren(const Instance& in) {
  std::vector<std::pair<double, InstanceRef>> keyed;
  for (const auto& child : in.ChildList())
    if (child->IsA(dm::ClassKey::GuiObject) && rd::Flag(*child, dm::Key::Visible))
      keyed.emplace_back(rd::Num(*child, dm::Key::ZIndex), child);
  // Plain < is no strict weak ordering once a NaN is among the keys, and the sorts require one.
  const auto byZ = [](const auto& a, const auto& b) { return dm::SortLess(a.first, b.first); };
  // Siblings mostly share one ZIndex: a list in order already skips the sort's moves.
  if (!std::is_sorted(keyed.begin(), keyed.end(), byZ)) std::stable_sort(keyed.begin(), keyed.end(), byZ);
  std::vector<InstanceRef> out;
  out.reserve(keyed.size());
  for (auto& [key, child] : keyed) out.push_back(std::move(child));
  return out;
}

// The items in list order: by name in byte order, or by LayoutOrder then place among siblings.
std::vector<InstanceRef> sortedForLayout(const Instance& layout, const Instance& parent,
                                         const std::vector<InstanceRef>& items) {
  // The items arrive by ZIndex, and the stable sort keeps that order among equal names.
  if (rd::Item(layout, dm::Key::SortOrder) == "Name") {
    std::vector<InstanceRef> out = items;
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a->Name() < b->Name(); });
    return out;
  }
  struct Key {
    double order;
    size_t index;  // among the siblings
    size_t item;
  };
  // Each item's place among the siblings, found by address in a sorted copy of the child list so
  // that a parent with many children costs n log n rather than n squared.
  using Place = std::pair<const Instance*, size_t>;
  // Comparing unrelated pointers with < gives no guaranteed order; std::less does.
  const auto byAddress = [](const Place& a, const Place& b) { return std::less<>{}(a.first, b.first); };
  std::vector<Place> places;
  places.reserve(parent.ChildList().size());
  for (const auto& sibling : parent.ChildList()) places.emplace_back(sibling.get(), places.size());
  std::sort(places.begin(), places.end(), byAddress);
  std::vector<Key> keys;
  keys.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    // The comparison looks at the address alone, so the 0 is only a filler.
    const auto at = std::lower_bound(places.begin(), places.end(), Place{items[i].get(), 0}, byAddress);
    // An item that is not among the siblings sorts after all of them with the same LayoutOrder.
    const size_t index = at != places.end() && at->first == items[i].get() ? at->second : places.size();
    keys.push_back({rd::Num(*items[i], dm::Key::LayoutOrder), index, i});
  }
  // Orders 1, 0, 0 for siblings a, b, c give b, c, a.
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (dm::SortLess(a.order, b.order)) return true;
    if (dm::SortLess(b.order, a.order)) return false;
    return a.index < b.index;
  });
  std::vector<InstanceRef> out;
  out.reserve(items.size());
  for (const Key& key : keys) out.push_back(items[key.item]);
  return out;
}

}  // namespace

// One run over all screens. Layout calls children for each screen, children places each child
// through object, and object calls children again for what lies inside. Limits and both result
// lists are shared by the whole run.
class Pass {
 public:
  Pass(Gui& gui, dm::Budget* budget) : gui_(gui), budget_(budget) {}

  // Paint order: an object before its descendants, a scroll bar after the contents of its frame.
  std::vector<Draw> items;
  // One entry for each object. Scroll bars are not listed, so indexes here differ from those in
  // items.
  std::vector<Placed> placed;

  // Places the children of one object and returns how far they reach from the padded origin. The
  // padding itself is not included; object adds it for automatic sizes.
  Vector2 children(Instance& in, Vector2 origin, Vector2 content, const Rect& clip, int depth) {
    Modifiers m = modifiersOf(in);
    Padding pad = paddingOf(m.padding, content);
    origin = {origin.X + pad.left, origin.Y + pad.top};
    content = {std::max(0.0, content.X - pad.left - pad.right),
               std::max(0.0, content.Y - pad.top - pad.bottom)};
    std::vector<InstanceRef> kids = guiChildren(in);
    // A list layout wins over a grid, and with either the Position of the children is not read.
    if (m.list) return list(*m.list, in, kids, origin, content, clip, depth);
    if (m.grid) return grid(*m.grid, in, kids, origin, content, clip, depth);
    Vector2 extent;
    for (const auto& child : kids) {
      Vector2 s = size(*child, content);
      Vector2 anchor = rd::Get<Vector2>(*child, dm::Key::AnchorPoint);
      dm::UDim2 p = rd::Get<dm::UDim2>(*child, dm::Key::Position);
      // In a content 200 wide, a Position scale of 0.5, an anchor of 0.5 and a width of 50 give
      // 100 - 25 = 75.
      double x = origin.X + p.X.Scale * content.X + p.X.Offset - anchor.X * s.X;
      double y = origin.Y + p.Y.Scale * content.Y + p.Y.Offset - anchor.Y * s.Y;
      auto [fx, fy, fw, fh] = object(child, x, y, s.X, s.Y, clip, depth);
      // Uses the box that object returns, not the requested size, since automatic sizing may have
      // grown it.
      extent.X = std::max(extent.X, fx + fw - origin.X);
      extent.Y = std::max(extent.Y, fy + fh - origin.Y);
    }
    return extent;
  }

 private:
  struct Box {
    double x, y, w, h;
  };

  // The order matters: aspect ratio, then limits, then scale. The scale may thus exceed the
  // limits: a width of 100 limited to 80 and scaled by 2 ends at 160.
  Vector2 size(const Instance& in, Vector2 parent) {
    Vector2 s = rd::Get<dm::UDim2>(in, dm::Key::Size).Resolve(parent);
    Modifiers m = modifiersOf(in);
    if (m.aspect) {
      double r = rd::Num(*m.aspect, dm::Key::AspectRatio);
      // A ratio of 0 or less, or NaN, is ignored, which also keeps the division below from
      // dividing by 0.
      if (r > 0) {
        // Shrinks one side so that the result fits in the given size: at ratio 1, both 200 by 50
        // and 50 by 200 become 50 by 50.
        if (s.Y >= s.X / r)
          s.Y = s.X / r;
        else
          s.X = r * s.Y;
      }
    }
    if (m.sizeLimit) {
      Vector2 lo = rd::Get<Vector2>(*m.sizeLimit, dm::Key::MinSize),
              hi = rd::Get<Vector2>(*m.sizeLimit, dm::Key::MaxSize);
      // The maximum is applied last, so it wins when the two limits conflict.
      s = {std::min(std::max(s.X, lo.X), hi.X), std::min(std::max(s.Y, lo.Y), hi.Y)};
    }
    if (m.scale) {
      double k = rd::Num(*m.scale, dm::Key::Scale);
      s = {s.X * k, s.Y * k};
    }
    return s;
  }

  // Grows a size to fit the object's own text on the automatic axes and never shrinks it. The list
  // layout uses it before the children of an item are laid out; object uses it again afterwards.
  Vector2 autoGuess(const Instance& in, Vector2 s) {
    std::string_view mode = rd::Item(in, dm::Key::AutomaticSize);
    if (!automatic(mode) || !rd::Has(in, dm::Key::Text)) return s;
    Vector2 t = gui_.Measurer().Measure(rd::Str(in, dm::Key::Text), rd::Item(in, dm::Key::Font),
                                        rd::Num(in, dm::Key::TextSize));
    if (mode != "Y") s.X = std::max(s.X, t.X);
    if (mode != "X") s.Y = std::max(s.Y, t.Y);
    return s;
  }

  // Works in two rounds: alignment needs the total length, so all items are measured first and
  // placed after that.
  Vector2 list(Instance& layout, const Instance& parent, const std::vector<InstanceRef>& kids, Vector2 origin,
               Vector2 content, const Rect& clip, int depth) {
    std::vector<InstanceRef> items = sortedForLayout(layout, parent, kids);
    bool vertical = rd::Item(layout, dm::Key::FillDirection) == "Vertical";
    auto main = [vertical](Vector2 v) { return vertical ? v.Y : v.X; };
    auto cross = [vertical](Vector2 v) { return vertical ? v.X : v.Y; };
    double spacing = rd::Get<dm::UDim>(layout, dm::Key::Padding).Resolve(main(content));
    std::vector<Vector2> measured;
    double total = 0, widest = 0;
    for (const auto& item : items) {
      measured.push_back(autoGuess(*item, size(*item, content)));
      total += main(measured.back());
      widest = std::max(widest, cross(measured.back()));
    }
    // Spacing lies between items only: three items have two gaps.
    if (items.size() >= 2) total += spacing * static_cast<double>(items.size() - 1);
    std::string_view mainAlign =
        rd::Item(layout, vertical ? dm::Key::VerticalAlignment : dm::Key::HorizontalAlignment);
    std::string_view crossAlign =
        rd::Item(layout, vertical ? dm::Key::HorizontalAlignment : dm::Key::VerticalAlignment);
    std::string mainName(mainAlign), crossName(crossAlign);  // handlers below may rewrite the items
    double start = align(mainName, main(content) - total);
    for (size_t i = 0; i < items.size(); ++i) {
      double along = start, across = align(crossName, cross(content) - cross(measured[i]));
      double x = origin.X + (vertical ? across : along), y = origin.Y + (vertical ? along : across);
      Box b = object(items[i], x, y, measured[i].X, measured[i].Y, clip, depth);
      // Advances by the final box, so an item that grew while being laid out pushes the next ones
      // along instead of overlapping them.
      start += (vertical ? b.h : b.w) + spacing;
    }
    Vector2 extent = vertical ? Vector2{widest, total} : Vector2{total, widest};
    layout.SetEngine(dm::Key::AbsoluteContentSize, extent);
    return extent;
  }

  // Each item gets the cell size; its own Size and Position are not read.
  Vector2 grid(Instance& layout, const Instance& parent, const std::vector<InstanceRef>& kids, Vector2 origin,
               Vector2 content, const Rect& clip, int depth) {
    std::vector<InstanceRef> items = sortedForLayout(layout, parent, kids);
    Vector2 cell = rd::Get<dm::UDim2>(layout, dm::Key::CellSize).Resolve(content);
    Vector2 gap = rd::Get<dm::UDim2>(layout, dm::Key::CellPadding).Resolve(content);
    Vector2 step{cell.X + gap.X, cell.Y + gap.Y};
    bool vertical = rd::Item(layout, dm::Key::FillDirection) == "Vertical";
    double n = 1;
    // The last cell needs no gap after it, so one gap is added to the room: 220 wide with cells of
    // 50 and gaps of 10 gives 230 / 60, so 3 cells. A step of 0 or less leaves one cell.
    if (!vertical && step.X > 0) n = dm::Truncate((content.X + gap.X) / step.X);
    if (vertical && step.Y > 0) n = dm::Truncate((content.Y + gap.Y) / step.Y);
    double most = dm::Truncate(rd::Num(layout, dm::Key::FillDirectionMaxCells));
    // A maximum of 0 or less sets no limit.
    if (most > 0 && n >= most) n = most;
    // At least 1, because the index is divided by it.
    int64_t perLine = std::max<int64_t>(dm::ToInt64(n), 1);
    Vector2 extent;
    for (size_t i = 0; i < items.size(); ++i) {
      // With three cells per line, index 4 is the second cell of the second line. A vertical fill
      // swaps the roles of column and row.
      int64_t index = static_cast<int64_t>(i), along = index % perLine, line = index / perLine;
      double col = static_cast<double>(vertical ? line : along),
             row = static_cast<double>(vertical ? along : line);
      Box b = object(items[i], origin.X + col * step.X, origin.Y + row * step.Y, cell.X, cell.Y, clip, depth);
      extent.X = std::max(extent.X, b.x + cell.X - origin.X);
      extent.Y = std::max(extent.Y, b.y + cell.Y - origin.Y);
    }
    layout.SetEngine(dm::Key::AbsoluteContentSize, extent);
    return extent;
  }

  // Whether one more object may be laid out.
  bool admit(int depth) {
    // Once set, this refuses all further objects in the whole run, on later screens too.
    if (stopped_) return false;
    if (depth > gui_.limits_.MaxDepth) return false;  // this subtree only
    // Repeated layouts of the same object count again. The budget is charged only while the object
    // limit holds.
    if (++visited_ > gui_.limits_.MaxObjects || (budget_ && !budget_->Charge(1))) stopped_ = true;
    return !stopped_;
  }

  // Lays one object out; gives its final box (position as rounded, size as grown).
  Box object(const InstanceRef& ref, double x, double y, double w, double h, const Rect& clip, int depth) {
    Instance& in = *ref;
    Vector2 pos{round(x), round(y)}, sz{round(w), round(h)};
    // A refused object is neither drawn nor placed, but its box is still returned, so a list or
    // grid around it can go on.
    if (!admit(depth)) return {pos.X, pos.Y, sz.X, sz.Y};
    // Indexes rather than references, because the lists may reallocate while the children are laid
    // out.
    size_t item = items.size(), box = placed.size();
    // The slot is taken before the children so that the object is painted beneath them; it is
    // filled at the end, when the size is final.
    items.emplace_back();
    placed.push_back({ref, clip, {}, {}});
    bool scrolling = in.IsA(dm::ClassKey::ScrollingFrame);
    bool clips = rd::Flag(in, dm::Key::ClipsDescendants);
    // Reads sz by reference, so the second call below clips to the grown size.
    auto childClip = [&] {
      return clips || scrolling ? Intersect(clip, {pos, {pos.X + sz.X, pos.Y + sz.Y}}) : clip;
    };
    if (scrolling) {
      scroll(in, pos, sz, clip, childClip(), depth);
    } else {
      Vector2 ext = children(in, pos, sz, childClip(), depth + 1);
      std::string mode(rd::Item(in, dm::Key::AutomaticSize));
      if (automatic(mode)) {
        Vector2 g = autoGuess(in, sz);
        Modifiers m = modifiersOf(in);
        // The extent starts inside the padding: children reaching 50 wide with 10 on either side
        // need 70.
        if (m.padding) {
          Padding p = paddingOf(m.padding, sz);
          ext.X += p.left + p.right;
          ext.Y += p.top + p.bottom;
        }
        if (mode != "Y") g.X = std::max(g.X, ext.X);
        if (mode != "X") g.Y = std::max(g.Y, ext.Y);
        // Laid out again only if the size changed, and just once: the second extent is not used,
        // so scaled children cannot make the object grow without end.
        if (!(g == sz)) {
          // Drops all the first run added below this object and keeps its own slot. Otherwise the
          // descendants would be drawn and hit twice.
          items.resize(item + 1);
          placed.resize(box + 1);
          sz = g;
          children(in, pos, sz, childClip(), depth + 1);
        }
      }
    }
    in.SetEngine(dm::Key::AbsolutePosition, pos);
    in.SetEngine(dm::Key::AbsoluteSize, sz);
    placed[box].Pos = pos;
    placed[box].Size = sz;
    items[item] = Paint(in, pos, sz, clip, gui_);
    return {pos.X, pos.Y, sz.X, sz.Y};
  }

  // Lays the children out in the canvas instead of the frame and shifts them by the scroll offset:
  // CanvasPosition 40 draws them 40 pixels higher.
  void scroll(Instance& in, Vector2 pos, Vector2 sz, const Rect& clip, const Rect& childClip, int depth) {
    Vector2 canvas = rd::Get<dm::UDim2>(in, dm::Key::CanvasSize).Resolve(sz);
    Vector2 offset = rd::Get<Vector2>(in, dm::Key::CanvasPosition);
    Vector2 ext = children(in, {pos.X - offset.X, pos.Y - offset.Y}, canvas, childClip, depth + 1);
    std::string_view mode = rd::Item(in, dm::Key::AutomaticCanvasSize);
    // The children are not laid out again, so their scales keep resolving against the canvas from
    // before this growth.
    if (mode == "Y" || mode == "XY") canvas.Y = std::max(canvas.Y, ext.Y);
    if (mode == "X" || mode == "XY") canvas.X = std::max(canvas.X, ext.X);
    // Stored before the early return, since wheel input reads its scrolling range from here even
    // when no bar is drawn.
    in.Data = dm::CanvasSize{canvas};
    if (!(canvas.Y > sz.Y) || !rd::Flag(in, dm::Key::ScrollingEnabled)) return;
    double t = rd::Num(in, dm::Key::ScrollBarThickness), h = sz.Y;
    // The bar takes the visible share of the frame: 100 of a 400 canvas gives 25 pixels, but never
    // less than its thickness.
    double length = std::max(h * h / canvas.Y, t);
    // At least 1, so a canvas barely taller than the frame does not divide by almost nothing.
    double range = std::max(canvas.Y - h, 1.0);
    double f = std::min(offset.Y / range, 1.0);
    Draw bar;
    bar.ID = in.Id();
    bar.Kind = DrawKind::Fill;
    // At offset 150 of 300 the bar starts halfway along its free travel: (100 - 25) * 0.5 = 37.5.
    bar.Pos = {pos.X + sz.X - t, pos.Y + (h - length) * f};
    bar.Size = {t, length};
    bar.Clip = clip;
    bar.Color = rd::Get<dm::Color3>(in, dm::Key::ScrollBarImageColor3).RGB();
    bar.Alpha = rd::Num(in, dm::Key::ScrollBarImageTransparency);
    items.push_back(std::move(bar));
  }

  Gui& gui_;
  // Null means that only the object limit bounds the work.
  dm::Budget* budget_;
  int64_t visited_ = 0;
  bool stopped_ = false;
};

// Keeps the address of the measurer, which must therefore outlive the Gui.
Gui::Gui(dm::DataModel& model, const TextMeasurer& measurer, LayoutLimits limits)
    : model_(model), measurer_(&measurer), limits_(limits) {}

// Before the first layout the answer is yes, whatever the arguments; after it, only a visual
// change or another screen size asks for a new one.
bool Gui::LayoutDue(bool visualChanged, Vector2 screen) const {
  return visualChanged || !laidOut_ || !(screen == lastScreen_);
}

// Lays out the enabled screens by DisplayOrder, ties in child order, and returns the draw list. A
// null root gives an empty list and leaves nothing to hit.
std::vector<Draw> Gui::Layout(const InstanceRef& root, Vector2 screen, dm::Budget* budget) {
  laidOut_ = true;
  lastScreen_ = screen;
  Pass pass(*this, budget);
  // Screens change little from frame to frame: one allocation of the last sizes, not a dozen
  // growing ones.
  pass.items.reserve(lastItems_);
  pass.placed.reserve(placed_.size());
  if (root) {
    std::vector<std::pair<double, InstanceRef>> screens;
    for (const auto& child : root->ChildList())
      if (child->IsA(dm::ClassKey::LayerCollector) && rd::Flag(*child, dm::Key::Enabled))
        screens.emplace_back(rd::Num(*child, dm::Key::DisplayOrder), child);
    std::stable_sort(screens.begin(), screens.end(),
                     [](const auto& a, const auto& b) { return dm::SortLess(a.first, b.first); });
    for (const auto& [order, sg] : screens) {
      sg->SetEngine(dm::Key::AbsolutePosition, Vector2{});
      sg->SetEngine(dm::Key::AbsoluteSize, screen);
      // All items added from here on belong to this screen, scroll bars included, and get its
      // layer below.
      size_t first = pass.items.size();
      pass.children(*sg, {}, screen, Rect{{}, screen}, 0);
      // The key the screens were sorted by, so layers never decrease along the list.
      int64_t layer = dm::ToInt64(std::isnan(order) ? 0 : order);
      for (size_t i = first; i < pass.items.size(); ++i) pass.items[i].Layer = layer;
    }
  }
  // Swapped in only at the end, so a handler that runs during the layout still tests hits against
  // the previous boxes.
  placed_ = std::move(pass.placed);
  lastItems_ = pass.items.size();
  // A member of a local object is not moved on return by itself, so without the move the whole
  // list would be copied.
  return std::move(pass.items);
}

}  // namespace tarvik::dmgui
