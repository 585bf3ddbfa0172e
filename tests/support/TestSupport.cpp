/*
 * Gives tests scratch space and plain views of their data. A scratch folder or a changed
 * temporary-folder variable lasts as long as its object, and the destructor undoes it. Query
 * results and JSON fixtures are turned into rows of optional cells, where a missing value stays
 * distinct from an empty text. Failures to open, prepare or parse are thrown, so a test stops
 * there instead of comparing empty data.
 */
#include "TestSupport.h"

#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

namespace testing_support {

std::string TestData(const std::string& name) { return std::string(KOLVEX_TEST_DATA) + "/" + name; }

TempDir::TempDir() {
  // A name of its own: made only where nothing stands, as mkdtemp does, on every system.
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  std::random_device random;
  for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
    std::filesystem::path candidate = base / ("kolvex-test-" + std::to_string(random()));
    // False means the name is already taken, so the loop draws another; other failures throw.
    // m_path is set only for a folder made here, so the destructor never removes someone else's.
    if (std::filesystem::create_directory(candidate)) m_path = candidate;
  }
  if (m_path.empty()) throw std::runtime_error("no scratch folder could be made");
  std::filesystem::permissions(m_path, std::filesystem::perms::owner_all);
}

namespace {

#ifdef _WIN32
const char kTemporaryFolderVariable[] = "TMP";
void SetVariable(const char* name, const std::optional<std::string>& value) {
  // An empty value removes the variable.
  _putenv_s(name, value ? value->c_str() : "");
}
#else
const char kTemporaryFolderVariable[] = "TMPDIR";
void SetVariable(const char* name, const std::optional<std::string>& value) {
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
}
#endif

}  // namespace

TemporaryFolderAt::TemporaryFolderAt(const std::filesystem::path& folder) {
  // Copied at once, since setting the variable may invalidate the pointer getenv gave. An unset
  // variable leaves m_previous empty, and the destructor then removes the variable again.
  if (const char* previous = std::getenv(kTemporaryFolderVariable)) m_previous = previous;
  SetVariable(kTemporaryFolderVariable, folder.string());
}

TemporaryFolderAt::~TemporaryFolderAt() { SetVariable(kTemporaryFolderVariable, m_previous); }

TempDir::~TempDir() {
  std::error_code ec;
  // Restore write permission on anything a test made read-only, so removal works.
  // Stepped with an error code of its own: a path the system cannot follow ends the walk, not
  // the test.
  std::error_code walk;
  for (std::filesystem::recursive_directory_iterator entry(m_path, walk), end;
       !walk && entry != end; entry.increment(walk))
    std::filesystem::permissions(entry->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  // The walk visits only what lies inside the folder, so the folder itself needs its own call.
  std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(m_path, ec);
}

Rows QueryRows(const std::string& dbPath, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually hands out a connection even when opening fails, and it must still be closed;
    // closing null does nothing.
    sqlite3_close(db);
    throw std::runtime_error("cannot open " + dbPath);
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    // Copied before the close, because the text belongs to the connection.
    std::string error = sqlite3_errmsg(db);
    sqlite3_close(db);
    throw std::runtime_error("bad query " + sql + ": " + error);
  }
  Rows rows;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    std::vector<Cell> row;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
      if (sqlite3_column_type(stmt, i) == SQLITE_NULL) {
        row.emplace_back(std::nullopt);
      } else {
        // The bytes are fetched before their count, as fetching may convert the value: an integer
        // 42 becomes "42", 2 bytes. An empty blob yields a null pointer, hence the "". Using the
        // count keeps embedded NULs.
        const char* text = reinterpret_cast<const char*>(sqlite3_column_blob(stmt, i));
        row.emplace_back(std::string(text ? text : "", sqlite3_column_bytes(stmt, i)));
      }
    }
    rows.push_back(std::move(row));
  }
  // The statement goes first: sqlite3_close refuses a connection that still has one.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

nlohmann::json LoadJson(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  return nlohmann::json::parse(in);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Cells must be JSON strings or null; a bare number or a missing key throws.
MemoryTable TableFromJson(const nlohmann::json& table) {
  MemoryTable out;
  out.name = U(table.at("name").get<std::string>());
  for (const auto& column : table.at("columns"))
    out.columns.push_back(U(column.at("name").get<std::string>()));
  for (const auto& row : table.at("rows")) {
    SourceRow cells;
    for (const auto& cell : row) {
      if (cell.is_null())
        cells.emplace_back(std::nullopt);
      else
        cells.emplace_back(U(cell.get<std::string>()));
    }
    out.rows.push_back(std::move(cells));
  }
  return out;
}

std::vector<MemoryTable> TablesFromJson(const nlohmann::json& truth) {
  std::vector<MemoryTable> tables;
  for (const auto& table : truth.at("tables")) tables.push_back(TableFromJson(table));
  return tables;
}

// Only questions use up answers. With answers {IDYES}, a plain message returns IDOK, the next
// question IDYES and the one after it IDNO.
int RecordingMessages::Show(const ShownMessage& message) {
  messages.push_back({U8(message.text), message.flags, message.kind});
  if (!(message.flags & MB_YESNO)) return IDOK;
  if (answers.empty()) return IDNO;
  int answer = answers.front();
  answers.erase(answers.begin());
  return answer;
}

}  // namespace testing_support
