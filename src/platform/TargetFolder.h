#pragma once
// The target folder of a run, opened once and locked for the run's length. Its files are
// looked at, made, renamed and removed relative to the folder itself, so that a folder renamed
// or replaced by a link meanwhile cannot send them anywhere else. Nothing here names a type of
// one system: each system has an implementation of its own behind this header.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileIdentity.h"
#include "text/Text.h"

// What stands at a name of the folder, looked at without opening it (a pipe would block).
struct Entry {
  enum class Kind {
    kFile,
    kFolder,
    kLink,
    kOther,    // a pipe, a socket or a device
    kUnknown,  // something is there that could not be looked at (error says why)
  };
  Kind kind = Kind::kFile;
  FileIdentity identity;
  std::uint64_t size = 0;
  bool ownedByUser = true;  // the user running the program owns it
  int error = 0;
};

// How a step that changes a name ended; error is the system's error number of a failure.
struct Step {
  enum class Status {
    kDone,
    kNameTaken,     // the name to be made is taken
    kNotSupported,  // the file system cannot do this step
    kFailed,
  };
  Status status = Status::kDone;
  int error = 0;
  bool Done() const { return status == Status::kDone; }
};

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

  // What stands at name in the folder, a link not followed; none when nothing does.
  std::optional<Entry> EntryAt(const std::string& name) const;
  std::optional<FileIdentity> EntryIdentity(const std::string& name) const;
  bool HasEntry(const std::string& name) const { return EntryAt(name).has_value(); }
  bool IsFolder(const std::string& name) const;
  bool IsLink(const std::string& name) const;
  // Whether this user may rename or remove the entry at name (the folder writable, and in a
  // folder where only owners may remove, the entry or the folder the user's own).
  bool MayMove(const std::string& name) const;

  // Renames from to to within the folder; never over anything.
  Step Move(const std::string& from, const std::string& to) const;
  // Swaps the files of the two names in one step, so that both names stay taken throughout;
  // kNotSupported where the file system cannot.
  Step Exchange(const std::string& first, const std::string& second) const;
  Step Remove(const std::string& name) const;
  // Removes name when it is still the file of that identity, and not a folder.
  Step RemoveIf(const std::string& name, const FileIdentity& identity) const;
  // Makes the folder's changes of names durable.
  Step Sync() const;
  // Makes the file name (never over anything, nor through a link) holding bytes, durable
  // before it returns.
  Step WriteNew(const std::string& name, const std::string& bytes) const;
  // The first bytes (at most limit) of the regular file at name, not through a link; none
  // when it cannot be read.
  std::optional<std::string> Read(const std::string& name, std::size_t limit) const;
  // The names in the folder that begin with prefix, in no particular order.
  std::vector<std::string> NamesStartingWith(const std::string& prefix) const;

 private:
  struct System;  // the system's handles of the open folder and its lock
  std::unique_ptr<System> m_system;
  State m_state = State::kCannotOpen;
  int m_openError = 0;
  FileIdentity m_identity;
};

// Whether a file that a program holds open can be renamed meanwhile: on Linux it can; on
// Windows SQLite opens its files without the sharing that a rename needs.
bool OpenFilesCanBeRenamed();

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
