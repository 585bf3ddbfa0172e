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
// name, a companion of either, or a run's temporary file.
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

// Removes what runs that died left (their temporary files; only a run holding the folder's
// lock calls this, so no live run owns them) and returns their names.
std::vector<std::string> RemoveLeftovers(const TargetFolder& folder);

struct SwapResult {
  enum class Kind {
    kDone,
    kBackupNamesTaken,  // every backup name's family is taken
    kBackupFailed,      // the earlier file or a companion could not be moved
    kNewFileGone,       // the temporary file is no longer the run's own
    kNameFailed,        // the new file could not take the name Kolvex2.dat
  };
  Kind kind = Kind::kDone;
  std::optional<std::string> backupName;  // when an earlier file or companion was moved
  int error = 0;                          // errno of a failed step
};

// The swap: Kolvex2.dat and each of its companions that exists move to the first backup name
// whose whole family is free, never over anything; then the new file takes the name
// Kolvex2.dat; then the folder is synced. Where hard links work, Kolvex2.dat names the earlier
// file until the new one replaces it in one step. A failed step puts back what was moved.
// afterStep is called after each change of a name (for tests that stop the program there).
SwapResult SwapIntoPlace(const TargetFolder& folder, const std::string& temporaryName,
                         const FileIdentity& made, const std::function<void()>& afterStep = {});
