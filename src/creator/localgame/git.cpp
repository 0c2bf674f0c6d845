#include "creator/localgame/git.h"

#include <fmt/format.h>

#include "creator/localgame/names.h"
#include "foundation/files/file.h"
#include "foundation/text/words.h"

namespace tarvik::localgame {
namespace {

// The user's variables that would point an own run at another repository, index or object store.
constexpr std::string_view kRepositoryVariables[] = {"GIT_DIR",
                                                     "GIT_WORK_TREE",
                                                     "GIT_INDEX_FILE",
                                                     "GIT_OBJECT_DIRECTORY",
                                                     "GIT_ALTERNATE_OBJECT_DIRECTORIES",
                                                     "GIT_COMMON_DIR"};

bool startsWithGit(std::string_view entry) {
  if (entry.size() < 4) return false;
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  return upper(entry[0]) == 'G' && upper(entry[1]) == 'I' && upper(entry[2]) == 'T' && entry[3] == '_';
}

std::string trimmed(std::string_view text) { return std::string(text::TrimSpace(text)); }

Error gitFailed(const std::vector<std::string>& args, std::string_view stderrText, const Error& cause,
                std::optional<int> exit) {
  std::string said = trimmed(stderrText);
  if (said.empty()) said = cause.Text();
  std::string joined;
  for (const std::string& arg : args) {
    if (!joined.empty()) joined += ' ';
    joined += arg;
  }
  const std::string text = fmt::format("git {}: {}", joined, said);
  Error detailed = Error::Detailed(GitError{args, said, exit}, text);
  return Error::Caused(text, {detailed, cause})
      .As(kGitFailed, exit ? std::optional<int64_t>(*exit) : std::nullopt);
}

}  // namespace

Result<std::string> FindGit() {
  auto found = os::LookPath("git");
  if (!found) return Fail(Error(kNoGit, "instalá git para guardar versiones y subir tu juego"));
  return found;
}

std::vector<std::string> Git::Environment() const {
  std::vector<std::string> env = os::Environment();
  std::string name = Name, email = Email;
  if (!Own) {
    std::erase_if(env, [](const std::string& entry) { return startsWithGit(entry); });
    if (name.empty()) {
      const Author author = AuthorOf("");
      name = author.Name;
      email = author.Email;
    }
    env = os::WithVariable(std::move(env), "GIT_CONFIG_NOSYSTEM", "1");
    env = os::WithVariable(std::move(env), "GIT_CONFIG_GLOBAL", os::NullDevice());
  } else {
    std::erase_if(env, [](const std::string& entry) {
      for (std::string_view variable : kRepositoryVariables) {
        if (os::Sets(entry, variable)) return true;
      }
      return false;
    });
  }
  env = os::WithVariable(std::move(env), "GIT_TERMINAL_PROMPT", "0");
  if (!name.empty()) {
    env = os::WithVariable(std::move(env), "GIT_AUTHOR_NAME", name);
    env = os::WithVariable(std::move(env), "GIT_AUTHOR_EMAIL", email);
    env = os::WithVariable(std::move(env), "GIT_COMMITTER_NAME", name);
    env = os::WithVariable(std::move(env), "GIT_COMMITTER_EMAIL", email);
  }
  // The caller's entries come last and win, by the system's notion of a name.
  for (const std::string& entry : Env) {
    const size_t equals = entry.find('=');
    if (equals == std::string::npos || equals == 0) continue;
    env = os::WithVariable(std::move(env), std::string_view(entry).substr(0, equals),
                           std::string_view(entry).substr(equals + 1));
  }
  return env;
}

Result<os::Command> Git::Command(std::vector<std::string> args) const {
  TRY(std::string program, FindGit());
  std::vector<std::string> full;
  if (!Own) {
    std::string name = Name, email = Email;
    if (name.empty()) {
      const Author author = AuthorOf("");
      name = author.Name;
      email = author.Email;
    }
    full = {"-c", "user.name=" + name,   "-c", "user.email=" + email,  "-c", "commit.gpgsign=false",
            "-c", "core.autocrlf=false", "-c", "core.quotepath=false", "-c", "init.defaultBranch=main"};
  } else {
    full = {"-c", "commit.gpgsign=false", "-c", "core.quotepath=false"};
  }
  full.insert(full.end(), std::make_move_iterator(args.begin()), std::make_move_iterator(args.end()));
  os::Command command{.program = std::move(program), .args = std::move(full)};
  command.environment = Environment();
  command.folder = files::ToUtf8(Dir);
  command.group = true;
  return command;
}

Result<std::string> Git::Run(const tasks::StopToken& stop, const std::vector<std::string>& args) const {
  TRY(os::Command command, Command(args));
  const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(Limit());
  auto output = os::Run(std::move(command), os::RunLimits{limit, stop});
  if (!output) return Fail(gitFailed(args, "", output.error(), std::nullopt));
  if (auto checked = output->Check(); !checked) {
    const std::optional<int> code =
        output->exit.signal == 0 ? std::optional<int>(output->exit.code) : std::nullopt;
    return Fail(gitFailed(args, output->err, checked.error(), code));
  }
  return std::move(output->out);
}

bool ExitedWith(const Error& error, int code) {
  if (const GitError* git = error.Find<GitError>(); git && git->Exit) return *git->Exit == code;
  return error.CodeOf(os::kExitStatus) == code;
}

bool HasRepo(const files::Path& folder) { return files::LinkInfo(folder / ".git").has_value(); }

Result<std::string> OriginOf(const tasks::StopToken& stop, const files::Path& folder) {
  if (!HasRepo(folder)) return std::string();
  auto said = Git{.Dir = folder}.Run(stop, {"remote", "get-url", "origin"});
  if (!said) {
    // Git's "no such remote" is its status 2; anything else leaves the question open.
    if (said.error().Is(kGitFailed) && ExitedWith(said.error(), 2)) return std::string();
    return Fail(said.error());
  }
  std::string origin = trimmed(*said);
  if (origin.starts_with("tarvik://")) return std::string();
  return origin;
}

Git OwnGit(const tasks::StopToken& stop, const files::Path& folder, std::string_view name,
           std::string_view email) {
  // Both keys in one run; a key set twice counts as its last value, as git reads it.
  const std::string said = Git{.Dir = folder, .Own = true}
                               .Run(stop, {"config", "--get-regexp", "^user\\.(name|email)$"})
                               .value_or("");
  std::string ownName, ownEmail;
  for (size_t start = 0; start < said.size();) {
    size_t end = said.find('\n', start);
    if (end == std::string::npos) end = said.size();
    const std::string_view line = std::string_view(said).substr(start, end - start);
    start = end + 1;
    const size_t blank = line.find(' ');
    const std::string_view key = line.substr(0, blank);
    const std::string value = blank == std::string_view::npos ? "" : trimmed(line.substr(blank + 1));
    if (key == "user.name") ownName = value;
    if (key == "user.email") ownEmail = value;
  }
  Git git{.Dir = folder, .Own = true};
  if (!ownName.empty() && !ownEmail.empty()) {
    git.Name = ownName;
    git.Email = ownEmail;
  } else {
    git.Name = name;
    git.Email = email;
  }
  return git;
}

std::string ShowAddress(std::string_view address) {
  const size_t scheme = address.find("://");
  if (scheme == std::string_view::npos || scheme == 0) return std::string(address);
  const size_t start = scheme + 3;
  size_t end = address.find_first_of("/?#", start);
  if (end == std::string_view::npos) end = address.size();
  const std::string_view authority = address.substr(start, end - start);
  const size_t at = authority.rfind('@');
  if (at == std::string_view::npos || at + 1 >= authority.size()) return std::string(address);
  return fmt::format("{}{}", address.substr(0, start), address.substr(start + at + 1));
}

std::string PushSaid(std::string_view said) {
  static constexpr std::string_view kMovedOn =
      "Tarvik tiene una versión más nueva de este juego (subida desde otro lado): traela con git pull "
      "tarvik main en su carpeta y volvé a subir.";
  std::vector<std::string> kept;
  size_t start = 0;
  while (start <= said.size()) {
    size_t end = said.find('\n', start);
    if (end == std::string_view::npos) end = said.size();
    std::string line = trimmed(said.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.starts_with("To ") || line.starts_with("hint:")) continue;
    const bool rejected = line.find("[rejected]") != std::string::npos;
    if (rejected && (line.find("fetch first") != std::string::npos ||
                     line.find("non-fast-forward") != std::string::npos)) {
      line = kMovedOn;
    } else if (rejected || line.find("[remote rejected]") != std::string::npos) {
      const size_t open = line.find('('), close = line.rfind(')');
      if (open != std::string::npos && close != std::string::npos && open < close)
        line = line.substr(open + 1, close - open - 1);
    } else if (line.starts_with("error: failed to push some refs")) {
      continue;
    }
    for (std::string_view prefix : {"fatal: ", "error: ", "remote: "}) {
      if (line.starts_with(prefix)) line.erase(0, prefix.size());
    }
    if (!line.empty() && std::find(kept.begin(), kept.end(), line) == kept.end()) kept.push_back(line);
  }
  if (kept.empty()) return trimmed(said);
  std::string out;
  for (const std::string& line : kept) {
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

}  // namespace tarvik::localgame
