#pragma once
// Helpers shared by the tests: test data, scratch folders, reading a SQLite file back,
// the JSON truth of the fixtures, and a message service that records what it is shown.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/MessageBox.h"
#include "source/SourceDatabase.h"
#include "text/Text.h"

namespace testing_support {

// Absolute path of a file under tests/data.
std::string TestData(const std::string& name);

// A fresh empty folder, removed with everything in it when the object ends.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return m_path; }
  std::string operator/(const std::string& name) const { return (m_path / name).string(); }

 private:
  std::filesystem::path m_path;
};

// Rows of a query on a SQLite file, each cell as its text (nullopt for NULL).
using Cell = std::optional<std::string>;
using Rows = std::vector<std::vector<Cell>>;
Rows QueryRows(const std::string& dbPath, const std::string& sql);

nlohmann::json LoadJson(const std::string& path);
// A file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// A table of a fixture's JSON truth as in-memory source rows.
MemoryTable TableFromJson(const nlohmann::json& table);
// Every table of a fixture's JSON truth as an in-memory source.
std::vector<MemoryTable> TablesFromJson(const nlohmann::json& truth);

inline CString U(const std::string& utf8) { return FromUtf8(utf8); }
inline std::string U8(const CString& text) { return ToUtf8(text); }

// Records every message; answers questions from a queue (IDNO when it is empty).
class RecordingMessages : public MessageService {
 public:
  struct Message {
    std::string text;  // UTF-8
    unsigned flags;
    MessageKind kind;
  };
  int Show(const ShownMessage& message) override;

  std::vector<Message> messages;
  std::vector<int> answers;
};

// The system's temporary folder (TMPDIR on POSIX systems, TMP on Windows) is folder while the
// object lives; the setting before comes back at its end.
class TemporaryFolderAt {
 public:
  explicit TemporaryFolderAt(const std::filesystem::path& folder);
  ~TemporaryFolderAt();
  TemporaryFolderAt(const TemporaryFolderAt&) = delete;
  TemporaryFolderAt& operator=(const TemporaryFolderAt&) = delete;

 private:
  std::optional<std::string> m_previous;
};

}  // namespace testing_support
