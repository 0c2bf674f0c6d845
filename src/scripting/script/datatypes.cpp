// The data types as scripts see them: a metatable per datum tag (members, methods, arithmetic,
// equality, text form), the constructor tables and the Enum tree.
#include <cmath>
#include <functional>
#include <optional>

#include "scripting/dm/enums.h"
#include "scripting/dm/numbers.h"
#include "scripting/script/objects.h"
#include "scripting/script/runtime.h"

namespace tarvik::script {
namespace {

using luau::Datum;
using luau::State;
using luau::Value;

// Slots the caller leaves out are zero. sameDatum and lerp run over all four slots whatever the
// type, so a two-slot type must keep its last two equal.
Datum make(int tag, double a, double b = 0, double c = 0, double d = 0) { return {tag, {a, b, c, d}}; }
Datum vec(double x, double y) { return make(kVector2Tag, x, y); }

// Null for a value that is no datum and for a datum of another tag. The pointer comes out of v, so
// callers keep the Value in a local for as long as they read through it.
const Datum* datumOf(const Value& v, int tag) {
  const Datum* d = v.If<Datum>();
  return d && d->Tag == tag ? d : nullptr;
}

// Bits, so a row can take both, one or 0 for no operators at all. kAddSub also brings unary minus.
enum Arith : unsigned { kAddSub = 1, kMulDiv = 2 };

// fn gets the receiver already checked against the row's tag, so its own arguments start at 2. The
// type name is passed along for error messages.
struct DatumMethod {
  std::string_view name;
  std::function<int(State&, const Datum&, std::string_view type)> fn;
};

// slots is how many entries of V the operators work on; the ones after it stay zero in every
// result.
struct TypeRow {
  int tag;
  int slots;
  unsigned arith;
  std::vector<DatumMethod> methods;
};

// Shared by several types: a.Tag decides both what argument 2 must be and what comes back. t is
// not clamped, so going from 0 to 1 with t = 2 gives 2.
int lerp(State& s, const Datum& a, std::string_view type) {
  const Datum b = s.CheckDatum(2, a.Tag, type);
  const double t = s.CheckNumber(3);
  Datum out{a.Tag, {}};
  for (size_t i = 0; i < 4; ++i) out.V[i] = a.V[i] + (b.V[i] - a.V[i]) * t;
  return s.Return(out);
}

// Built anew on each call, which lets defineTypes move the functions out of the rows.
std::vector<TypeRow> typeRows() {
  return {
      {kUDimTag, 2, kAddSub | kMulDiv, {}},
      {kUDim2Tag, 4, kAddSub, {{"Lerp", lerp}}},
      {kVector2Tag,
       2,
       kAddSub | kMulDiv,
       {{"Lerp", lerp},
        {"Dot",
         [](State& s, const Datum& a, std::string_view type) {
           const Datum b = s.CheckDatum(2, a.Tag, type);
           return s.Return(a.V[0] * b.V[0] + a.V[1] * b.V[1]);
         }}}},
      {kColor3Tag,
       3,
       0,
       {{"Lerp", lerp},
        {"ToHex",
         [](State& s, const Datum& a, std::string_view) {
           // The six-digit padding keeps leading zeros: Color3.new(0, 0, 0.01) gives 000003, not
           // 3.
           return s.Return(fmt::format("{:06X}", dm::Color3{a.V[0], a.V[1], a.V[2]}.RGB()));
         }}}},
      {kRectTag, 4, 0, {}},
      {kEnumItemTag,
       2,
       0,
       {{"IsA",
         [](State& s, const Datum& a, std::string_view) {
           const std::string name = s.CheckString(2);
           const dm::EnumType* type = dm::EnumByNumber(static_cast<int>(a.V[0]));
           return s.Return(type && type->Name == name);
         }}}},
      {kTweenInfoTag, 4, 0, {}},
  };
}

// Slots are compared as doubles, not as bytes: a NaN makes a datum unequal even to its twin, and
// -0 equals 0. Datums with different tags are unequal whatever they hold, so UDim.new(1, 2) is not
// Vector2.new(1, 2).
bool sameDatum(const Value& a, const Value& b) {
  const Datum* x = a.If<Datum>();
  const Datum* y = b.If<Datum>();
  if (!x || !y || x->Tag != y->Tag) return false;
  for (size_t i = 0; i < 4; ++i) {
    if (!(x->V[i] == y->V[i])) return false;
  }
  return true;
}

// An enum item is stored as its enum's number in slot 0 and its own value in slot 1. Gives none
// when the number names no enum.
std::optional<dm::EnumItem> itemOf(const Datum& d) {
  const dm::EnumType* type = dm::EnumByNumber(static_cast<int>(d.V[0]));
  if (!type) return std::nullopt;
  return dm::ItemAt(*type, dm::ToInt64(d.V[1]));
}

// The reverse of itemOf: both must agree on which slot holds the enum and which the value.
Datum itemDatum(const dm::EnumItem& item) { return make(kEnumItemTag, item.Type()->Number, item.Value()); }

}  // namespace

// A member's value, or nil when the type has no such member.
static Value member(Runtime& r, const Datum& d, std::string_view key) {
  // Falling out of the switch gives nil, which __index takes as "no such member" before it tries
  // the methods and then raises. A member must therefore never have nil as a real value.
  const auto& v = d.V;
  switch (d.Tag) {
    case kUDimTag:
      if (key == "Scale") return v[0];
      if (key == "Offset") return v[1];
      break;
    case kUDim2Tag:
      // The four slots are X scale, X offset, Y scale, Y offset. Width and Height are second names
      // for the same UDim pairs, not plain numbers.
      if (key == "X" || key == "Width") return make(kUDimTag, v[0], v[1]);
      if (key == "Y" || key == "Height") return make(kUDimTag, v[2], v[3]);
      break;
    case kVector2Tag:
      if (key == "X") return v[0];
      if (key == "Y") return v[1];
      if (key == "Magnitude") return std::hypot(v[0], v[1]);
      if (key == "Unit") {
        const double length = std::hypot(v[0], v[1]);
        // A zero vector has no direction; without this case 0 / 0 would fill the result with NaN.
        return length == 0 ? vec(0, 0) : vec(v[0] / length, v[1] / length);
      }
      break;
    case kColor3Tag:
      if (key == "R") return v[0];
      if (key == "G") return v[1];
      if (key == "B") return v[2];
      break;
    case kRectTag:
      if (key == "Min") return vec(v[0], v[1]);
      if (key == "Max") return vec(v[2], v[3]);
      // Max is not forced to lie beyond Min, so this can be negative: Rect.new(4, 4, 1, 2).Width
      // is 1 - 4 = -3.
      if (key == "Width") return v[2] - v[0];
      if (key == "Height") return v[3] - v[1];
      break;
    case kEnumItemTag:
      // If the stored numbers match no item, every key falls through to nil and the script gets
      // the "not a valid member" error.
      if (auto item = itemOf(d)) {
        if (key == "Name") return std::string(item->Name());
        if (key == "Value") return v[1];
        if (key == "EnumType") return r.EnumTable(item->EnumName());
      }
      break;
    case kTweenInfoTag: {
      // The slots are time, style value, direction value and delay, in the order typeConstructors
      // stores them. Style and direction are kept as bare numbers and become enum items again when
      // read.
      const dm::TweenInfo info{v[0], v[1], v[2], v[3]};
      if (key == "Time") return v[0];
      if (key == "DelayTime") return v[3];
      if (key == "EasingStyle") return itemDatum(info.StyleItem());
      if (key == "EasingDirection") return itemDatum(info.DirectionItem());
      break;
    }
    default:
      break;
  }
  return {};
}

// Builds one metatable for each row of typeRows and registers it under the row's tag. The closures
// outlive the loop, so they capture tag, type name and slot count by value and never the row
// itself.
void Runtime::defineTypes() {
  luau::VM& vm = *vm_;
  for (TypeRow& row : typeRows()) {
    const std::string type(DatumTypeName(row.tag));
    luau::Table meta = vm.NewTable();
    meta.RawSetString("__type", type);
    // Shared with the __index closure, which needs it long after this loop ends. The transparent
    // comparison lets __index look up a string_view without making a string.
    auto methods = std::make_shared<std::map<std::string, luau::Function, std::less<>>>();
    for (DatumMethod& m : row.methods) {
      methods->emplace(std::string(m.name),
                       vm.NewNamedFunction(fmt::format("{}:{}", type, m.name),
                                           [tag = row.tag, type, fn = std::move(m.fn)](State& s) {
                                             // A script can take the method off one value and call
                                             // it on anything, so the receiver is checked on each
                                             // call.
                                             return fn(s, s.CheckDatum(1, tag, type), type);
                                           }));
    }
    meta.RawSetString("__index",
                      vm.NewNamedFunction(type + ".__index", [this, tag = row.tag, type, methods](State& s) {
                        const Datum d = s.CheckDatum(1, tag, type);
                        const std::string_view key = s.CheckStringView(2);
                        // Members come first, then methods, so a method named like a member could
                        // not be reached.
                        Value found = member(*this, d, key);
                        if (!found.IsNil()) return s.Return(std::move(found));
                        if (auto m = methods->find(key); m != methods->end()) return s.Return(m->second);
                        s.RaiseError("{} is not a valid member of {}", key, type);
                      }));
    meta.RawSetString("__tostring", vm.NewFunction([this](State& s) {
      Value v = s.Get(1);
      const Datum* d = v.If<Datum>();
      // A TweenInfo keeps the plain datum text, such as "datum 22 [1 3 1 0]"; the other types go
      // through Describe.
      if (!d || d->Tag == kTweenInfoTag) return s.Return(v.String());
      return s.Return(Describe(v));
    }));
    meta.RawSetString("__eq",
                      vm.NewFunction([](State& s) { return s.Return(sameDatum(s.Get(1), s.Get(2))); }));
    // Copies for the closures below, which must not hold on to row.
    const int tag = row.tag, n = row.slots;
    // Adds one operator. Two datums of this type are combined slot by slot; with scalar set, a
    // number may stand on either side. Operand order is kept, which matters for division: 2 /
    // Vector2.new(1, 4) gives (2 / 1, 2 / 4) = 2, 0.5.
    auto binary = [&](std::string_view key, bool scalar, auto op) {
      meta.RawSetString(
          key, vm.NewNamedFunction(fmt::format("{}.{}", type, key), [tag, n, type, scalar, op](State& s) {
            // a and b must stay alive here, because x and y point into them.
            Value a = s.Get(1), b = s.Get(2);
            const Datum* x = datumOf(a, tag);
            const Datum* y = datumOf(b, tag);
            Datum out{tag, {}};
            if (x && y) {
              for (int i = 0; i < n; ++i) out.V[i] = op(x->V[i], y->V[i]);
            } else if (scalar && x) {
              // The other operand is not of this type, so it has to be a number; Vector2.new() *
              // 'x' raises a bad argument error here, not the arithmetic one below.
              const double k = s.CheckNumber(2);
              for (int i = 0; i < n; ++i) out.V[i] = op(x->V[i], k);
            } else if (scalar && y) {
              const double k = s.CheckNumber(1);
              for (int i = 0; i < n; ++i) out.V[i] = op(k, y->V[i]);
            } else {
              // Reached by addition and subtraction with anything but two datums of this type,
              // such as Vector2.new() + 1.
              s.RaiseError("attempt to perform arithmetic on {}", type);
            }
            return s.Return(out);
          }));
    };
    if (row.arith & kAddSub) {
      binary("__add", false, std::plus<double>());
      binary("__sub", false, std::minus<double>());
      meta.RawSetString("__unm", vm.NewNamedFunction(type + ".__unm", [tag, n, type](State& s) {
        Datum d = s.CheckDatum(1, tag, type);
        for (int i = 0; i < n; ++i) d.V[i] = -d.V[i];
        return s.Return(d);
      }));
    }
    // Without this bit there is no __mul or __div at all, and the VM raises its own error, as for
    // UDim2.new() * 2.
    if (row.arith & kMulDiv) {
      binary("__mul", true, std::multiplies<double>());
      binary("__div", true, std::divides<double>());
    }
    // Comes after the last RawSetString, since a read-only table takes no more entries.
    meta.SetReadOnly(true);
    // A failure here lies in the host's setup and not in a script, so it is thrown as a C++
    // exception.
    if (auto set = vm.SetDatumMeta(row.tag, meta); !set) {
      throw std::logic_error("script: " + set.error().Text());
    }
  }
}

// Nil for a name that enumTree has not recorded. The table handed out is the one in the tree, so
// item.EnumType == Enum.KeyCode holds.
luau::Value Runtime::EnumTable(std::string_view enumName) const {
  auto found = enumUD_.find(enumName);
  return found == enumUD_.end() ? luau::Value() : found->second;
}

// Walks the enums by number and fills enumUD_ along the way, which the EnumType member reads
// through EnumTable.
luau::Table Runtime::enumTree() {
  luau::VM& vm = *vm_;
  luau::Table root = vm.NewTable();
  const int count = static_cast<int>(dm::Enums().size());
  for (int number = 0; number < count; ++number) {
    const dm::EnumType* type = dm::EnumByNumber(number);
    if (!type) continue;
    luau::Table table = vm.NewTable();
    std::vector<Value> items;
    for (size_t i = 0; i < type->Items.size(); ++i) {
      // An item's value is its position in the list, from 0, so reordering Items changes the
      // values scripts see.
      Datum d = make(kEnumItemTag, number, static_cast<double>(i));
      table.RawSetString(type->Items[i], d);
      items.emplace_back(d);
    }
    // The closure owns a copy of the items and makes a new list per call, so a script may change
    // what it gets without touching the enum. The argument is not read, so both ":" and "." calls
    // work.
    table.RawSetString("GetEnumItems", vm.NewFunction([items](State& s) {
      luau::Table list = s.CreateTable(static_cast<int>(items.size()), 0);
      for (size_t i = 0; i < items.size(); ++i) list.RawSetInt(static_cast<int>(i + 1), items[i]);
      return s.Return(list);
    }));
    table.SetReadOnly(true);
    root.RawSetString(type->Name, table);
    enumUD_.insert_or_assign(std::string(type->Name), table);
  }
  root.SetReadOnly(true);
  return root;
}

namespace {

// Hue runs from 0 to 1 and is cut into six sectors; i is the sector and f the way through it. For
// h = 0.25, s = v = 1: h6 = 1.5, i = 1, f = 0.5, q = 0.5 and p = 0, giving 0.5, 1, 0.
Datum fromHSV(double h, double s, double v) {
  const double h6 = h * 6;
  const double i = std::floor(h6);
  const double f = h6 - i;
  const double p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
  // A hue of 1 gives 6 % 6 = 0, red again. In C++ a negative number keeps its sign under %, so h =
  // -0.5 gives -3 and takes the default branch: 1, 0, 1 at full saturation and value.
  switch (dm::ToInt64(i) % 6) {
    case 0:
      return make(kColor3Tag, v, t, p);
    case 1:
      return make(kColor3Tag, q, v, p);
    case 2:
      return make(kColor3Tag, p, v, t);
    case 3:
      return make(kColor3Tag, p, q, v);
    case 4:
      return make(kColor3Tag, t, p, v);
    default:
      return make(kColor3Tag, v, p, q);
  }
}

// At most one '#' is dropped and exactly six digits must remain: "##ff8000" still has seven
// characters and "0xff8000" eight, so both give none, as does the short form "f80".
std::optional<uint32_t> hexColor(std::string_view text) {
  if (text.starts_with('#')) text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  uint32_t v = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return std::nullopt;
    // Six digits reach at most 0xFFFFFF, so this cannot overflow. "FF8000" becomes 16744448.
    v = v * 16 + static_cast<uint32_t>(digit);
  }
  return v;
}

// The item of that enum passed at n, or none.
std::optional<double> itemValueAt(State& s, int n, std::string_view enumName) {
  const Value v = s.Get(n);
  const Datum* d = datumOf(v, kEnumItemTag);
  if (!d) return std::nullopt;
  const dm::EnumType* type = dm::EnumByNumber(static_cast<int>(d->V[0]));
  // An item of another enum counts as absent and raises nothing, so the caller falls back to its
  // default.
  if (!type || type->Name != enumName) return std::nullopt;
  return d->V[1];
}

}  // namespace

// Gives the global table of one type. A name without a branch gets an empty table, read-only like
// the others.
luau::Table Runtime::typeConstructors(std::string_view name) {
  luau::VM& vm = *vm_;
  luau::Table table = vm.NewTable();
  auto add = [&](std::string_view key, luau::HostFunction fn) {
    table.RawSetString(key, vm.NewNamedFunction(std::string(key), std::move(fn)));
  };
  auto four = [](State& s, int tag) {
    return s.Return(make(tag, s.OptNumber(1, 0), s.OptNumber(2, 0), s.OptNumber(3, 0), s.OptNumber(4, 0)));
  };
  if (name == "UDim") {
    add("new", [](State& s) { return s.Return(make(kUDimTag, s.OptNumber(1, 0), s.OptNumber(2, 0))); });
  } else if (name == "UDim2") {
    add("new", [four](State& s) {
      const Value a = s.Get(1), b = s.Get(2);
      // A UDim first selects the two-UDim form, where a second argument that is no UDim counts as
      // 0, 0. Otherwise up to four numbers are read, missing ones as 0.
      if (const Datum* x = datumOf(a, kUDimTag)) {
        const Datum* y = datumOf(b, kUDimTag);
        return s.Return(make(kUDim2Tag, x->V[0], x->V[1], y ? y->V[0] : 0, y ? y->V[1] : 0));
      }
      return four(s, kUDim2Tag);
    });
    add("fromScale",
        [](State& s) { return s.Return(make(kUDim2Tag, s.OptNumber(1, 0), 0, s.OptNumber(2, 0), 0)); });
    add("fromOffset",
        [](State& s) { return s.Return(make(kUDim2Tag, 0, s.OptNumber(1, 0), 0, s.OptNumber(2, 0))); });
  } else if (name == "Vector2") {
    add("new", [](State& s) { return s.Return(vec(s.OptNumber(1, 0), s.OptNumber(2, 0))); });
    table.RawSetString("zero", vec(0, 0));
    table.RawSetString("one", vec(1, 1));
    table.RawSetString("xAxis", vec(1, 0));
    table.RawSetString("yAxis", vec(0, 1));
  } else if (name == "Color3") {
    add("new", [](State& s) {
      return s.Return(make(kColor3Tag, s.OptNumber(1, 0), s.OptNumber(2, 0), s.OptNumber(3, 0)));
    });
    // Channels are stored as fractions and not clamped: 300 is kept as 300 / 255, above 1.
    add("fromRGB", [](State& s) {
      return s.Return(
          make(kColor3Tag, s.OptNumber(1, 0) / 255, s.OptNumber(2, 0) / 255, s.OptNumber(3, 0) / 255));
    });
    add("fromHex", [](State& s) {
      auto v = hexColor(s.CheckStringView(1));
      if (!v) s.ArgError(1, "a color as RRGGBB expected");
      // Takes the bytes apart from the top: for 16744448 they are 255, 128 and 0. Dividing by
      // 255.0 keeps the fractions that integer division would lose.
      return s.Return(
          make(kColor3Tag, ((*v / 65536) % 256) / 255.0, ((*v / 256) % 256) / 255.0, (*v % 256) / 255.0));
    });
    add("fromHSV",
        [](State& s) { return s.Return(fromHSV(s.OptNumber(1, 0), s.OptNumber(2, 0), s.OptNumber(3, 0))); });
  } else if (name == "Rect") {
    add("new", [four](State& s) {
      const Value a = s.Get(1), b = s.Get(2);
      // Corners as two Vector2 values; a second argument of another kind puts Max at 0, 0.
      if (const Datum* min = datumOf(a, kVector2Tag)) {
        const Datum* max = datumOf(b, kVector2Tag);
        return s.Return(make(kRectTag, min->V[0], min->V[1], max ? max->V[0] : 0, max ? max->V[1] : 0));
      }
      return four(s, kRectTag);
    });
  } else if (name == "TweenInfo") {
    add("new", [](State& s) {
      const double time = s.OptNumber(1, 1);
      // TweenInfo.new(2, Enum.EasingDirection.In) has no EasingStyle item at 2, so the style is
      // Quad; with nothing at 3 the direction becomes 1, which reads back as Out.
      const double style =
          itemValueAt(s, 2, "EasingStyle").value_or(dm::MustItem("EasingStyle", "Quad").Value());
      const double direction = itemValueAt(s, 3, "EasingDirection").value_or(1);
      // The delay is argument 6. Arguments 4 and 5 are accepted but not read or stored.
      return s.Return(make(kTweenInfoTag, time, style, direction, s.OptNumber(6, 0)));
    });
  } else if (name == "Instance") {
    add("new", [this](State& s) {
      const std::string className = s.CheckString(1);
      // Permission is asked, and the parent argument read, before the instance is made, so a
      // refusal creates nothing.
      if (auto allowed = Allowed(s, "new", className); !allowed) s.RaiseError("{}", allowed.error().Text());
      dm::InstanceRef parent = OptInstance(s, 2);
      auto made = dm_.NewInstance(className);
      if (!made) RaiseFailure(s, made.error());
      if (parent) {
        if (auto set = (*made)->SetParent(parent); !set) s.RaiseError("{}", set.error().Text());
      }
      return s.Return(Handle(*made));
    });
  }
  table.SetReadOnly(true);
  return table;
}

}  // namespace tarvik::script
