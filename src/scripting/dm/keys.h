// Property and class names that host code reads or tests on every frame (layout, painting,
// input), each resolved once per class when the class is made: a read by key is an index into
// the class's table, with no hashing or comparing of names. Other names go through
// Class::FindProp and Class::IsA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace tarvik::dm {

// One list gives both an enum and the names of its items.
#define TARVIK_DM_ENUM_ITEM(name) name,
#define TARVIK_DM_ENUM_NAME(name) #name,
#define TARVIK_DM_NAMED_ENUM(Type, names, LIST)            \
  enum class Type : uint8_t { LIST(TARVIK_DM_ENUM_ITEM) }; \
  inline constexpr std::string_view names[] = {LIST(TARVIK_DM_ENUM_NAME)};

#define TARVIK_DM_KEYS(X)       \
  X(AbsoluteContentSize)        \
  X(AbsolutePosition)           \
  X(AbsoluteSize)               \
  X(Active)                     \
  X(AnchorPoint)                \
  X(ApplyStrokeMode)            \
  X(AspectRatio)                \
  X(AutoButtonColor)            \
  X(AutomaticCanvasSize)        \
  X(AutomaticSize)              \
  X(BackgroundColor3)           \
  X(BackgroundTransparency)     \
  X(BorderColor3)               \
  X(BorderSizePixel)            \
  X(CanvasPosition)             \
  X(CanvasSize)                 \
  X(CellPadding)                \
  X(CellSize)                   \
  X(ClearTextOnFocus)           \
  X(ClipsDescendants)           \
  X(Color)                      \
  X(CornerRadius)               \
  X(CursorPosition)             \
  X(Delta)                      \
  X(DisplayOrder)               \
  X(Enabled)                    \
  X(FillDirection)              \
  X(FillDirectionMaxCells)      \
  X(Font)                       \
  X(HorizontalAlignment)        \
  X(HoverImage)                 \
  X(Image)                      \
  X(ImageColor3)                \
  X(ImageRectOffset)            \
  X(ImageRectSize)              \
  X(ImageTransparency)          \
  X(KeyCode)                    \
  X(LayoutOrder)                \
  X(MaxSize)                    \
  X(MinSize)                    \
  X(MultiLine)                  \
  X(Padding)                    \
  X(PaddingBottom)              \
  X(PaddingLeft)                \
  X(PaddingRight)               \
  X(PaddingTop)                 \
  X(PlaceholderColor3)          \
  X(PlaceholderText)            \
  X(Position)                   \
  X(PressedImage)               \
  X(Scale)                      \
  X(ScaleType)                  \
  X(ScrollBarImageColor3)       \
  X(ScrollBarImageTransparency) \
  X(ScrollBarThickness)         \
  X(ScrollingEnabled)           \
  X(Size)                       \
  X(SliceCenter)                \
  X(SortOrder)                  \
  X(Text)                       \
  X(TextBounds)                 \
  X(TextColor3)                 \
  X(TextEditable)               \
  X(TextScaled)                 \
  X(TextSize)                   \
  X(TextTransparency)           \
  X(TextWrapped)                \
  X(TextXAlignment)             \
  X(TextYAlignment)             \
  X(Thickness)                  \
  X(Transparency)               \
  X(UserInputState)             \
  X(UserInputType)              \
  X(VerticalAlignment)          \
  X(Visible)                    \
  X(ZIndex)

TARVIK_DM_NAMED_ENUM(Key, kKeyNames, TARVIK_DM_KEYS)
inline constexpr size_t kKeyCount = std::size(kKeyNames);

inline constexpr std::string_view KeyName(Key key) { return kKeyNames[static_cast<size_t>(key)]; }

// Class names that host code tests on every frame, each answered once per class when the class
// is made: Class::IsA(ClassKey) is one bit test.
#define TARVIK_DM_CLASS_KEYS(X) \
  X(GuiButton)                  \
  X(GuiObject)                  \
  X(ImageButton)                \
  X(LayerCollector)             \
  X(ScrollingFrame)             \
  X(TextBox)                    \
  X(UIAspectRatioConstraint)    \
  X(UIComponent)                \
  X(UICorner)                   \
  X(UIGridLayout)               \
  X(UIListLayout)               \
  X(UIPadding)                  \
  X(UIScale)                    \
  X(UISizeConstraint)           \
  X(UIStroke)

TARVIK_DM_NAMED_ENUM(ClassKey, kClassKeyNames, TARVIK_DM_CLASS_KEYS)
inline constexpr size_t kClassKeyCount = std::size(kClassKeyNames);

}  // namespace tarvik::dm
