// One run of the remote helper, shared by the files that carry it out: the conversation with
// git, and the record of the run that the listing (helper.cpp), fetching (fetch.cpp) and pushing
// (push.cpp) work on.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "creator/gitremote/pack.h"
#include "creator/gitremote/plumbing.h"
#include "creator/gitremote/remote.h"
#include "creator/gitremote/state.h"
#include "foundation/crypto/sha256.h"
#include "foundation/error/error.h"
#include "foundation/text/encoding.h"
#include "online/idclient/client.h"
#include "online/repos/manifest.h"
#include "platform/http/client.h"

namespace tarvik::gitremote::detail {

inline std::string sha256Hex(crypto::Sha256& hasher) { return text::Hex(hasher.Finish()); }

// One entry of a commit's tree, as `ls-tree -r` lists it.
struct Entry {
  std::string Mode, Type, ID, Path;
};

// The lines git sends, read from a descriptor without buffering past what is asked, so that
// whether git is still there can be told from the descriptor itself.
class Conversation {
 public:
  Conversation(int in, int out) : in_(in), out_(out) {}

  // The next line without its line feed; nothing at the end of the input.
  std::optional<std::string> Line();
  Result<void> Say(std::string_view text);
  // Git still waits for our answer: its side of the input is open (a git that was ended closes it).
  bool GitStillThere();

 private:
  // One read or write on the system's streams (posix/, windows/): the bytes moved, 0 at the end
  // or when the other side is gone.
  size_t readSome(char* into, size_t size);
  size_t writeSome(std::string_view text);
  // Reads what is waiting into the pending bytes; false at the end.
  bool takeWaiting();

  int in_, out_;
  std::string pending_;
};

class Helper {
 public:
  explicit Helper(const Options& options)
      : options_(options),
        git_{options.Git},
        http_(std::make_unique<http::Client>(
            http::ClientOptions{.timeout = std::chrono::minutes(10), .redirect = idclient::keepSession})),
        client_{.URL = options.Who.Service, .HTTP = http_.get()},
        project_(options.Remote.Owner + "/" + options.Remote.Name),
        stateFile_(options.StateDir / (options.Remote.Owner + "." + options.Remote.Name)),
        state_(State::Load(stateFile_)) {
    // The HTTP library loads on a thread of its own while git asks its first questions, which
    // come before the first request. Not sooner: mapping a dozen libraries beside the reading of
    // the state slows the reading by more than it gains.
    http_->Warm(options.Who.Service);
  }

  Result<void> Run(Conversation& talk);

 private:
  const std::string& token() const { return options_.Who.Token; }
  const std::string& owner() const { return options_.Remote.Owner; }
  const std::string& name() const { return options_.Remote.Name; }

  Result<std::string> list(bool forPush);
  Result<std::string> objectFormat(bool forPush);
  Result<void> fetch(const std::vector<std::string>& commits);
  Result<std::string> push(Conversation& talk, const std::vector<std::string>& specs);
  Result<std::string> pushOne(Conversation& talk, const std::string& spec);

  // Fetching: the commit of a version, made in the repository with everything it needs.
  Result<std::string> materialise(const std::string& version);
  // Whether the version's commit is known and in the repository.
  bool madeHere(const std::string& version);
  // The versions below and including this one that have no commit here, parents before children.
  Result<void> unmade(const std::string& version, std::set<std::string>& seen,
                      std::vector<std::pair<std::string, repos::Manifest>>& out);
  Result<void> makeCommit(const std::string& version, const repos::Manifest& manifest);
  Result<std::string> manifestBytes(const std::string& version);
  Result<void> download(const std::vector<repos::File>& files);
  Result<std::string> buildTree(const std::vector<std::pair<std::string, std::string>>& files);
  bool hasObject(const std::string& id);
  // The repository's object format and folder, asked of git once.
  Result<const Repository*> repo();

  // Pushing: the version a commit becomes, with the manifest it is and that manifest's canonical
  // bytes, encoded once: they name the version and are what the service is sent.
  struct Built {
    repos::Manifest Manifest;
    std::string Canonical, ID;
  };
  Result<const Built*> manifestOf(const std::string& commit);
  Result<std::string> versionOf(const std::string& commit);
  Result<std::vector<Entry>> treeOf(const std::string& commit);
  Result<void> hashBlobs(const std::vector<std::string>& blobs);
  Result<std::vector<repos::File>> packMedia(const std::string& lockBlob);
  Result<void> upload(const std::vector<std::string>& sha256s);
  // The one long `cat-file --batch` a push asks its questions of.
  Result<Batch*> asking();
  Result<std::string> commitText(const std::string& commit);
  // Blobs read in the order given: from the asking batch, or a batch of their own.
  struct BlobReader {
    std::unique_ptr<Batch> own;
    Batch* batch = nullptr;
    Result<int64_t> Next(const std::string& blob);
  };
  Result<BlobReader> blobReader(const std::vector<std::string>& blobs);

  const Options& options_;
  Plumbing git_;
  std::unique_ptr<http::Client> http_;  // one for every call, so that connections are kept
  idclient::Client client_;
  std::string project_;
  files::Path stateFile_;
  State state_;
  std::map<std::string, std::string> refVersion_;    // branch -> version, as listed
  std::map<std::string, std::string> refCommit_;     // branch -> commit, as listed
  std::map<std::string, std::string> listedCommit_;  // commit -> version, as listed
  std::map<std::string, std::string> manifests_;     // version -> canonical bytes
  std::map<std::string, Built> built_;               // commit -> its version (pushing)
  std::map<std::string, std::vector<repos::File>> packs_;
  std::map<std::string, std::string> trees_;  // mktree input -> tree id, made in this run
  std::set<std::string> present_;             // blobs written or found in the repository in this run
  std::unique_ptr<Answering> treeWriter_;     // mktree
  std::unique_ptr<Answering> commitWriter_;   // hash-object of commits
  std::optional<Repository> repository_;
  std::unique_ptr<Batch> asking_;
  bool sayFormat_ = false;                            // git asked for the object format in the listing
  std::map<std::string, std::string> commits_;        // commit -> its text, as read (pushing)
  std::vector<std::unique_ptr<PackWriter>> writing_;  // the packs of the fetch under way (SHA-1)
};

}  // namespace tarvik::gitremote::detail
