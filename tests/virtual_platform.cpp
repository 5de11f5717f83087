// tests/virtual_platform.cpp: the in-memory platform.
#include "tests/virtual_platform.h"

#include <algorithm>
#include <new>
#include <type_traits>

#include "run/failure.h"

namespace tarnvek {
namespace {

// Roots are "/" and, as Windows writes them, "C:/".
bool isRoot(const std::string& path) {
  // "C:/" is a root but "C:" is not. The climb in addDirectory ends at a root, so host paths have
  // to be absolute.
  return path == "/" || (path.size() == 3 && path[1] == ':' && path[2] == '/');
}

// The slash is kept when the parent is a root and dropped otherwise: "/c/x" gives "/c", "/c" gives
// "/", and "C:/x" gives "C:/". A root is its own parent, which is why callers test isRoot first.
std::string parentOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == 0 || (slash == 2 && path[1] == ':')
             ? path.substr(0, slash + 1)
             : path.substr(0, slash);
}

// A root already ends in a slash, so adding another would make "//c", a key that no map here
// holds.
std::string childPath(const std::string& directory, const std::string& name) {
  return isRoot(directory) ? directory + name : directory + "/" + name;
}

// `path` once `from` is moved to `to`: itself when it lies outside.
std::string movedPath(const std::string& path, const std::string& from,
                      const std::string& to) {
  if (path == from) {
    return to;
  }
  // The added slash keeps neighbours apart: with `from` "/c/a", the path "/c/ab" stays put while
  // "/c/a/x" moved to "/d/b" becomes "/d/b/x".
  if (path.starts_with(from + "/")) {
    return to + path.substr(from.size());
  }
  return path;
}

// kReadOrCreate counts as reading even though it may make a file. openFile() builds the sharing,
// the link rule and the durable directory entry on this answer.
bool writes(OpenMode mode) {
  return mode != OpenMode::kRead && mode != OpenMode::kReadOrCreate;
}

// These words and those of denyText() make up the record in opens_, for example "/c/x read
// deny-none", so changing one changes what a test compares with.
const char* modeText(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return "read";
    case OpenMode::kReadOrCreate:
      return "read-or-create";
    case OpenMode::kAppend:
      return "append";
    case OpenMode::kCreate:
      return "create";
    case OpenMode::kCreateNew:
      return "create-new";
  }
  return "?";
}

const char* denyText(Deny deny) {
  switch (deny) {
    case Deny::kNone:
      return "deny-none";
    case Deny::kWrite:
      return "deny-write";
    case Deny::kReadWrite:
      return "deny-read-write";
  }
  return "?";
}

}  // namespace

// An open file registers itself with the host from its construction until release(), which is how
// later opens, deletes and renames see it. It shares the Node, so the content outlives the loss of
// its name. The host must outlive the file.
class MemoryHostFileSystem::MemoryFile : public File {
 public:
  MemoryFile(MemoryHostFileSystem& host, std::shared_ptr<Node> node,
             std::string path, std::string name, Sharing sharing,
             std::optional<int> createdIn)
      : host_(host),
        node_(std::move(node)),
        path_(std::move(path)),
        name_(std::move(name)),
        sharing_(sharing),
        createdIn_(createdIn) {
    // The list holds a plain pointer to this object, so release() has to take it out before the
    // object goes.
    host_.openFiles_.push_back(this);
  }
  ~MemoryFile() override { release(); }

  // The position moves by what was really read, and not at all when readAt() raises.
  std::size_t read(char* buffer, std::size_t size) override {
    std::size_t got = readAt(position_, buffer, size);
    position_ += got;
    return got;
  }
  // Reads at a given offset without touching position_, so it can be mixed with read() calls.
  std::size_t readAt(std::uint64_t offset, char* buffer,
                     std::size_t size) override {
    requireOpen();
    // The limit is tested against the start of the read alone: with a limit of 100, a read of 80
    // bytes at 50 passes and one at 100 throws. It comes ahead of the test for the end of the
    // data, so it throws there too.
    auto exhausted = host_.memoryExhausted_.find(path_);
    if (exhausted != host_.memoryExhausted_.end() &&
        offset >= exhausted->second) {
      throw std::bad_alloc();
    }
    const std::string& data = node_->content;
    // Besides reporting the end, this keeps the unsigned subtraction below from wrapping round
    // when the offset lies past the data.
    if (offset >= data.size()) {
      return 0;
    }
    std::size_t got = std::min<std::size_t>(size, data.size() - offset);
    std::copy_n(data.data() + offset, got, buffer);
    return got;
  }
  // A position past the end is accepted; the next read() there returns 0. Writes take no notice of
  // it.
  void seek(std::uint64_t offset) override { position_ = offset; }
  // Data is added at the end whatever the position, in each mode that writes.
  void write(const char* data, std::size_t size) override {
    requireOpen();
    // The space left is one budget, for all files when spacePath_ is empty and otherwise for that
    // one path. A write that does not fit fails whole: with 10 left, 6 bytes leave 4, and the next
    // 6 raise kDiskFull with the 4 still there.
    if (host_.spaceLeft_ &&
        (host_.spacePath_.empty() || host_.spacePath_ == path_)) {
      if (*host_.spaceLeft_ < size) {
        raiseFailure(failures::kDiskFull, "writing to", name_);
      }
      *host_.spaceLeft_ -= size;
    }
    node_->content.append(data, size);
    // Stamps come from a counter shared by all nodes, not from a clock, so two changes differ
    // however close together they are.
    node_->stamp = host_.nextStamp_++;
  }
  // The inode stays with the node through writes and renames while the stamp moves on, so a
  // changed file can be told from a replaced one.
  FileIdentity identity() override {
    FileIdentity identity;
    identity.size = node_->content.size();
    identity.modifiedNanoseconds = node_->stamp;
    identity.inode = node_->inode;
    return identity;
  }
  // The order in durables_ is part of the record: the file first, then the directory that holds
  // its new entry.
  void makeDurable() override {
    host_.durables_.push_back(path_);
    // A file this open created: its directory entry too, once.
    if (createdIn_) {
      // The directory is looked up by its number, so one that was moved since the open is recorded
      // under its present path, and one that is gone as "?".
      host_.durables_.push_back(
          host_.pathOfDirectory(*createdIn_).value_or("?"));
      createdIn_.reset();
    }
  }
  void close() override { release(); }
  const std::string& name() const override { return name_; }

  bool isOpen() const { return open_; }
  const std::shared_ptr<Node>& node() const { return node_; }
  const Sharing& sharing() const { return sharing_; }
  // Called by moveDirectory(), so that later records and limits go by the new path. The DOS name
  // used in messages stays.
  void moved(const std::string& from, const std::string& to) {
    path_ = movedPath(path_, from, to);
  }

 private:
  // As a host's file: a closed one is a bad file number.
  void requireOpen() const {
    if (!open_) {
      raiseFailure(failures::kBadFileNameOrNumber, "using", name_);
    }
  }
  // Runs from close() and again from the destructor, so the second call must do nothing.
  void release() {
    if (!open_) {
      return;
    }
    open_ = false;
    std::erase(host_.openFiles_, this);
  }

  MemoryHostFileSystem& host_;
  std::shared_ptr<Node> node_;  // the file, whatever names it has now
  std::string path_;            // the name it was opened as
  std::string name_;
  // What this open does and what it denies others; openFile() weighs it against each later open of
  // the same node.
  Sharing sharing_;
  // The number of the directory whose entry this open made; empty for a file that was already
  // there and for readers.
  std::optional<int> createdIn_;
  std::uint64_t position_ = 0;
  bool open_ = true;
};

// The claim lasts as long as this object. The set keeps no count, so a second claim on one
// directory would be lost with the first to end; claim() refuses it for that reason.
class MemoryHostFileSystem::MemoryClaim : public DirectoryClaim {
 public:
  MemoryClaim(MemoryHostFileSystem& host, int id) : host_(host), id_(id) {
    host_.claimed_.insert(id_);
  }
  ~MemoryClaim() override { host_.claimed_.erase(id_); }

 private:
  MemoryHostFileSystem& host_;
  int id_;
};

// An open directory is held as a number and not as a path. at() asks the host for the present path
// on each use, so the object stays with its directory when moveDirectory() renames it or a parent.
class MemoryHostFileSystem::MemoryDirectory : public HostDirectory {
 public:
  MemoryDirectory(MemoryHostFileSystem& host, int id) : host_(host), id_(id) {}

  HostKind kind(const std::string& name) override {
    return host_.kind(at(name));
  }
  // The listing is counted before a planned failure is raised, so failed attempts count as well.
  // Unlike a planned open failure, this one stays in force. A directory that is gone lists as
  // empty.
  std::vector<HostEntry> list() override {
    std::string path = host_.pathOfDirectory(id_).value_or("");
    ++host_.listings_[path];
    auto failure = host_.listingFailures_.find(path);
    if (failure != host_.listingFailures_.end()) {
      raiseFailure(failure->second, "listing", path);
    }
    return host_.list(path).value_or(std::vector<HostEntry>());
  }
  // The change count moves when an entry comes, goes or is replaced through the host's methods,
  // not when a file's content is written, so an equal stamp says nothing about the contents.
  std::optional<DirectoryStamp> stamp() override {
    if (!host_.givesStamps_) {
      return std::nullopt;
    }
    return DirectoryStamp{0, static_cast<std::uint64_t>(id_),
                          host_.entryChanges_[id_], 0};
  }
  // A link to a directory is followed. The result is null when the name leads to no directory, and
  // the caller has to test for it.
  std::unique_ptr<HostDirectory> openDirectory(const std::string& name,
                                               const std::string&) override {
    auto found = host_.directories_.find(host_.followed(at(name)));
    if (found == host_.directories_.end()) {
      return nullptr;
    }
    return std::make_unique<MemoryDirectory>(host_, found->second);
  }
  std::unique_ptr<File> open(const std::string& name, OpenMode mode, Deny deny,
                             const std::string& dosName) override {
    return openFile(name, mode, deny, dosName, true);
  }
  std::unique_ptr<File> openWithoutChanging(
      const std::string& name, OpenMode mode, Deny deny,
      const std::string& dosName) override {
    return openFile(name, mode, deny, dosName, false);
  }
  void remove(const std::string& name, const std::string& dosName) override;
  void checkRemovable(const std::string& name,
                      const std::string& dosName) override;
  void checkReplaceable(const std::string& name,
                        const std::string& dosName) override;
  void rename(File& held, const std::string& from, const std::string& to,
              const std::string& dosFrom, const std::string& dosTo) override;
  void removeHeld(File& held, const std::string& name,
                  const std::string& dosName) override;
  void makeDurable(const std::string& dosName) override;
  // Claims go by the directory's number, so one made through another MemoryDirectory object is
  // seen here too.
  std::unique_ptr<DirectoryClaim> claim(const std::string& dosName) override {
    if (host_.claimed_.count(id_) > 0) {
      raiseFailure(failures::kPermissionDenied, "claiming the directory",
                   dosName);
    }
    return std::make_unique<MemoryClaim>(host_, id_);
  }

 private:
  /// open(), or with `changes` false openWithoutChanging(): the same opens
  /// recorded, the same failures, but nothing created or emptied.
  std::unique_ptr<File> openFile(const std::string& name, OpenMode mode,
                                 Deny deny, const std::string& dosName,
                                 bool changes);
  /// Raises what a delete of `name` meets; the path of the file to delete,
  /// or nothing for a link, which goes itself.
  std::optional<std::string> judgeRemove(const std::string& name,
                                         const std::string& dosName);

  // The host path of the entry `name`, wherever this directory is now; a
  // directory that is gone holds nothing.
  std::string at(const std::string& name) const {
    // The line feed in front makes a key that equals no absolute path, so lookups in a directory
    // that is gone find nothing.
    std::optional<std::string> path = host_.pathOfDirectory(id_);
    return path ? childPath(*path, name) : std::string("\n") + name;
  }

  MemoryHostFileSystem& host_;
  int id_;
};

// Everything that can refuse the open comes before the first change to the files, so a failed open
// leaves them as they were. The attempt is recorded first and thus shows in opens_ even when it
// fails.
std::unique_ptr<File> MemoryHostFileSystem::MemoryDirectory::openFile(
    const std::string& name, OpenMode mode, Deny deny,
    const std::string& dosName, bool changes) {
  std::string hostPath = at(name);
  host_.opens_.push_back(hostPath + " " + modeText(mode) + " " +
                         denyText(deny));
  // The action is taken out of the map before it runs: it may open the same path or plan another
  // action, and it must not run twice. It runs ahead of the lookups below, so they see what it
  // changed.
  auto action = host_.beforeOpens_.find(hostPath);
  if (action != host_.beforeOpens_.end()) {
    std::function<void()> plant = std::move(action->second);
    host_.beforeOpens_.erase(action);
    plant();
  }
  // The second number is how many opens to let through, tested before it is lowered: with 2, the
  // first two pass and the third fails. The failure is then forgotten. It goes by the path asked
  // for, not by a link's target.
  auto failure = host_.failures_.find(hostPath);
  if (failure != host_.failures_.end() && failure->second.second-- == 0) {
    int number = failure->second.first;
    host_.failures_.erase(failure);
    raiseFailure(number, "opening", dosName);
  }
  std::string path = hostPath;
  if (host_.isLink(hostPath)) {
    // Reads follow a link; writes never do, nor does a create.
    path = host_.followed(hostPath);
    // A read-or-create counts as a read while the link leads somewhere. When it leads nowhere, the
    // open would have to make a file at the target, so it is refused as well.
    if (writes(mode) || (mode == OpenMode::kReadOrCreate &&
                         host_.kind(path) == HostKind::kMissing)) {
      raiseFailure(failures::kPathFileAccessError, "opening",
                   dosName + kLinkWhy);
    }
  }
  // This tests the path after links are followed, so a link to a directory is refused like the
  // directory.
  if (host_.specials_.count(path) > 0 || host_.directories_.count(path) > 0) {
    raiseFailure(failures::kPathFileAccessError, "opening", dosName);
  }
  std::optional<int> createdIn;
  auto found = host_.files_.find(path);
  if (found == host_.files_.end()) {
    if (mode == OpenMode::kRead) {
      raiseFailure(failures::kFileNotFound, "opening", dosName);
    }
    // Set only when the file is missing, so from here on it also means that this open has to
    // create one.
    createdIn = id_;
  } else if (mode == OpenMode::kCreateNew) {
    raiseFailure(failures::kPathFileAccessError, "creating", dosName);
  } else if (writes(mode) && host_.namesOf(*found->second) > 1) {
    // Writing through one name would change the content seen under the others.
    raiseFailure(failures::kPathFileAccessError, "opening",
                 dosName + kHardLinkWhy);
  }
  std::shared_ptr<Node> node =
      found == host_.files_.end() ? nullptr : found->second;
  // kWrite and kReadWrite both deny writing; only kReadWrite denies reading too.
  Sharing sharing;
  sharing.reads = !writes(mode);
  sharing.writes = writes(mode);
  sharing.deniesRead = deny == Deny::kReadWrite;
  sharing.deniesWrite = deny != Deny::kNone;
  // Conflicts count in both directions: what this open does against what others deny, and what it
  // denies against what others do. A plain reader thus blocks a new open with kReadWrite. Nodes
  // are compared and not paths, so an open through another name counts.
  for (const MemoryFile* file : host_.openFiles_) {
    const Sharing& other = file->sharing();
    if (node != nullptr && file->node() == node &&
        ((sharing.reads && other.deniesRead) ||
         (sharing.writes && other.deniesWrite) ||
         (sharing.deniesRead && other.reads) ||
         (sharing.deniesWrite && other.writes))) {
      raiseFailure(failures::kPermissionDenied, doingText(mode), dosName);
    }
  }
  // Null means the create would have worked. For an existing file the caller gets a real open
  // file, which takes part in sharing until it is closed.
  if (!changes && createdIn) {
    return nullptr;  // the create is judged: nothing else is in its way
  }
  if (node == nullptr) {
    node = host_.newNode("");
    host_.files_[path] = node;
    host_.entryChanged(path);
  } else if (changes && mode == OpenMode::kCreate) {
    // The node is emptied in place and keeps its inode; the directory's entries do not change.
    // This waits until the sharing test has passed, since it would empty the file under another
    // reader.
    node->content.clear();
    node->stamp = host_.nextStamp_++;
  }
  if (!writes(mode)) {
    createdIn.reset();  // only a writer makes its file durable
  }
  return std::make_unique<MemoryFile>(host_, std::move(node), path, dosName,
                                      sharing, createdIn);
}

// Changes nothing, so remove() and checkRemovable() can share it and agree on what is refused.
std::optional<std::string> MemoryHostFileSystem::MemoryDirectory::judgeRemove(
    const std::string& name, const std::string& dosName) {
  std::string path = at(name);
  if (host_.links_.count(path) > 0) {
    return std::nullopt;  // the link itself, never what it points at
  }
  if (host_.directories_.count(path) > 0 || host_.specials_.count(path) > 0) {
    raiseFailure(failures::kPathFileAccessError, "deleting", dosName);
  }
  // Compares nodes, so a file held open through a second name cannot be deleted by this one
  // either.
  if (host_.isOpen(path)) {
    raiseFailure(failures::kPermissionDenied, "deleting", dosName);
  }
  if (host_.files_.count(path) == 0) {
    raiseFailure(failures::kFileNotFound, "deleting", dosName);
  }
  return path;
}

void MemoryHostFileSystem::MemoryDirectory::remove(const std::string& name,
                                                   const std::string& dosName) {
  std::optional<std::string> path = judgeRemove(name, dosName);
  if (!path) {
    host_.links_.erase(at(name));
    host_.entryChanged(at(name));
    return;
  }
  auto file = host_.files_.find(*path);
  // The content is kept for removedContent() before the entry goes. A later delete at the same
  // path replaces it.
  host_.removed_[*path] = file->second->content;
  host_.files_.erase(file);
  host_.entryChanged(*path);
}

void MemoryHostFileSystem::MemoryDirectory::checkRemovable(
    const std::string& name, const std::string& dosName) {
  judgeRemove(name, dosName);
}

void MemoryHostFileSystem::MemoryDirectory::checkReplaceable(
    const std::string& name, const std::string& dosName) {
  std::string path = at(name);
  if (host_.links_.count(path) > 0) {
    return;  // a rename takes the link itself
  }
  if (host_.directories_.count(path) > 0 || host_.specials_.count(path) > 0) {
    raiseFailure(failures::kPathFileAccessError, "opening for reading",
                 dosName);
  }
  // A missing file is no obstacle. For an existing one the check is a real open, so it appears in
  // opens_ and meets planned actions and failures like any other.
  auto file = host_.files_.find(path);
  if (file != host_.files_.end()) {
    if (file->second->readOnly) {
      raiseFailure(failures::kPathFileAccessError, "replacing",
                   dosName + kReadOnlyWhy);
    }
    // The hosts hold it with an open that denies all, as a rename does.
    open(name, OpenMode::kRead, Deny::kReadWrite, dosName)->close();
  }
}

// The tests all come before the first change, so a refused rename leaves both names as they were.
// `held` must still be open, because it proves which file `from` is meant to be.
void MemoryHostFileSystem::MemoryDirectory::rename(File& held,
                                                   const std::string& from,
                                                   const std::string& to,
                                                   const std::string& dosFrom,
                                                   const std::string& dosTo) {
  std::string fromPath = at(from);
  std::string toPath = at(to);
  // A planned failure goes by the new name and is used up by one rename.
  auto failure = host_.renameFailures_.find(toPath);
  if (failure != host_.renameFailures_.end()) {
    int number = failure->second;
    host_.renameFailures_.erase(failure);
    raiseFailure(number, "replacing", dosTo);
  }
  if (host_.directories_.count(toPath) > 0 ||
      host_.specials_.count(toPath) > 0) {
    raiseFailure(failures::kPathFileAccessError, "replacing", dosTo);
  }
  auto old = host_.files_.find(toPath);
  if (old != host_.files_.end() && old->second->readOnly) {
    raiseFailure(failures::kPathFileAccessError, "replacing",
                 dosTo + kReadOnlyWhy);
  }
  // This also refuses a rename onto the same name, since the held file is itself open there.
  if (host_.isOpen(toPath)) {
    raiseFailure(failures::kPermissionDenied, "replacing", dosTo);
  }
  const std::shared_ptr<Node>& node = host_.heldNode(held, dosFrom);
  // The name must still lead to the held node. If another file has taken its place since, that
  // file must not be moved over the target.
  auto file = host_.files_.find(fromPath);
  if (file == host_.files_.end() || file->second != node) {
    raiseFailure(failures::kPathFileAccessError, "replacing",
                 dosFrom + kNotTheCreatedFileWhy);
  }
  if (host_.namesOf(*node) > 1) {
    raiseFailure(failures::kPathFileAccessError, "replacing",
                 dosFrom + kCreatedFileLinkedWhy);
  }
  host_.links_.erase(toPath);  // a link at the new name goes itself
  // Both names lie in this directory, so the single entryChanged() below covers the pair. The
  // content replaced here is not kept in removed_.
  host_.files_[toPath] = node;
  host_.files_.erase(fromPath);
  host_.entryChanged(toPath);
}

// The file is deleted only while the name still stands for the held node; a different file under
// that name is left alone. The held file is closed either way, and that comes last because
// heldNode() refuses a closed one.
void MemoryHostFileSystem::MemoryDirectory::removeHeld(
    File& held, const std::string& name, const std::string& dosName) {
  std::string path = at(name);
  auto file = host_.files_.find(path);
  if (file != host_.files_.end() &&
      file->second == host_.heldNode(held, dosName)) {
    host_.removed_[path] = file->second->content;
    host_.files_.erase(file);
    host_.entryChanged(path);
  }
  held.close();
}

void MemoryHostFileSystem::MemoryDirectory::makeDurable(
    const std::string& dosName) {
  std::string path = host_.pathOfDirectory(id_).value_or("?");
  // A planned failure is used up by one call, and the directory is then not recorded as durable.
  auto failure = host_.syncFailures_.find(path);
  if (failure != host_.syncFailures_.end()) {
    int number = failure->second;
    host_.syncFailures_.erase(failure);
    raiseFailure(number, "syncing the directory of", dosName);
  }
  host_.durables_.push_back(path);
}

std::unique_ptr<HostDirectory> MemoryHostFileSystem::openDirectory(
    const std::string& hostPath, const std::string&) {
  auto found = directories_.find(followed(hostPath));
  if (found == directories_.end()) {
    return nullptr;
  }
  return std::make_unique<MemoryDirectory>(*this, found->second);
}

std::optional<std::string> MemoryHostFileSystem::pathOfDirectory(int id) const {
  auto found = directoryPaths_.find(id);
  if (found == directoryPaths_.end()) {
    return std::nullopt;
  }
  return found->second;
}

// Only a link at the whole path is followed, not one at a parent directory, and the target is
// taken as a full path. The limit of 8 hops ends a loop of links; the result is then still a link,
// which kind() reports as kOther.
std::string MemoryHostFileSystem::followed(const std::string& hostPath) const {
  std::string path = hostPath;
  for (int hop = 0; hop < 8; ++hop) {
    auto link = links_.find(path);
    if (link == links_.end()) {
      break;
    }
    path = link->second;
  }
  return path;
}

// A root has no parent entry to count. A parent that is not yet known is passed over, so callers
// add it first.
void MemoryHostFileSystem::entryChanged(const std::string& hostPath) {
  if (isRoot(hostPath)) {
    return;
  }
  auto directory = directories_.find(parentOf(hostPath));
  if (directory != directories_.end()) {
    ++entryChanges_[directory->second];
  }
}

bool MemoryHostFileSystem::isOpen(const std::string& hostPath) const {
  auto found = files_.find(hostPath);
  return found != files_.end() &&
         std::any_of(openFiles_.begin(), openFiles_.end(),
                     [&](const MemoryFile* file) {
                       return file->node() == found->second;
                     });
}

std::shared_ptr<MemoryHostFileSystem::Node> MemoryHostFileSystem::newNode(
    std::string content) {
  auto node = std::make_shared<Node>();
  node->content = std::move(content);
  node->stamp = nextStamp_++;
  node->inode = nextInode_++;
  return node;
}

// Counts the paths that share the node: 1 for an ordinary file, 2 after addHardLink(), 0 for one
// removed while open.
int MemoryHostFileSystem::namesOf(const Node& node) const {
  return static_cast<int>(std::count_if(
      files_.begin(), files_.end(),
      [&](const auto& file) { return file.second.get() == &node; }));
}

// The reference points into the held file, so it is good only while that object lives.
const std::shared_ptr<MemoryHostFileSystem::Node>&
MemoryHostFileSystem::heldNode(const File& held, const std::string& dosName) {
  const auto* file = dynamic_cast<const MemoryFile*>(&held);
  if (file == nullptr || !file->isOpen()) {
    raiseFailure(failures::kBadFileNameOrNumber, "replacing", dosName);
  }
  return file->node();
}

// A link gives the kind of what it leads to. kMissing is left for a path with no entry, so a link
// that leads nowhere still counts as being there.
HostKind MemoryHostFileSystem::kind(const std::string& hostPath) {
  std::string path = followed(hostPath);
  if (directories_.count(path) > 0) {
    return HostKind::kDirectory;
  }
  if (files_.count(path) > 0) {
    return HostKind::kFile;
  }
  // A FIFO and the like, or a link that leads nowhere.
  if (specials_.count(path) > 0 || isLink(hostPath)) {
    return HostKind::kOther;
  }
  return HostKind::kMissing;
}

// Nothing means that the path is no directory; an empty list means a directory without entries. A
// link given as the path is not followed.
std::optional<std::vector<HostEntry>> MemoryHostFileSystem::list(
    const std::string& hostDirectory) {
  if (directories_.count(hostDirectory) == 0) {
    return std::nullopt;
  }
  std::vector<HostEntry> entries;
  // A root is its own parent, so without the first test it would appear in its own listing. Only
  // direct children match: "/c/a/b" is not in "/c".
  auto inDirectory = [&](const std::string& path) {
    return !isRoot(path) && parentOf(path) == hostDirectory;
  };
  auto nameOf = [](const std::string& path) {
    return path.substr(path.rfind('/') + 1);
  };
  for (const auto& [path, id] : directories_) {
    if (inDirectory(path)) {
      entries.push_back({nameOf(path), HostKind::kDirectory});
    }
  }
  for (const auto& [path, content] : files_) {
    if (inDirectory(path)) {
      entries.push_back({nameOf(path), HostKind::kFile});
    }
  }
  for (const std::string& path : specials_) {
    if (inDirectory(path)) {
      entries.push_back({nameOf(path), HostKind::kOther});
    }
  }
  // A link carries the kind of its target, with the last field set to mark it as a link.
  for (const auto& [path, target] : links_) {
    if (inDirectory(path)) {
      entries.push_back({nameOf(path), kind(path), true});
    }
  }
  // The entries were gathered from four containers in turn, so they need one common order.
  sortByName(entries);
  return entries;
}

// Goes through a MemoryDirectory, so an open by full path meets the same rules and is recorded
// alike. A missing directory gives kPathNotFound, a missing file in an existing one kFileNotFound.
std::unique_ptr<File> MemoryHostFileSystem::open(const std::string& hostPath,
                                                 OpenMode mode, Deny deny,
                                                 const std::string& dosName) {
  std::unique_ptr<HostDirectory> directory =
      openDirectory(parentOf(hostPath), dosName);
  if (!directory) {
    raiseFailure(failures::kPathNotFound, "opening", dosName);
  }
  return directory->open(hostPath.substr(hostPath.rfind('/') + 1), mode, deny,
                         dosName);
}

void MemoryHostFileSystem::remove(const std::string& hostPath,
                                  const std::string& dosName) {
  std::unique_ptr<HostDirectory> directory =
      openDirectory(parentOf(hostPath), dosName);
  if (!directory) {
    raiseFailure(failures::kPathNotFound, "deleting", dosName);
  }
  directory->remove(hostPath.substr(hostPath.rfind('/') + 1), dosName);
}

std::unique_ptr<DirectoryClaim> MemoryHostFileSystem::claimDirectory(
    const std::string& hostDirectory, const std::string& dosName) {
  std::unique_ptr<HostDirectory> directory =
      openDirectory(hostDirectory, dosName);
  if (!directory) {
    raiseFailure(failures::kPathNotFound, "claiming the directory", dosName);
  }
  // The directory object ends with this call. The claim holds on to the host and the number alone,
  // so it can outlive it.
  return directory->claim(dosName);
}

bool MemoryHostFileSystem::isClaimed(const std::string& hostDirectory) const {
  auto found = directories_.find(hostDirectory);
  return found != directories_.end() && claimed_.count(found->second) > 0;
}

void MemoryHostFileSystem::addSpecial(const std::string& hostPath) {
  addDirectory(parentOf(hostPath));
  specials_.insert(hostPath);
  entryChanged(hostPath);
}

// The target need not exist, so a link that leads nowhere can be made. Adding the same path again
// changes its target.
void MemoryHostFileSystem::addLink(const std::string& hostPath,
                                   const std::string& target) {
  addDirectory(parentOf(hostPath));
  links_[hostPath] = target;
  entryChanged(hostPath);
}

// Climbs to the root and makes what is missing; a directory already there keeps its number. A
// child is entered before its parent, so with "/c" present, adding "/c/a/b" counts one change, for
// "a" in "/c", and none for "b".
void MemoryHostFileSystem::addDirectory(const std::string& hostPath) {
  for (std::string path = hostPath;; path = parentOf(path)) {
    if (directories_.count(path) == 0) {
      directories_[path] = nextDirectory_;
      directoryPaths_[nextDirectory_++] = path;
      entryChanged(path);
    }
    if (isRoot(path)) {
      break;
    }
  }
}

// The numbers of the directories stay while the paths change, so open directories and claims carry
// on. Planned failures and listing counts keep the paths they were given.
void MemoryHostFileSystem::moveDirectory(const std::string& from,
                                         const std::string& to) {
  addDirectory(parentOf(to));
  entryChanged(from);
  entryChanged(to);
  // The keys of a map or set cannot be changed in place, so each container is built anew. For
  // links the name moves and the target stays as written.
  auto rekey = [&](auto& entries) {
    std::remove_reference_t<decltype(entries)> moved;
    for (auto& entry : entries) {
      // The entries of specials_ are plain strings without a `first`, so the choice has to be made
      // at compile time.
      if constexpr (std::is_same_v<std::decay_t<decltype(entry)>,
                                   std::string>) {
        moved.insert(movedPath(entry, from, to));
      } else {
        moved.emplace(movedPath(entry.first, from, to), entry.second);
      }
    }
    entries = std::move(moved);
  };
  rekey(files_);
  rekey(specials_);
  rekey(links_);
  rekey(directories_);
  // This is the reverse of directories_; if the two disagreed, at() would look in the wrong place.
  for (auto& [id, path] : directoryPaths_) {
    path = movedPath(path, from, to);
  }
  for (MemoryFile* file : openFiles_) {
    file->moved(from, to);
  }
}

// Puts a new node under the name, with a new inode and stamp, even when the file exists. A file
// opened earlier keeps the old node and its content.
void MemoryHostFileSystem::addFile(const std::string& hostPath,
                                   const std::string& content) {
  addDirectory(parentOf(hostPath));
  if (files_.count(hostPath) == 0) {
    entryChanged(hostPath);
  }
  files_[hostPath] = newNode(content);
}

// Renames without the tests of MemoryDirectory::rename(), so a test can move a file that is open
// or replace one that is. `from` must exist: at() throws otherwise.
void MemoryHostFileSystem::renameFile(const std::string& from,
                                      const std::string& to) {
  files_[to] = files_.at(from);
  files_.erase(from);
  links_.erase(to);
  entryChanged(from);
  entryChanged(to);
}

// Both paths share one node, so content, stamp and the read-only mark are common to them.
void MemoryHostFileSystem::addHardLink(const std::string& hostPath,
                                       const std::string& existingPath) {
  addDirectory(parentOf(hostPath));
  files_[hostPath] = files_.at(existingPath);
  entryChanged(hostPath);
}

// Takes away the name even while the file is open, where remove() would refuse. The content is not
// kept for removedContent().
void MemoryHostFileSystem::unlinkName(const std::string& hostPath) {
  files_.erase(hostPath);
  links_.erase(hostPath);
  entryChanged(hostPath);
}

void MemoryHostFileSystem::setReadOnly(const std::string& hostPath) {
  files_.at(hostPath)->readOnly = true;
}

bool MemoryHostFileSystem::hasFile(const std::string& hostPath) const {
  return files_.count(hostPath) > 0;
}

// A missing file and an empty one look the same here; hasFile() tells them apart.
const std::string& MemoryHostFileSystem::content(
    const std::string& hostPath) const {
  static const std::string kNone;
  auto found = files_.find(hostPath);
  return found == files_.end() ? kNone : found->second->content;
}

// Meant for comparing before and after: the stamp is included, as in "file 7 abc", so a file
// rewritten with the same content still shows as changed.
std::map<std::string, std::string> MemoryHostFileSystem::entries() const {
  std::map<std::string, std::string> all;
  for (const auto& [path, node] : files_) {
    all[path] = "file " + std::to_string(node->stamp) + " " + node->content;
  }
  for (const auto& [path, target] : links_) {
    all[path] = "link " + target;
  }
  for (const auto& [path, id] : directories_) {
    all[path] = "directory";
  }
  for (const std::string& path : specials_) {
    all[path] = "special";
  }
  return all;
}

const std::string& MemoryHostFileSystem::removedContent(
    const std::string& hostPath) const {
  static const std::string kNone;
  auto found = removed_.find(hostPath);
  return found == removed_.end() ? kNone : found->second;
}

void MemoryHostFileSystem::failNextOpen(const std::string& hostPath, int number,
                                        int skip) {
  // A new plan for the same path replaces the one before it, with its count.
  failures_[hostPath] = {number, skip};
}

std::string VirtualConsole::row(int row) const {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) {
    text.push_back(static_cast<char>(last.at(row, column)));
  }
  // On a row of blanks the search finds nothing, and adding 1 to that result wraps to 0, so the
  // whole text goes.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

VirtualPlatform::VirtualPlatform(const std::string& startDirectory) {
  host.addDirectory("/c");
  host.addDirectory("/d");
  host.addDirectory(startDirectory);
  // Drives are numbered from A as 0, so 2 is C: and 25 is Z:, which covers the whole host tree.
  DriveMap drives;
  drives[2] = "/c";
  drives[3] = "/d";
  drives[4] = "/e";  // made by no one: a drive that names no directory
  drives[25] = "/";
  files_ = std::make_unique<DosFileSystem>(host, drives, startDirectory);
}

// Turns "C:\FD\X" into "/c/FD/X". Z: stands for the host root and adds nothing, so "Z:\c\X" gives
// "/c/X". Without a drive only the slashes change: no start directory is put in front, and the
// case of the names is kept.
std::string VirtualPlatform::hostPathOf(const std::string& dosPath) {
  std::string path;
  std::size_t start = 0;
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    char drive = static_cast<char>(std::tolower(dosPath[0]));
    path = drive == 'z' ? "" : std::string("/") + drive;
    start = 2;
  }
  for (std::size_t i = start; i < dosPath.size(); ++i) {
    path.push_back(dosPath[i] == '\\' ? '/' : dosPath[i]);
  }
  return path;
}

}  // namespace tarnvek
