#include "engine/TargetFiles.h"

#include <errno.h>

#include <filesystem>
#include <random>

#include "platform/Files.h"

namespace {

// name is stem followed by nothing or one companion suffix.
bool IsFamilyOf(std::string_view name, std::string_view stem) {
  if (!name.starts_with(stem)) return false;
  name.remove_prefix(stem.size());
  if (name.empty()) return true;
  for (const char* suffix : kCompanionSuffixes)
    if (name == suffix) return true;
  return false;
}

std::vector<std::string> Family(const std::string& stem) {
  std::vector<std::string> names{stem};
  for (const char* suffix : kCompanionSuffixes) names.push_back(stem + suffix);
  return names;
}

bool FamilyFree(const TargetFolder& folder, const std::string& stem) {
  for (const std::string& name : Family(stem))
    if (folder.HasEntry(name)) return false;
  return true;
}

bool IsTemporaryName(std::string_view name) {
  if (!name.starts_with(kTemporaryPrefix) || name.size() != kTemporaryNameLength) return false;
  return name.substr(sizeof(kTemporaryPrefix) - 1).find_first_not_of("0123456789abcdef") ==
         std::string_view::npos;
}

}  // namespace

bool IsRunFileName(std::string_view name) {
  if (IsFamilyOf(name, kTargetName)) return true;
  if (IsTemporaryName(name)) return true;
  const std::string bak = std::string(kTargetName) + ".bak";
  if (!name.starts_with(bak)) return false;
  name.remove_prefix(bak.size());
  const std::size_t tildes = std::min(name.find_first_not_of('~'), name.size());
  return tildes < kMaxBackupTries && IsFamilyOf(name.substr(tildes), "");
}

bool IsAmongTargetFiles(const TargetFolder& folder, const std::string& path) {
  const std::optional<FileIdentity> followed = IdentityOf(path, true);
  const std::optional<FileIdentity> itself = IdentityOf(path, false);
  const std::string folderPath = folder.Path() + '/';
  for (const std::string& name : Family(kTargetName)) {
    if (itself && folder.EntryIdentity(name) == itself) return true;
    if (followed && IdentityOf(folderPath + name, true) == followed) return true;
  }
  return false;
}

bool OutputNamesARunFile(const std::string& output, const std::string& source,
                         const std::optional<std::string>& targetFolder) {
  namespace fs = std::filesystem;
  const std::optional<FileIdentity> written = IdentityOf(output, true);
  if (written && written == IdentityOf(source, true)) return true;
  // Where the write lands: an existing file through every link, else the name in its folder.
  std::error_code error;
  const fs::path given = PathOf(output);
  const fs::path landing =
      written ? fs::canonical(given, error)
              : fs::canonical(given.parent_path().empty() ? fs::path(".") : given.parent_path(),
                              error) /
                    given.filename();
  if (error) return false;  // a write there fails on its own
  if (landing == fs::canonical(PathOf(source), error)) return true;
  if (!targetFolder) return false;
  const std::optional<FileIdentity> folder = IdentityOf(*targetFolder, true);
  return folder && IdentityOf(Utf8Of(landing.parent_path()), true) == folder &&
         IsRunFileName(Utf8Of(landing.filename()));
}

std::optional<std::string> FreeTemporaryName(const TargetFolder& folder) {
  std::random_device random;
  for (int tries = 0; tries < 100; ++tries) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%06x", random() & 0xffffffu);
    const std::string name = kTemporaryPrefix + std::string(digits);
    if (FamilyFree(folder, name)) return name;
  }
  return std::nullopt;
}

std::vector<std::string> RemoveLeftovers(const TargetFolder& folder) {
  std::vector<std::string> removed;
  for (const std::string& name : folder.NamesStartingWith(kTemporaryPrefix)) {
    const std::optional<FileIdentity> identity = folder.EntryIdentity(name);
    if (IsTemporaryName(name) && identity && folder.RemoveIf(name, *identity))
      removed.push_back(name);
  }
  return removed;
}

SwapResult SwapIntoPlace(const TargetFolder& folder, const std::string& temporaryName,
                         const FileIdentity& made, const std::function<void()>& afterStep) {
  const auto step = [&afterStep] {
    if (afterStep) afterStep();
  };
  const auto failure = [](SwapResult::Kind kind, int error) {
    return SwapResult{kind, std::nullopt, error};
  };
  if (folder.EntryIdentity(temporaryName) != made)
    return failure(SwapResult::Kind::kNewFileGone, 0);

  std::vector<std::string> earlier;
  for (const std::string& name : Family(kTargetName))
    if (folder.HasEntry(name)) earlier.push_back(name);
  if (earlier.empty()) {
    if (folder.Move(temporaryName, kTargetName) != MoveResult::kMoved)
      return failure(SwapResult::Kind::kNameFailed, errno);
    step();
    folder.Sync();
    return {};
  }

  std::string backup = std::string(kTargetName) + ".bak";
  for (int tries = 0; !FamilyFree(folder, backup); ++tries, backup += '~')
    if (tries + 1 == kMaxBackupTries) return failure(SwapResult::Kind::kBackupNamesTaken, 0);
  const auto backupOf = [&backup](const std::string& name) {
    return backup + name.substr(sizeof(kTargetName) - 1);
  };
  const bool hadTarget = earlier.front() == kTargetName;

  // Each earlier file first takes its backup name beside its own, so that at every moment
  // Kolvex2.dat names the earlier file or the new one, and nothing is under no name.
  std::vector<std::string> linked;
  MoveResult linking = MoveResult::kMoved;
  for (const std::string& name : earlier) {
    linking = folder.Link(name, backupOf(name));
    if (linking != MoveResult::kMoved) break;
    linked.push_back(name);
    step();
  }
  const auto unlink = [&] {
    for (const std::string& name : linked) {
      if (!folder.HasEntry(name)) folder.Link(backupOf(name), name);
      folder.Remove(backupOf(name));
    }
  };
  if (linking == MoveResult::kMoved) {
    // The companions leave their old names before the new file takes its name: it must never
    // meet the earlier file's journal.
    for (const std::string& name : earlier)
      if (name != kTargetName) {
        folder.Remove(name);
        step();
      }
    // Kolvex2.dat is replaced only while it is still the file just linked.
    const bool placed = hadTarget
                            ? folder.EntryIdentity(kTargetName) == folder.EntryIdentity(backup) &&
                                  folder.Replace(temporaryName, kTargetName)
                            : folder.Move(temporaryName, kTargetName) == MoveResult::kMoved;
    if (!placed) {
      const int error = errno;
      unlink();
      return failure(SwapResult::Kind::kNameFailed, error);
    }
    step();
    folder.Sync();
    return {SwapResult::Kind::kDone, backup, 0};
  }
  const int linkError = errno;
  unlink();
  if (linking == MoveResult::kNameTaken) return failure(SwapResult::Kind::kBackupFailed, linkError);

  // A file system without hard links: the earlier files are renamed aside, then the new file
  // takes the name. A failed step puts back what was moved.
  std::vector<std::string> moved;
  const auto putBack = [&] {
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) folder.Move(backupOf(*it), *it);
  };
  for (const std::string& name : earlier) {
    if (folder.Move(name, backupOf(name)) != MoveResult::kMoved) {
      const int error = errno;
      putBack();
      return failure(SwapResult::Kind::kBackupFailed, error);
    }
    moved.push_back(name);
    step();
  }
  if (folder.Move(temporaryName, kTargetName) != MoveResult::kMoved) {
    const int error = errno;
    putBack();
    return failure(SwapResult::Kind::kNameFailed, error);
  }
  step();
  folder.Sync();
  return {SwapResult::Kind::kDone, backup, 0};
}
