// The fixed enum table that scripts see as `Enum`: twenty enums, each an ordered list of item
// names. An item's Value is its position in its list; the enums themselves are numbered by
// their names in byte order, a number that travels inside the script form of an item.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarvik::dm {

struct EnumType {
  std::string_view Name;
  std::span<const std::string_view> Items;
  int Number;  // position of Name among all enum names in byte order
};

// One item of an enum. Two items are the same when they belong to the same enum and have the
// same Value. A default-made item belongs to no enum and has an empty name.
class EnumItem {
 public:
  EnumItem() = default;
  EnumItem(const EnumType& type, int value) : type_(&type), value_(value) {}

  const EnumType* Type() const { return type_; }
  std::string_view EnumName() const { return type_ ? type_->Name : std::string_view(); }
  std::string_view Name() const {
    return type_ ? type_->Items[static_cast<size_t>(value_)] : std::string_view();
  }
  int Value() const { return value_; }
  // "Enum.KeyCode.A".
  std::string String() const;
  // True when name is the item's enum name.
  bool IsA(std::string_view name) const { return type_ && type_->Name == name; }

  friend bool operator==(const EnumItem& a, const EnumItem& b) {
    return a.type_ == b.type_ && a.value_ == b.value_;
  }

 private:
  const EnumType* type_ = nullptr;
  int value_ = 0;
};

// All enums in the order of the table (not sorted).
std::span<const EnumType> Enums();
// The enum of that name, or null.
const EnumType* FindEnum(std::string_view name);
// The enum numbered so (its name's place in byte order), or null.
const EnumType* EnumByNumber(int number);
// The item of that name, or none.
std::optional<EnumItem> FindItem(const EnumType& type, std::string_view item);
// The item at that position, or none when it is outside the list.
std::optional<EnumItem> ItemAt(const EnumType& type, int64_t value);
// For constant names that the program itself uses: a missing pair is a bug and throws
// std::logic_error "dm: no Enum.<enum>.<item>".
EnumItem MustItem(std::string_view enumName, std::string_view item);

// Text alignment as a painted item carries it: -1 left or top, 0 centre, 1 right or bottom, from
// the item names of TextXAlignment and TextYAlignment; none for any other name.
std::optional<int8_t> XAlign(std::string_view item);
std::optional<int8_t> YAlign(std::string_view item);

}  // namespace tarvik::dm
