/*
 * Turns a content stack into an App that is ready to connect, and names the files of the script
 * stores. OpenStack composes the shared content and the interface and joins the stack's folders
 * into one tree; OpenGame builds on it, adds texts, schema, scripts, sound and a typeface, and
 * then makes the App. Each step returns at the first error, so a caller gets a complete App or
 * none. The dialler is not called until Greet is.
 */
#include "ui/app/open_game.h"

#include <algorithm>

#include "foundation/files/disk_tree.h"
#include "foundation/files/overlay_tree.h"
#include "model/schema/schema.h"
#include "model/scriptpkg/package.h"
#include "platform/font/builtin.h"
#include "scripting/clientscript/game.h"

namespace tarvik::app {

namespace {

// Names the base in error texts. The path is tidied as text alone, so "a/./b" reads "a/b" and the
// disk is not consulted.
std::string folderOf(const stack::Stack& stack) {
  return files::SlashText(stack.Base.Dir.lexically_normal());
}

}  // namespace

Result<OpenedStack> OpenStack(const stack::Stack& stack, std::string_view contentContext) {
  TRY(content::Shared shared, stack::ComposeShared(stack).transform_error(Wrap(std::string(contentContext))));
  TRY(stack::Interface ui, stack::ComposeInterface(stack));
  std::vector<std::unique_ptr<const files::Tree>> layers;
  const stack::Overlay overlay = stack::Overlay::Of(stack);
  // The order of the folders is kept, as it decides which layer answers for a name that several
  // have.
  for (const files::Path& dir : overlay.Dirs()) {
    layers.push_back(std::make_unique<files::DiskTree>(dir));
  }
  return OpenedStack{.Files = std::make_shared<files::OverlayTree>(std::move(layers)),
                     .Shared = std::move(shared),
                     .Interface = std::move(ui)};
}

files::Path ScriptStorePath(const files::Path& folder, std::string_view id) {
  // Without this, an empty folder would give a bare file name, which resolves against the working
  // directory.
  if (folder.empty()) return {};
  std::string name(id);
  std::ranges::replace(name, '/', '_');
  return folder / (name + ".json");
}

std::string ServerStoreName(std::string_view serverId) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string name = "server-";
  for (const char c : serverId) {
    // Where char is signed, a byte above 127 would be negative and b >> 4 would index before kHex.
    // As unsigned, 0xC3 splits into 12 and 3 and is written %C3.
    const auto b = static_cast<unsigned char>(c);
    // "%" is not among the plain bytes, which keeps names distinct: "a%2Fb" becomes "a%252Fb"
    // while "a/b" becomes "a%2Fb".
    const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                       b == '.' || b == '_' || b == '-';
    if (plain) {
      name += c;
    } else {
      name += '%';
      name += kHex[b >> 4];
      name += kHex[b & 15];
    }
  }
  return name + ".json";
}

files::Path ServerStorePath(const files::Path& folder, std::string_view serverId) {
  if (folder.empty()) return {};
  return folder / ServerStoreName(serverId);
}

Result<Opened> OpenGame(const GameConfig& config, const stack::Stack& stack, ScreenFactories screens,
                        WindowControl window, log::Logger& log) {
  const std::string folder = folderOf(stack);
  TRY(OpenedStack opened, OpenStack(stack, "the content of " + folder));
  TRY(texts::Texts texts, stack::ComposeTexts(stack, "es"));
  TRY(schema::Schema schema,
      schema::LoadSchema(stack.Base.Dir).transform_error(Wrap("the schema of " + folder)));
  TRY(std::vector<exchange::Package> packages, scriptpkg::Collect(stack, clientscript::ClientFiles())
                                                   .transform_error(Wrap("the client scripts of " + folder)));

  GameAssets assets;
  // Copied, not moved, because the image store below reads from the same tree.
  assets.Files = opened.Files;
  // Sounds and music come from the base alone; a mod cannot replace them.
  if (config.Sound) {
    assets.Sound = std::make_unique<audio::Player>(std::make_shared<files::DiskTree>(stack.Base.Dir),
                                                   *config.Sound, log);
  }
  assets.Images = std::make_unique<render::Images>(opened.Files, render::kImageBudget, &log);
  assets.Shared = std::move(opened.Shared);
  assets.Texts = std::move(texts);
  assets.Schema = std::move(schema);
  assets.Text = config.Text;
  if (!assets.Text) {
    TRY(const font::Typefaces faces, font::LoadBuiltin());
    assets.Text = faces.Text;
  }
  TRY(std::unique_ptr<App> app, App::New(std::move(assets), std::move(screens), std::move(window), log));
  // Only Files and Shared have been used up to here, so the interface in opened is still whole. A
  // refused interface ends the opening, and the App is dropped.
  TRY_VOID(app->UseInterface(opened.Interface.Layout, opened.Interface.Keys)
               .transform_error(Wrap("the interface of " + folder)));
  const std::string& id = stack.Base.Manifest.ID;
  app->UseScripts(std::move(packages), id, ScriptStorePath(config.ScriptsDir, id));
  // Assigned only when present, so an empty function does not displace the App's own host.
  if (config.ScriptHost) app->UseScriptHost(config.ScriptHost);

  const clientcore::StackId identity{.Base = stack.ID(), .Hash = stack.Hash()};
  // Greet holds copies of the dialler and the identity, so it works after config and stack are
  // gone.
  return Opened{.App = std::move(app),
                .Greet = [dial = config.Dial, identity](const std::string& address, const std::string& key)
                    -> Result<std::unique_ptr<clientcore::Link>> {
                  // Checked on greeting, not on opening, so a game can be opened without a
                  // dialler.
                  if (!dial) return Fail("no dialler");
                  TRY(auto conn, dial(address, key));
                  return clientcore::Link::Greet(std::move(conn), identity);
                }};
}

}  // namespace tarvik::app
