#pragma once
// The target folder of a run, opened once and locked for the run's length. Its files are
// looked at, made, renamed and removed relative to the folder itself, so that a folder renamed
// or replaced by a link meanwhile cannot send them anywhere else.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "text/Text.h"

// What names one file whatever path reaches it: its device and inode on Linux, its volume's
// serial number and its file index on Windows.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of what path names, its last link followed (follow) or not; none when nothing
// is there.
std::optional<FileIdentity> IdentityOf(const std::string& path, bool follow = true);

enum class MoveResult { kMoved, kNameTaken, kFailed };

class TargetFolder {
 public:
  enum class State {
    kHeld,                  // opened and locked by this object
    kHeldByAnotherRun,      // another run of this program holds the lock
    kHeldByAnotherProgram,  // another program holds a lock on the folder
    kCannotOpen,            // the folder could not be opened to be locked (OpenError says why)
  };

  explicit TargetFolder(const CString& folder);
  ~TargetFolder();
  TargetFolder(const TargetFolder&) = delete;
  TargetFolder& operator=(const TargetFolder&) = delete;

  State GetState() const { return m_state; }
  int OpenError() const { return m_openError; }  // the failed open's error, as an errno

  // The folder's absolute path as the system resolves it now (links and renames followed).
  std::string Path() const;
  FileIdentity Identity() const { return m_identity; }

  // The identity of the entry name in the folder, not followed when a link; none when absent.
  std::optional<FileIdentity> EntryIdentity(const std::string& name) const;
  bool HasEntry(const std::string& name) const { return EntryIdentity(name).has_value(); }
  bool IsFolder(const std::string& name) const;
  bool IsLink(const std::string& name) const;

  // Renames from to to within the folder; never over anything.
  MoveResult Move(const std::string& from, const std::string& to) const;
  // Gives the file at from the second name to (a hard link; a link is linked as itself);
  // never over anything. kFailed also where the file system has no hard links.
  MoveResult Link(const std::string& from, const std::string& to) const;
  // Renames from to to, replacing what to names.
  bool Replace(const std::string& from, const std::string& to) const;
  bool Remove(const std::string& name) const;
  // Removes name when it is still the file of that identity, and not a folder.
  bool RemoveIf(const std::string& name, const FileIdentity& identity) const;
  // Makes the folder's changes of names durable.
  bool Sync() const;
  // The names in the folder that begin with prefix, in no particular order.
  std::vector<std::string> NamesStartingWith(const std::string& prefix) const;

 private:
  struct System;  // the system's handles of the open folder and its lock
  std::unique_ptr<System> m_system;
  State m_state = State::kCannotOpen;
  int m_openError = 0;
  FileIdentity m_identity;
};

// While it lives, the signals that end a run (INT, TERM, HUP) wait: for a few steps that must
// not be cut in two.
class StopSignalsHeld {
 public:
  StopSignalsHeld();
  ~StopSignalsHeld();
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

 private:
  struct Previous;  // the thread's signal mask before
  std::unique_ptr<Previous> m_previous;
};
