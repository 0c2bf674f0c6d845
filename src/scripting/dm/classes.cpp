// The built-in class table: every class that scripts see, with its superclass, flags, own
// properties and own events, as rows. The visual flag is not written per row: it is set on
// every property that is not read-only of the classes marked visual below.
#include <stdexcept>

#include "scripting/dm/class.h"

namespace tarvik::dm {
namespace {

// Bits that a row combines with |, so kCreatable | kVisual is 5. No flag is inherited: Frame
// states kVisual again although GuiObject has it, and LayerCollector is visual without being
// creatable.
enum Flags { kNeither = 0, kCreatable = 1, kService = 2, kVisual = 4 };

// The helpers below all end here, each fixing the Kind and the type of the default together so
// that a row cannot pair them wrongly.
Prop prop(std::string_view name, Kind kind, Value def, bool readOnly = false,
          std::string_view enumName = "") {
  // Filled by position, so this must follow the field order of Prop. The last false is Visual,
  // settled later from the row's flags; Slot keeps its 0 until the Class constructor numbers it.
  return Prop{std::string(name), kind, std::string(enumName), std::move(def), readOnly, false};
}
Prop text(std::string_view name, std::string_view def = "") {
  return prop(name, Kind::Text, std::string(def));
}
// Stores a string just as text does; only the Kind sets the two apart.
Prop content(std::string_view name) { return prop(name, Kind::Content, std::string()); }
Prop number(std::string_view name, double def) { return prop(name, Kind::Number, def); }
// The default is a double here as in number, so the Kind is what marks the property as
// whole-numbered.
Prop integer(std::string_view name, double def) { return prop(name, Kind::Integer, def); }
Prop boolean(std::string_view name, bool def) { return prop(name, Kind::Bool, def); }
Prop udim(std::string_view name, UDim def = {}) { return prop(name, Kind::UDim, def); }
Prop udim2(std::string_view name, UDim2 def = {}) { return prop(name, Kind::UDim2, def); }
Prop vector2(std::string_view name, Vector2 def = {}) { return prop(name, Kind::Vector2, def); }
Prop color3(std::string_view name, Color3 def = {}) { return prop(name, Kind::Color3, def); }
Prop rect(std::string_view name) { return prop(name, Kind::Rect, Rect{}); }
// Starts as Nothing because a default belongs to the class and is shared by all its instances, so
// it names no particular object.
Prop instance(std::string_view name) { return prop(name, Kind::Instance, Nothing{}); }
// The enum's name is used twice: to find the default item and to record in the property which enum
// it takes. It need not match the property's name: ResampleMode takes items of ResamplerMode, and
// AutomaticCanvasSize those of AutomaticSize.
Prop enumerated(std::string_view name, std::string_view enumName, std::string_view item) {
  return prop(name, Kind::Enum, MustItem(enumName, item), false, enumName);
}
// Wraps the result of any helper above, so read-only works for every kind without a parameter on
// each. It also keeps the property from being marked visual when its class is.
Prop readOnly(Prop p) {
  p.ReadOnly = true;
  return p;
}

// One class before it is built. The names are views of string literals and outlive the row; the
// events and properties are owned, so that they can be moved into the Class.
struct Row {
  std::string_view Name;
  // Empty for a root class, otherwise the name of a class that is already defined when this row's
  // turn comes.
  std::string_view Super;
  // An int and not the enum, because | on two of the flags yields an int, which does not convert
  // back to the enum by itself.
  int Flags;
  std::vector<std::string> Events;
  std::vector<Prop> Props;
};

// Shared by TextLabel, TextButton and TextBox, which have no text superclass to inherit from. Each
// call builds fresh rows, so each class owns its own and numbers them after its own chain: Text
// lands in slot 19 of TextLabel (1 from Instance, 3 from GuiBase2d, 15 from GuiObject) but in slot
// 22 of TextButton, after the 3 of GuiButton. A slot is therefore good for one class's chain and
// not for a property name.
std::vector<Prop> textProps() {
  return {text("Text", "Label"),
          color3("TextColor3", {0.11, 0.11, 0.11}),
          number("TextSize", 14),
          number("TextTransparency", 0),
          enumerated("TextXAlignment", "TextXAlignment", "Center"),
          enumerated("TextYAlignment", "TextYAlignment", "Center"),
          boolean("TextWrapped", false),
          boolean("TextScaled", false),
          boolean("RichText", false),
          enumerated("Font", "Font", "SourceSans"),
          number("TextStrokeTransparency", 1),
          color3("TextStrokeColor3"),
          number("LineHeight", 1),
          integer("MaxVisibleGraphemes", -1),
          readOnly(vector2("TextBounds"))};
}

// The same sharing for ImageLabel and ImageButton, whose nearest common superclass is GuiObject.
std::vector<Prop> imageProps() {
  return {content("Image"),
          color3("ImageColor3", {1, 1, 1}),
          number("ImageTransparency", 0),
          vector2("ImageRectOffset"),
          vector2("ImageRectSize"),
          enumerated("ScaleType", "ScaleType", "Stretch"),
          rect("SliceCenter"),
          enumerated("ResampleMode", "ResamplerMode", "Default")};
}

// Appends b after a and keeps both orders, which become slot order: ImageButton gets the 8 image
// rows in slots 22 to 29, then HoverImage in 30 and PressedImage in 31.
std::vector<Prop> join(std::vector<Prop> a, std::vector<Prop> b) {
  for (Prop& p : b) a.push_back(std::move(p));
  return a;
}

// Each holder declares a Value of its own kind, since ValueBase has none: looking up Value on
// ValueBase finds nothing, while on a holder it is slot 1, right after Archivable.
Row value(std::string_view name, Prop p) { return {name, "ValueBase", kCreatable, {}, {std::move(p)}}; }

// The order of the rows matters: a superclass must stand above its subclasses. The order of
// properties within a row matters too, as it decides their slots, and a property added to a class
// shifts the slots of everything declared further down its chain. Instance is the one row without
// a superclass, and every other chain leads back to it, so its events and Archivable reach all the
// classes here.
std::vector<Row> rows() {
  return {
      // Core
      {"Instance",
       "",
       kNeither,
       {"Changed", "ChildAdded", "ChildRemoved", "DescendantAdded", "DescendantRemoving", "AncestryChanged",
        "AttributeChanged", "Destroying"},
       {boolean("Archivable", true)}},
      {"DataModel",
       "Instance",
       kNeither,
       {},
       {text("PlaceVersion"), integer("PlaceId", 0), integer("GameId", 0)}},
      {"Folder", "Instance", kCreatable, {}, {}},
      {"Configuration", "Instance", kCreatable, {}, {}},
      {"Model", "Instance", kCreatable, {}, {}},
      {"ModuleScript", "Instance", kNeither, {}, {text("Source")}},
      {"LocalScript", "Instance", kNeither, {}, {boolean("Enabled", true)}},
      // Value holders
      {"ValueBase", "Instance", kNeither, {}, {}},
      value("StringValue", text("Value")),
      value("NumberValue", number("Value", 0)),
      value("IntValue", integer("Value", 0)),
      value("BoolValue", boolean("Value", false)),
      value("ObjectValue", instance("Value")),
      value("Color3Value", color3("Value")),
      value("Vector2Value", vector2("Value")),
      // Events and calls
      {"BindableEvent", "Instance", kCreatable, {"Event"}, {}},
      {"BindableFunction", "Instance", kCreatable, {}, {}},
      {"RemoteEvent", "Instance", kCreatable, {"OnClientEvent", "OnServerEvent"}, {}},
      {"RemoteFunction", "Instance", kCreatable, {}, {}},
      // Players
      {"Players", "Instance", kService, {"PlayerAdded", "PlayerRemoving"}, {instance("LocalPlayer")}},
      {"Player", "Instance", kNeither, {}, {integer("UserId", 0), text("DisplayName")}},
      {"PlayerGui", "Instance", kNeither, {}, {}},
      {"Backpack", "Instance", kNeither, {}, {}},
      // World and services
      {"Workspace", "Instance", kService, {}, {instance("CurrentCamera")}},
      {"Camera", "Instance", kNeither, {}, {readOnly(vector2("ViewportSize"))}},
      {"ReplicatedStorage", "Instance", kService, {}, {}},
      {"ReplicatedFirst", "Instance", kService, {}, {}},
      {"StarterGui", "Instance", kService, {"CoreGuiChanged"}, {}},
      {"Lighting", "Instance", kService, {}, {number("ClockTime", 12)}},
      {"RunService",
       "Instance",
       kService,
       {"Heartbeat", "RenderStepped", "Stepped", "PreRender", "PostSimulation"},
       {}},
      {"UserInputService",
       "Instance",
       kService,
       {"InputBegan", "InputEnded", "InputChanged", "TextBoxFocused", "TextBoxFocusReleased"},
       {readOnly(boolean("KeyboardEnabled", true)), readOnly(boolean("MouseEnabled", true)),
        readOnly(boolean("TouchEnabled", false)), readOnly(boolean("GamepadEnabled", false))}},
      {"GuiService", "Instance", kService, {}, {readOnly(rect("TopbarInset"))}},
      {"CollectionService", "Instance", kService, {}, {}},
      {"HttpService", "Instance", kService, {}, {}},
      {"TweenService", "Instance", kService, {}, {}},
      {"SoundService", "Instance", kService, {}, {}},
      {"TextService", "Instance", kService, {}, {}},
      {"ContextActionService", "Instance", kService, {}, {}},
      {"TextChatService", "Instance", kService, {}, {}},
      {"TextChatCommand",
       "Instance",
       kCreatable,
       {"Triggered"},
       {text("PrimaryAlias"), text("SecondaryAlias"), boolean("Enabled", true)}},
      // Run-time objects
      {"Tween",
       "Instance",
       kNeither,
       {"Completed"},
       {readOnly(enumerated("PlaybackState", "PlaybackState", "Begin"))}},
      {"InputObject",
       "Instance",
       kNeither,
       {},
       {readOnly(enumerated("UserInputType", "UserInputType", "None")),
        readOnly(enumerated("UserInputState", "UserInputState", "None")),
        readOnly(enumerated("KeyCode", "KeyCode", "Unknown")), readOnly(vector2("Position")),
        readOnly(vector2("Delta"))}},
      {"Sound",
       "Instance",
       kCreatable,
       {"Ended"},
       {text("SoundId"), number("Volume", 0.5), boolean("Looped", false), boolean("Playing", false)}},
      // GUI objects
      {"GuiBase2d",
       "Instance",
       kNeither,
       {},
       {readOnly(vector2("AbsolutePosition")), readOnly(vector2("AbsoluteSize")),
        readOnly(number("AbsoluteRotation", 0))}},
      {"LayerCollector", "GuiBase2d", kVisual, {}, {boolean("Enabled", true)}},
      {"ScreenGui",
       "LayerCollector",
       kCreatable | kVisual,
       {},
       {integer("DisplayOrder", 0), boolean("IgnoreGuiInset", false), boolean("ResetOnSpawn", true),
        enumerated("ZIndexBehavior", "ZIndexBehavior", "Sibling")}},
      {"GuiObject",
       "GuiBase2d",
       kVisual,
       {"MouseEnter", "MouseLeave", "MouseMoved", "InputBegan", "InputEnded", "InputChanged",
        "MouseWheelForward", "MouseWheelBackward"},
       {udim2("Position"), udim2("Size"), vector2("AnchorPoint"),
        color3("BackgroundColor3", {0.64, 0.64, 0.64}), number("BackgroundTransparency", 0),
        color3("BorderColor3", {0.1, 0.16, 0.2}), integer("BorderSizePixel", 1), boolean("Visible", true),
        integer("ZIndex", 1), integer("LayoutOrder", 0), boolean("ClipsDescendants", false),
        number("Rotation", 0), boolean("Active", false), boolean("Selectable", false),
        enumerated("AutomaticSize", "AutomaticSize", "None")}},
      {"Frame", "GuiObject", kCreatable | kVisual, {}, {}},
      {"ScrollingFrame",
       "GuiObject",
       kCreatable | kVisual,
       {},
       {udim2("CanvasSize", {{0, 0}, {2, 0}}), vector2("CanvasPosition"), integer("ScrollBarThickness", 12),
        color3("ScrollBarImageColor3"), number("ScrollBarImageTransparency", 0),
        boolean("ScrollingEnabled", true), enumerated("AutomaticCanvasSize", "AutomaticSize", "None")}},
      {"TextLabel", "GuiObject", kCreatable | kVisual, {}, textProps()},
      {"ImageLabel", "GuiObject", kCreatable | kVisual, {}, imageProps()},
      {"GuiButton",
       "GuiObject",
       kVisual,
       {"Activated", "MouseButton1Click", "MouseButton1Down", "MouseButton1Up", "MouseButton2Click",
        "MouseButton2Down", "MouseButton2Up"},
       {boolean("AutoButtonColor", true), boolean("Modal", false), boolean("Selected", false)}},
      {"TextButton", "GuiButton", kCreatable | kVisual, {}, textProps()},
      {"ImageButton",
       "GuiButton",
       kCreatable | kVisual,
       {},
       join(imageProps(), {content("HoverImage"), content("PressedImage")})},
      {"TextBox",
       "GuiObject",
       kCreatable | kVisual,
       {"FocusLost", "Focused", "ReturnPressedFromOnScreenKeyboard"},
       join(textProps(), {text("PlaceholderText"), color3("PlaceholderColor3", {0.7, 0.7, 0.7}),
                          boolean("ClearTextOnFocus", true), boolean("TextEditable", true),
                          boolean("MultiLine", false), integer("CursorPosition", 1)})},
      // UI components
      {"UIComponent", "Instance", kVisual, {}, {}},
      {"UIGridStyleLayout",
       "UIComponent",
       kVisual,
       {},
       {enumerated("SortOrder", "SortOrder", "LayoutOrder"),
        enumerated("FillDirection", "FillDirection", "Horizontal"),
        enumerated("HorizontalAlignment", "HorizontalAlignment", "Left"),
        enumerated("VerticalAlignment", "VerticalAlignment", "Top"),
        readOnly(vector2("AbsoluteContentSize"))}},
      {"UIListLayout",
       "UIGridStyleLayout",
       kCreatable | kVisual,
       {},
       {udim("Padding"), boolean("Wraps", false)}},
      {"UIGridLayout",
       "UIGridStyleLayout",
       kCreatable | kVisual,
       {},
       {udim2("CellSize", {{0, 100}, {0, 100}}), udim2("CellPadding", {{0, 5}, {0, 5}}),
        integer("FillDirectionMaxCells", 0)}},
      {"UIPadding",
       "UIComponent",
       kCreatable | kVisual,
       {},
       {udim("PaddingTop"), udim("PaddingBottom"), udim("PaddingLeft"), udim("PaddingRight")}},
      {"UIStroke",
       "UIComponent",
       kCreatable | kVisual,
       {},
       {color3("Color"), number("Thickness", 1), number("Transparency", 0), boolean("Enabled", true),
        enumerated("ApplyStrokeMode", "ApplyStrokeMode", "Contextual")}},
      {"UICorner", "UIComponent", kCreatable | kVisual, {}, {udim("CornerRadius", {0, 8})}},
      {"UIScale", "UIComponent", kCreatable | kVisual, {}, {number("Scale", 1)}},
      {"UISizeConstraint",
       "UIComponent",
       kCreatable | kVisual,
       {},
       {vector2("MinSize"), vector2("MaxSize", {1000000000, 1000000000})}},
      {"UIAspectRatioConstraint", "UIComponent", kCreatable | kVisual, {}, {number("AspectRatio", 1)}},
      {"UIGradient",
       "UIComponent",
       kCreatable | kVisual,
       {},
       {number("Rotation", 0), boolean("Enabled", true)}},
  };
}

}  // namespace

// Builds the classes in row order, each from the finished superclass already in the map. An entry
// of the same name is replaced, but classes made from the old one keep it through their own
// pointer. If a superclass is not found, the exception leaves the rows before it defined.
void DefineBuiltinClasses(std::unordered_map<std::string, ClassRef>& classes) {
  // The table is a temporary that lives as long as the loop, and the reference is not const, so
  // each row's events and properties can be moved out instead of copied.
  for (Row& row : rows()) {
    // Stays null for a row with no superclass, which the Class constructor takes as a chain of
    // one.
    ClassRef super;
    if (!row.Super.empty()) {
      const auto found = classes.find(std::string(row.Super));
      // Looking up first turns a misplaced row into an error that names it; a class built without
      // its superclass would silently lack the inherited properties and events.
      if (found == classes.end())
        throw std::logic_error("dm: class table out of order at " + std::string(row.Name));
      super = found->second;
    }
    // Has to happen before the properties move into the Class, which is const from then on. Only
    // the row's own properties are touched: TextLabel's Text becomes visual and its read-only
    // TextBounds does not, while Archivable, owned by Instance, stays unmarked even when a
    // TextLabel inherits it.
    if (row.Flags & kVisual) {
      for (Prop& p : row.Props) p.Visual = !p.ReadOnly;
    }
    // The constructor takes service before creatable, the reverse of the flags' bit order. Both
    // are plain bools, so swapping them would still compile and would make Frame a service that is
    // not creatable.
    classes[std::string(row.Name)] = std::make_shared<const Class>(
        std::string(row.Name), std::move(super), (row.Flags & kService) != 0, (row.Flags & kCreatable) != 0,
        std::move(row.Events), std::move(row.Props));
  }
}

}  // namespace tarvik::dm
