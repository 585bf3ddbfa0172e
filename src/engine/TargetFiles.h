#pragma once
// The names a run uses in its target folder, and the swap that puts a complete new file in
// place of the earlier one. Until the swap the earlier file and its companions stay where they
// are; the new file is made under a temporary name of the program's own.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TargetFolder.h"
#include "text/Text.h"

inline constexpr char kTargetName[] = "Kolvex2.dat";
// The files SQLite keeps beside a database while it is written (a crashed writer's journal, a
// WAL with committed rows not yet copied into the file): they belong with it.
inline constexpr const char* kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};
// A run's new file until it is complete and checked: this and six hexadecimal digits.
inline constexpr char kTemporaryPrefix[] = "Kolvex2.dat.kolvexconv-";
inline constexpr std::size_t kTemporaryNameLength = sizeof(kTemporaryPrefix) - 1 + 6;
// A backup name is tried with this many "~" at most.
inline constexpr int kMaxBackupTries = 64;

// Whether name is one a run may make, move or take in its target folder: Kolvex2.dat, a backup
// name, a companion of either, a run's temporary file or one of its records.
bool IsRunFileName(std::string_view name);

// Whether the file at path is, or is reached through, Kolvex2.dat or one of its companions in
// the folder: a source that the swap would move.
bool IsAmongTargetFiles(const TargetFolder& folder, const std::string& path);

// Whether writing to output (as a report or dump is written: a file replaced through a
// temporary one, a link's target replaced) would replace the source, or a file a run into
// targetFolder makes, moves or takes. Compared by identity, not by the path's text.
bool OutputNamesARunFile(const std::string& output, const std::string& source,
                         const std::optional<std::string>& targetFolder);

// The backup name the earlier Kolvex2.dat would take now: the first whose whole family is free;
// none when every one is taken.
std::optional<std::string> FreeBackupName(const TargetFolder& folder);

// A temporary name that is free in the folder, its companions' names too.
std::optional<std::string> FreeTemporaryName(const TargetFolder& folder);

// The records a run keeps in its target folder while it has something to finish: which
// temporary file it makes (written before the file is made), and the swap it is making
// (written and synced before its first change of a name). A run that dies leaves them; the
// next run into the folder reads them before anything else, and nothing of a run is removed
// or moved without them.
inline constexpr char kRunRecordName[] = "Kolvex2.dat.kolvexconv-run";
inline constexpr char kSwapRecordName[] = "Kolvex2.dat.kolvexconv-swap";

Step RecordRun(const TargetFolder& folder, const std::string& temporaryName);
Step ForgetRun(const TargetFolder& folder);

// What stands at the names of the earlier file's family that exist.
struct FamilyMember {
  std::string name;
  Entry entry;
};
std::vector<FamilyMember> EarlierFamily(const TargetFolder& folder);

// Whether the regular file at name is a SQLite database (or empty, as SQLite takes it), so that
// SQLite itself holds it and makes it one file before it moves; none when it cannot be read.
std::optional<bool> IsSQLiteDatabase(const TargetFolder& folder, const std::string& name);

// Why the earlier file's family cannot be moved as it stands: a name that is not a file (a
// pipe, socket or device, never opened), one that cannot be looked at, or a companion the user
// may not move or does not own.
struct FamilyProblem {
  enum class Kind { kNotAFile, kCannotLookAt, kNotTheUsers };
  Kind kind;
  std::string name;
  int error = 0;
};
std::optional<FamilyProblem> CheckEarlierFamily(const TargetFolder& folder);
// The same, of a family already read.
std::optional<FamilyProblem> CheckEarlierFamily(const TargetFolder& folder,
                                                const std::vector<FamilyMember>& family);

// Where files of a swap stand when a step failed and putting them back failed too.
struct Misplaced {
  std::string name;  // the name it had
  std::string now;   // the name it has
};

// What the next run found of a run that died, and did about it.
struct Recovery {
  enum class Swap { kNone, kFinished, kUndone };
  Swap swap = Swap::kNone;
  std::optional<std::string> backupName;  // a finished swap's backup
  std::vector<std::string> removed;       // the temporary files removed
  bool failed = false;                    // a step failed: nothing else may be done
  int error = 0;
  std::vector<Misplaced> misplaced;
};
// Finishes or undoes a swap that was stopped (finished when its new file is still whole under
// a name, undone otherwise), then removes the temporary file of a run that died, each when
// its record names it and it is still what the run made. Only a run that holds the folder's
// lock calls this, so no live run owns them.
Recovery RecoverFolder(const TargetFolder& folder);

struct SwapResult {
  enum class Kind {
    kDone,
    kBackupNamesTaken,  // every backup name's family is taken
    kBackupFailed,      // the earlier file or a companion could not be moved
    kNewFileGone,       // the temporary file is no longer the run's own
    kNameFailed,        // the new file could not take the name Kolvex2.dat
    kNotRecorded,       // the record of the swap could not be written
  };
  Kind kind = Kind::kDone;
  std::optional<std::string> backupName;  // where the earlier file went
  int error = 0;                          // the system's error number of a failed step
  // A failed swap: what could not be put back (the record stays, for the next run).
  std::vector<Misplaced> misplaced;
  // A swap done with steps after it that failed: the earlier file still under the temporary
  // name (the record stays, so that the next run gives it its backup name), the folder not
  // synced, or the swap's record or (removed by the run after the swap) the run's not removed.
  enum class Unfinished { kEarlierNotNamed, kNotSynced, kRecordLeft, kRunRecordLeft };
  std::vector<std::pair<Unfinished, int>> unfinished;
};

// The swap: the companions left beside the earlier file move to the first backup name whose
// whole family is free, never over anything; then the new file and the earlier one exchange
// names in one step, and the earlier one takes its backup name. Where the file system cannot
// exchange, the earlier file takes its backup name and the new file its name, the record
// telling the next run what to finish. A failed step puts back what was moved. afterStep is
// called after each change of a name (for tests that stop the program there).
SwapResult SwapIntoPlace(const TargetFolder& folder, const std::string& temporaryName,
                         const FileIdentity& made, const std::function<void()>& afterStep = {});
