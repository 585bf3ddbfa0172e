#include "engine/TargetFiles.h"

#include <errno.h>

#include <filesystem>
#include <sstream>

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

// The stem itself comes first; SwapIntoPlace relies on that order to tell whether the database
// itself exists.
std::vector<std::string> Family(const std::string& stem) {
  std::vector<std::string> names{stem};
  for (const char* suffix : kCompanionSuffixes) names.push_back(stem + suffix);
  return names;
}

// A stem counts as taken even if just one companion exists, since a stray "-wal" would otherwise
// end up beside an unrelated file.
bool FamilyFree(const TargetFolder& folder, const std::string& stem) {
  for (const std::string& name : Family(stem))
    if (folder.HasEntry(name)) return false;
  return true;
}

bool IsTemporaryName(std::string_view name) {
  // The exact length rules out a temporary file's companions, which share the prefix. The digits
  // must be lower case, as FreeTemporaryName prints them.
  if (!name.starts_with(kTemporaryPrefix) || name.size() != kTemporaryNameLength) return false;
  return name.substr(sizeof(kTemporaryPrefix) - 1).find_first_not_of("0123456789abcdef") ==
         std::string_view::npos;
}

}  // namespace

bool IsRunFileName(std::string_view name) {
  if (IsFamilyOf(name, kTargetName)) return true;
  if (IsTemporaryName(name) || name == kRunRecordName || name == kSwapRecordName) return true;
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
    // Testing itself first matters: two missing files would both be nullopt and compare equal.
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

std::optional<std::string> FreeBackupName(const TargetFolder& folder) {
  std::string backup = std::string(kTargetName) + ".bak";
  for (int tries = 0; tries < kMaxBackupTries; ++tries, backup += '~')
    if (FamilyFree(folder, backup)) return backup;
  return std::nullopt;
}

std::optional<std::string> FreeTemporaryName(const TargetFolder& folder) {
  std::optional<std::string> free;
  TryRandomNames([&](const std::string& suffix) {
    if (FamilyFree(folder, kTemporaryPrefix + suffix)) free = kTemporaryPrefix + suffix;
    return free.has_value();
  });
  return free;
}

std::vector<FamilyMember> EarlierFamily(const TargetFolder& folder) {
  std::vector<FamilyMember> family;
  for (const std::string& name : Family(kTargetName))
    if (const std::optional<Entry> entry = folder.EntryAt(name)) family.push_back({name, *entry});
  return family;
}

std::optional<bool> IsSQLiteDatabase(const TargetFolder& folder, const std::string& name) {
  constexpr std::string_view kHeader{"SQLite format 3\0", 16};
  const std::optional<Entry> entry = folder.EntryAt(name);
  if (!entry || entry->kind != Entry::Kind::kFile) return false;
  if (entry->size == 0) return true;
  const std::optional<std::string> start = folder.Read(name, kHeader.size());
  if (!start) return std::nullopt;
  return *start == kHeader;
}

std::optional<FamilyProblem> CheckEarlierFamily(const TargetFolder& folder) {
  return CheckEarlierFamily(folder, EarlierFamily(folder));
}

std::optional<FamilyProblem> CheckEarlierFamily(const TargetFolder& folder,
                                                const std::vector<FamilyMember>& family) {
  for (const FamilyMember& member : family) {
    const bool companion = member.name != kTargetName;
    switch (member.entry.kind) {
      case Entry::Kind::kOther: return FamilyProblem{FamilyProblem::Kind::kNotAFile, member.name};
      case Entry::Kind::kUnknown:
        return FamilyProblem{FamilyProblem::Kind::kCannotLookAt, member.name, member.entry.error};
      // A folder at Kolvex2.dat is told on its own; one at a companion's name cannot go.
      case Entry::Kind::kFolder:
        if (companion) return FamilyProblem{FamilyProblem::Kind::kNotAFile, member.name};
        continue;
      default: break;
    }
    // What SQLite would read beside the new file must be the user's own, and movable.
    if (companion && (!member.entry.ownedByUser || !folder.MayMove(member.name)))
      return FamilyProblem{FamilyProblem::Kind::kNotTheUsers, member.name};
  }
  return std::nullopt;
}

namespace {

constexpr char kRunRecordHeader[] = "kolvexconv run 1";
constexpr char kSwapRecordHeader[] = "kolvexconv swap 1";
constexpr std::size_t kRecordLimit = 4096;

bool IsBackupStem(std::string_view name) {
  const std::string bak = std::string(kTargetName) + ".bak";
  if (!name.starts_with(bak)) return false;
  name.remove_prefix(bak.size());
  return name.size() < kMaxBackupTries && name.find_first_not_of('~') == std::string_view::npos;
}

// The swap as its record holds it: what each earlier name was, and where things go.
struct Plan {
  std::string temporary;
  FileIdentity made;
  std::string backup;
  std::vector<std::pair<std::string, FileIdentity>> earlier;  // companions first

  std::string BackupOf(const std::string& name) const {
    return backup + name.substr(sizeof(kTargetName) - 1);
  }
  const FileIdentity* EarlierTarget() const {
    for (const auto& [name, identity] : earlier)
      if (name == kTargetName) return &identity;
    return nullptr;
  }
};

std::string Text(const FileIdentity& identity) {
  return std::to_string(identity.device) + " " + std::to_string(identity.inode);
}

std::string RecordOf(const Plan& plan) {
  std::string text = std::string(kSwapRecordHeader) + "\ntemporary " + plan.temporary + "\nmade " +
                     Text(plan.made) + "\nbackup " + plan.backup + "\n";
  for (const auto& [name, identity] : plan.earlier)
    text += "earlier " + name + " " + Text(identity) + "\n";
  return text + "end\n";
}

// A record read back; none when it is not one this program wrote whole. Its names are only
// ever the run's own, so that a record made by someone else cannot move another file.
std::optional<Plan> PlanOf(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kSwapRecordHeader) return std::nullopt;
  Plan plan;
  bool made = false;
  bool ended = false;
  while (!ended && std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string key, name;
    fields >> key;
    if (key == "temporary" && fields >> plan.temporary && IsTemporaryName(plan.temporary)) continue;
    if (key == "made" && fields >> plan.made.device >> plan.made.inode) {
      made = true;
      continue;
    }
    if (key == "backup" && fields >> plan.backup && IsBackupStem(plan.backup)) continue;
    ended = key == "end";
    if (ended) continue;
    FileIdentity identity;
    if (key == "earlier" && fields >> name >> identity.device >> identity.inode &&
        IsFamilyOf(name, kTargetName)) {
      plan.earlier.emplace_back(name, identity);
      continue;
    }
    return std::nullopt;
  }
  if (!ended || !made || plan.temporary.empty() || plan.backup.empty()) return std::nullopt;
  return plan;
}

// How far a swap got: its failed step (none: done), and whether that step was the one that
// gives the new file its name.
struct Advanced {
  Step step;
  bool naming = false;
};

// Takes the swap from wherever it stands to its end, each step only when the names are as the
// one before it left them: the swap itself, and the next run's finishing of one stopped.
Advanced Advance(const TargetFolder& folder, const Plan& plan, const std::function<void()>& step) {
  const auto at = [&folder](const std::string& name) { return folder.EntryIdentity(name); };
  const auto move = [&](const std::string& from, const std::string& to) {
    const Step moved = folder.Move(from, to);
    if (moved.Done()) step();
    return moved;
  };
  // The companions first: the new file must never meet the earlier file's journal.
  for (const auto& [name, identity] : plan.earlier)
    if (name != kTargetName && at(name) == identity)
      if (const Step moved = move(name, plan.BackupOf(name)); !moved.Done()) return {moved};
  const FileIdentity* earlier = plan.EarlierTarget();
  if (earlier != nullptr && at(kTargetName) == *earlier) {
    const Step exchanged = folder.Exchange(plan.temporary, kTargetName);
    if (exchanged.Done())
      step();
    else if (exchanged.status != Step::Status::kNotSupported)
      return {exchanged, true};
    else if (const Step moved = move(kTargetName, plan.backup); !moved.Done())
      return {moved};
  }
  if (earlier != nullptr && at(plan.temporary) == *earlier)
    if (const Step moved = move(plan.temporary, plan.backup); !moved.Done()) return {moved};
  if (at(kTargetName) != plan.made)
    if (const Step moved = move(plan.temporary, kTargetName); !moved.Done()) return {moved, true};
  return {folder.Sync()};
}

// Puts back what a swap that has not placed its new file moved: each file under the name it
// had. What cannot be put back is told.
std::vector<Misplaced> Undo(const TargetFolder& folder, const Plan& plan) {
  std::vector<Misplaced> misplaced;
  for (auto it = plan.earlier.rbegin(); it != plan.earlier.rend(); ++it) {
    const auto& [name, identity] = *it;
    const std::string moved = name == kTargetName ? plan.backup : plan.BackupOf(name);
    if (folder.EntryIdentity(moved) != identity) continue;
    if (!folder.Move(moved, name).Done()) misplaced.push_back({name, moved});
  }
  folder.Sync();  // the run fails whatever this answers
  return misplaced;
}

std::optional<std::string> RecordedTemporary(const TargetFolder& folder) {
  const std::optional<std::string> text = folder.Read(kRunRecordName, kRecordLimit);
  if (!text) return std::nullopt;
  std::istringstream lines(*text);
  std::string header, key, name;
  if (!std::getline(lines, header) || header != kRunRecordHeader || !(lines >> key >> name) ||
      key != "temporary" || !IsTemporaryName(name))
    return std::nullopt;
  return name;
}

}  // namespace

Step RecordRun(const TargetFolder& folder, const std::string& temporaryName) {
  const Step written = folder.WriteNew(
      kRunRecordName, std::string(kRunRecordHeader) + "\ntemporary " + temporaryName + "\n");
  if (!written.Done()) return written;
  const Step synced = folder.Sync();
  if (!synced.Done()) folder.Remove(kRunRecordName);  // nothing it names was made yet
  return synced;
}

Step ForgetRun(const TargetFolder& folder) { return folder.Remove(kRunRecordName); }

Recovery RecoverFolder(const TargetFolder& folder) {
  Recovery recovery;
  const auto fail = [&recovery](const Step& step) {
    recovery.failed = true;
    recovery.error = step.error;
    return recovery;
  };
  if (folder.HasEntry(kSwapRecordName)) {
    const std::optional<std::string> text = folder.Read(kSwapRecordName, kRecordLimit);
    // A record cut short was being written: nothing had moved yet.
    const std::optional<Plan> plan = text ? PlanOf(*text) : std::nullopt;
    if (plan) {
      const bool newFileWhole = folder.EntryIdentity(plan->temporary) == plan->made ||
                                folder.EntryIdentity(kTargetName) == plan->made;
      if (newFileWhole) {
        if (const Advanced done = Advance(folder, *plan, [] {}); !done.step.Done())
          return fail(done.step);
        recovery.swap = Recovery::Swap::kFinished;
        if (plan->EarlierTarget() != nullptr) recovery.backupName = plan->backup;
      } else {
        recovery.misplaced = Undo(folder, *plan);
        if (!recovery.misplaced.empty()) return fail({Step::Status::kFailed, 0});
        recovery.swap = Recovery::Swap::kUndone;
      }
    } else if (!text || !(text->starts_with(kSwapRecordHeader) ||
                          std::string_view(kSwapRecordHeader).starts_with(*text))) {
      return fail({Step::Status::kFailed, 0});  // not the program's: left alone
    }
    if (const Step removed = folder.Remove(kSwapRecordName); !removed.Done()) return fail(removed);
  }
  if (folder.HasEntry(kRunRecordName)) {
    const std::optional<std::string> temporary = RecordedTemporary(folder);
    if (!temporary) return fail({Step::Status::kFailed, 0});
    // Made after the record, when the name was free under the lock: the run's own, unless
    // someone else's now.
    const std::optional<Entry> entry = folder.EntryAt(*temporary);
    if (entry && entry->kind == Entry::Kind::kFile && entry->ownedByUser) {
      if (const Step removed = folder.RemoveIf(*temporary, entry->identity); !removed.Done())
        return fail(removed);
      recovery.removed.push_back(*temporary);
    }
    if (const Step removed = ForgetRun(folder); !removed.Done()) return fail(removed);
  }
  if (recovery.swap != Recovery::Swap::kNone || !recovery.removed.empty())
    if (const Step synced = folder.Sync(); !synced.Done()) return fail(synced);
  return recovery;
}

namespace {

SwapResult SwapFailed(SwapResult::Kind kind, int error) {
  return SwapResult{kind, std::nullopt, error, {}, {}};
}

// The swap with its record written: a failed step before the new file took its name puts
// everything back; one after it is told, and finished by the next run.
SwapResult SwapRecorded(const TargetFolder& folder, const Plan& plan,
                        const std::function<void()>& step) {
  const Advanced advanced = Advance(folder, plan, step);
  const bool placed = folder.EntryIdentity(kTargetName) == plan.made;
  if (!advanced.step.Done() && !placed) {
    SwapResult result = SwapFailed(
        advanced.naming ? SwapResult::Kind::kNameFailed : SwapResult::Kind::kBackupFailed,
        advanced.step.error);
    result.misplaced = Undo(folder, plan);
    if (result.misplaced.empty()) folder.Remove(kSwapRecordName);
    return result;
  }
  SwapResult result;
  result.backupName = plan.backup;
  if (!advanced.step.Done()) {
    const bool named = plan.EarlierTarget() == nullptr ||
                       folder.EntryIdentity(plan.temporary) != *plan.EarlierTarget();
    result.unfinished.emplace_back(
        named ? SwapResult::Unfinished::kNotSynced : SwapResult::Unfinished::kEarlierNotNamed,
        advanced.step.error);
    if (!named) return result;
  }
  if (const Step removed = folder.Remove(kSwapRecordName); !removed.Done())
    result.unfinished.emplace_back(SwapResult::Unfinished::kRecordLeft, removed.error);
  else if (const Step synced = folder.Sync(); !synced.Done())
    result.unfinished.emplace_back(SwapResult::Unfinished::kNotSynced, synced.error);
  return result;
}

}  // namespace

SwapResult SwapIntoPlace(const TargetFolder& folder, const std::string& temporaryName,
                         const FileIdentity& made, const std::function<void()>& afterStep) {
  const auto step = [&afterStep] {
    if (afterStep) afterStep();
  };
  if (folder.EntryIdentity(temporaryName) != made)
    return SwapFailed(SwapResult::Kind::kNewFileGone, 0);
  const std::vector<FamilyMember> family = EarlierFamily(folder);
  if (const std::optional<FamilyProblem> problem = CheckEarlierFamily(folder, family))
    return SwapFailed(SwapResult::Kind::kBackupFailed, problem->error);

  Plan plan{temporaryName, made, std::string(kTargetName) + ".bak", {}};
  for (const FamilyMember& member : family)
    if (member.name != kTargetName) plan.earlier.emplace_back(member.name, member.entry.identity);
  for (const FamilyMember& member : family)
    if (member.name == kTargetName) plan.earlier.emplace_back(member.name, member.entry.identity);

  if (plan.earlier.empty()) {
    // Nothing to keep: one rename, and a stop before it leaves the run's record to clean up.
    const Step placed = folder.Move(temporaryName, kTargetName);
    if (!placed.Done()) return SwapFailed(SwapResult::Kind::kNameFailed, placed.error);
    step();
    SwapResult result;
    if (const Step synced = folder.Sync(); !synced.Done())
      result.unfinished.emplace_back(SwapResult::Unfinished::kNotSynced, synced.error);
    return result;
  }
  const std::optional<std::string> free = FreeBackupName(folder);
  if (!free) return SwapFailed(SwapResult::Kind::kBackupNamesTaken, 0);
  plan.backup = *free;

  // The record first, durable before any name changes.
  Step recorded = folder.WriteNew(kSwapRecordName, RecordOf(plan));
  if (recorded.Done()) recorded = folder.Sync();
  if (!recorded.Done()) {
    folder.Remove(kSwapRecordName);
    return SwapFailed(SwapResult::Kind::kNotRecorded, recorded.error);
  }
  step();
  return SwapRecorded(folder, plan, step);
}
