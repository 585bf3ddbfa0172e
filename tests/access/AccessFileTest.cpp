// Real Access files read through the reading layer: every table, row and column of each
// file under tests/data must arrive exactly as the JSON beside it says.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "TestSupport.h"
#include "access/AccessFile.h"
#include "source/SourceDatabase.h"

namespace {

using testing_support::LoadJson;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::TestData;
using testing_support::U;
using testing_support::U8;

// Every Access file with a JSON truth beside it (the damaged ones have none).
std::vector<std::string> FilesWithTruth() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(TestData(""))) {
    const std::filesystem::path& p = entry.path();
    // replace_extension changes a path in place, so the name of the JSON is built on a copy of p.
    // A new database and JSON pair in the data folder becomes a test with no change here.
    if ((p.extension() == ".mdb" || p.extension() == ".accdb") &&
        std::filesystem::exists(std::filesystem::path(p).replace_extension(".json")))
      files.push_back(std::filesystem::relative(p, TestData("")).string());
  }
  // Directory iteration comes in no specified order; sorting keeps the order of the test instances
  // the same from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

// The parameter is a path relative to the test data folder, to be passed through TestData again
// before use.
class AccessFileTest : public testing::TestWithParam<std::string> {};

// Sizes are checked with ASSERT because the indexing after them relies on them. Values are checked
// with EXPECT, so one run shows every mismatch up to the first wrong size.
TEST_P(AccessFileTest, ReadsEveryValueOfEveryTableInScanOrder) {
  const std::string file = TestData(GetParam());
  const nlohmann::json truth =
      LoadJson(std::filesystem::path(file).replace_extension(".json").string());
  CDatabase db;
  db.Open(OpenAccessFile(U(file)));

  // The tables, in catalog order, with their columns and stored types.
  std::vector<SourceTableInfo> tables = db.Backend().Tables();
  ASSERT_EQ(tables.size(), truth["tables"].size());
  for (std::size_t t = 0; t < tables.size(); ++t) {
    const nlohmann::json& expected = truth["tables"][t];
    EXPECT_EQ(U8(tables[t].name), expected["name"].get<std::string>());
    ASSERT_EQ(tables[t].columns.size(), expected["columns"].size());
    for (std::size_t c = 0; c < tables[t].columns.size(); ++c) {
      EXPECT_EQ(U8(tables[t].columns[c].name), expected["columns"][c]["name"].get<std::string>());
      EXPECT_EQ(tables[t].columns[c].accessType,
                expected["columns"][c]["access_type"].get<std::string>());
    }
  }

  for (const nlohmann::json& table : truth["tables"]) {
    const std::string name = table["name"];
    std::vector<std::string> skipped;
    // A skipped column still has its place in each JSON row, so the loop below counts it in c and
    // leaves out only the comparison.
    if (table.contains("skipped_columns")) skipped = table["skipped_columns"];
    CRecordset rs(&db);
    rs.Open(U("SELECT * FROM " + name));
    const nlohmann::json& rows = table["rows"];
    // IsBOF right after Open tells an empty table, and MoveFirst is called only when there is a
    // row to move to.
    EXPECT_EQ(rs.IsBOF(), rows.empty()) << name;
    if (!rs.IsBOF()) rs.MoveFirst();
    std::size_t r = 0;
    for (; !rs.IsEOF(); rs.MoveNext(), ++r) {
      // This must stop the test before rows[r] is used: indexing a constant JSON array past its
      // end is undefined.
      ASSERT_LT(r, rows.size()) << name << ": more rows than expected";
      for (std::size_t c = 0; c < table["columns"].size(); ++c) {
        const std::string column = table["columns"][c]["name"];
        if (std::find(skipped.begin(), skipped.end(), column) != skipped.end()) continue;
        const nlohmann::json& cell = rows[r][c];
        CString value;
        rs.GetFieldValue(U(column), value);
        // A null and an empty text both give an empty value, so only IsFieldNull tells them apart.
        EXPECT_EQ(rs.IsFieldNull(U(column)), cell.is_null())
            << name << " row " << r << " " << column;
        EXPECT_EQ(U8(value), cell.is_null() ? "" : cell.get<std::string>())
            << name << " row " << r << " " << column;
      }
    }
    // Surplus rows stop the loop above; this finds missing ones.
    EXPECT_EQ(r, rows.size()) << name;
    rs.Close();
    // The catalog's row count of the table, as its reading found it.
    const std::vector<CDatabase::TableCount>& counts = db.RowsRead();
    const auto count =
        std::find_if(counts.begin(), counts.end(),
                     [&name](const CDatabase::TableCount& c) { return U8(c.table) == name; });
    ASSERT_NE(count, counts.end()) << name;
    // Both counts are checked after the scan has reached the end of the table, since rowsFound has
    // no value until then.
    EXPECT_EQ(count->catalogRows, static_cast<long long>(rows.size())) << name;
    EXPECT_EQ(count->rowsFound, static_cast<long long>(rows.size())) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(TestData, AccessFileTest, testing::ValuesIn(FilesWithTruth()),
                         [](const testing::TestParamInfo<std::string>& instance) {
                           // Test names may hold only letters, digits and underscores, so
                           // v1-sample.mdb becomes v1_sample_mdb. Two paths that differ only in
                           // punctuation would get the same name. The cast is needed because
                           // isalnum is undefined for negative char values.
                           std::string name;
                           for (char c : instance.param)
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

TEST(AccessFileTablesTest, TableNamesMatchIgnoringLetterCase) {
  CDatabase db;
  db.Open(OpenAccessFile(U(TestData("v1-sample.mdb"))));
  CRecordset rs(&db);
  rs.Open(u"SELECT * FROM tbMITPALL");
  EXPECT_FALSE(rs.IsBOF());
  rs.Close();
  // One letter shorter than the name above: letter case is ignored, but the whole name must match.
  EXPECT_THROW(rs.Open(u"SELECT * FROM TBmitpal"), CDBException);

  // Hebrew table names of an Access 97 file, decoded from its code page.
  CDatabase hebrew;
  hebrew.Open(OpenAccessFile(U(TestData("jet3-hebrew/access97-cp1255-hebrew-names.mdb"))));
  CRecordset named(&hebrew);
  named.Open(u"SELECT * FROM טבלהאא");
  EXPECT_FALSE(named.IsBOF());
}

// A table read only through a filter: its catalog count, and every row its reading found,
// whether or not the filter took any.
TEST(AccessFileTablesTest, AFilteredTableKeepsItsCatalogCount) {
  CDatabase db;
  db.Open(OpenAccessFile(U(TestData("v1-sample.mdb"))));
  std::vector<std::optional<long long>> progressCounts;
  // Set before the first Open, because opening a recordset already reads rows and reports them.
  db.m_onRow = [&](const CString&, long long, std::optional<long long> catalogRows) {
    progressCounts.push_back(catalogRows);
  };
  CRecordset rs(&db);
  // No row matches, so Open has to read the table to its end before it can report EOF. That is why
  // rowsFound is 105 below while rowsRead stays 0.
  rs.Open(u"SELECT * FROM TBmap WHERE אזור='no such zone'");
  EXPECT_TRUE(rs.IsEOF());
  // Opened on the same recordset without a Close between; the entry of the first reading must stay
  // at index 0 and this one follows at index 1.
  rs.Open(u"SELECT * FROM TBezormap");
  ASSERT_EQ(db.RowsRead().size(), 2u);
  const CDatabase::TableCount& cells = db.RowsRead()[0];
  EXPECT_EQ(U8(cells.table), "TBmap");
  EXPECT_EQ(cells.rowsRead, 0);
  EXPECT_EQ(cells.catalogRows, 105);
  EXPECT_EQ(cells.rowsFound, 105);
  // The progress of a plain reading carries its table's count; its end is not reached yet.
  EXPECT_EQ(progressCounts, (std::vector<std::optional<long long>>{3}));
  EXPECT_EQ(db.RowsRead()[1].rowsFound, std::nullopt);
}

// The counts the catalog's listing gives before any table is read are those each table's own
// reading gives, in files of every Access version.
TEST(AccessFileTablesTest, CatalogCountsKnownBeforeReading) {
  for (const char* file :
       {"v1-sample.mdb", "jet3-hebrew/access97-cp1255-hebrew-names.mdb",
        "real-access/jackcess-V1997-testV1997.mdb", "real-access/jackcess-V2003-test2V2003.mdb",
        "real-access/jackcess-V2007-testV2007.accdb"}) {
    SCOPED_TRACE(file);
    CDatabase db;
    db.Open(OpenAccessFile(U(TestData(file))));
    SourceBackend& backend = db.Backend();
    const std::vector<SourceTableInfo> tables = backend.Tables();
    ASSERT_FALSE(tables.empty());
    for (const SourceTableInfo& table : tables) {
      const std::optional<long long> listed = backend.CatalogRows(table.name);
      // Checked first because two missing counts would compare equal on the next line.
      ASSERT_TRUE(listed) << U8(table.name);
      // The reader is opened only for its count and is destroyed at the end of the statement, with
      // no row read.
      EXPECT_EQ(listed, backend.OpenTable(table.name)->CatalogRows()) << U8(table.name);
    }
    EXPECT_EQ(backend.CatalogRows(u"no such table"), std::nullopt);
  }
  CDatabase db;
  db.Open(OpenAccessFile(U(TestData("v1-sample.mdb"))));
  EXPECT_EQ(db.Backend().CatalogRows(u"tbMAP"), 105);
}

TEST(AccessFileTablesTest, MissingTableRaisesMissingTable) {
  CDatabase db;
  db.Open(OpenAccessFile(U(TestData("v1-no-table-TBdoc.mdb"))));
  CRecordset rs(&db);
  try {
    rs.Open(u"SELECT * FROM TBdoc");
    // FAIL returns from the test instead of throwing a CDBException, so the handler below does not
    // take it for the expected error.
    FAIL() << "no exception";
  } catch (const CDBException& e) {
    EXPECT_EQ(e.m_nRetCode, CDBException::kMissingTable);
  }
}

TEST(AccessFileTablesTest, ReadingAgainFromTheFirstRow) {
  CDatabase db;
  db.Open(OpenAccessFile(U(TestData("v1-sample.mdb"))));
  CRecordset rs(&db);
  rs.Open(u"SELECT * FROM TBtypealiot");
  CString first, again;
  rs.MoveFirst();
  rs.GetFieldValue(u"ID", first);
  // Two steps away from the first row, so that MoveFirst has to go back and not merely stay.
  rs.MoveNext();
  rs.MoveNext();
  rs.MoveFirst();
  rs.GetFieldValue(u"ID", again);
  EXPECT_EQ(first, again);
}

TEST(AccessFileOpenTest, WhatIsNoAccessFileIsRefusedClearly) {
  TempDir dir;
  { std::ofstream(dir / "empty.mdb"); }
  { std::ofstream(dir / "text.mdb") << std::string(8192, 'x'); }
  // Four ways to fail: no bytes, 8192 bytes of the wrong content, a file that was never created,
  // and a real file of another format. All must give the same code.
  for (const std::string& path :
       {dir / "empty.mdb", dir / "text.mdb", dir / "absent.mdb", TestData("v1-sample.json")}) {
    CDatabase db;
    try {
      db.Open(OpenAccessFile(U(path)));
      FAIL() << path << " opened";
    } catch (const CDBException& e) {
      EXPECT_EQ(e.m_nRetCode, CDBException::kCannotOpen) << path;
      EXPECT_FALSE(e.GetErrorMessage().empty());
    }
  }
}

// Works on a copy, so a reader that did write could not spoil the data the other tests share.
TEST(AccessFileOpenTest, ReadingLeavesTheFileUntouched) {
  TempDir dir;
  const std::string copy = dir / "Kolvex.dat";
  std::filesystem::copy_file(TestData("v1-sample.mdb"), copy);
  const std::string before = ReadFile(copy);
  // The time shows a rewrite that puts back the same bytes, which comparing the contents would
  // miss.
  const std::filesystem::file_time_type writtenBefore = std::filesystem::last_write_time(copy);

  CDatabase db;
  db.Open(OpenAccessFile(U(copy)));
  for (const SourceTableInfo& table : db.Backend().Tables()) {
    std::unique_ptr<SourceTableReader> reader = db.Backend().OpenTable(table.name);
    SourceRow row;
    // The rows themselves do not matter here; every table is read to its end so that all the
    // reading is done before the comparison.
    while (reader->Next(row)) {
    }
  }
  db.Close();

  EXPECT_EQ(ReadFile(copy), before);
  EXPECT_EQ(std::filesystem::last_write_time(copy), writtenBefore);
}

// RC4, the cipher of an encoded Access file: the same stream enciphers and deciphers.
void Rc4(const unsigned char (&key)[4], unsigned char* data, std::size_t size) {
  unsigned char s[256];
  for (int i = 0; i < 256; ++i) s[i] = static_cast<unsigned char>(i);
  // The key's four bytes are used over and over, byte i % 4 at step i, to shuffle the table.
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + key[i % 4]) & 255;
    std::swap(s[i], s[j]);
  }
  // The table and both counters start afresh in each call, so a second call with the same key and
  // range undoes the first.
  for (std::size_t n = 0, i = 0, j = 0; n < size; ++n) {
    i = (i + 1) & 255;
    j = (j + s[i]) & 255;
    std::swap(s[i], s[j]);
    data[n] ^= s[(s[i] + s[j]) & 255];
  }
}

// A Jet 4 file as Access encodes it: a key in its header (the header itself enciphered), and
// every page after the first enciphered with the key and the page's number.
std::string Encoded(std::string file, std::uint32_t key) {
  // The enciphered part of the header runs from 0x18 for 128 bytes, up to 0x98, so the key at 0x3e
  // lies inside it.
  constexpr std::size_t kPage = 4096, kHeader = 0x18, kHeaderSize = 128, kKeyAt = 0x3e;
  constexpr unsigned char kHeaderKey[4] = {0xC7, 0xDA, 0x39, 0x6B};
  auto* bytes = reinterpret_cast<unsigned char*>(file.data());
  auto littleEndian = [](std::uint32_t n, unsigned char* out) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(n >> (8 * i));
  };
  // The header is stored enciphered in the plain file too. This call deciphers it, the key is
  // written in clear, and the second call enciphers it again; a key written without the first call
  // would come out garbled.
  Rc4(kHeaderKey, bytes + kHeader, kHeaderSize);
  littleEndian(key, bytes + kKeyAt);
  Rc4(kHeaderKey, bytes + kHeader, kHeaderSize);
  // Page 0 is left out, as only its header part is enciphered. The division rounds down, so an
  // incomplete last page would stay as it is.
  for (std::size_t page = 1; page < file.size() / kPage; ++page) {
    unsigned char pageKey[4];
    // For key 0x5A3C9E17, page 1 gives 0x5A3C9E16, stored as the bytes 16 9E 3C 5A.
    littleEndian(key ^ static_cast<std::uint32_t>(page), pageKey);
    Rc4(pageKey, bytes + page * kPage, kPage);
  }
  return file;
}

// Encoded files are read through the library, which deciphers them; memos on page chains too.
TEST(AccessFileOpenTest, AnEncodedFileReadsAsItsPlainOriginal) {
  TempDir dir;
  for (const std::string name : {"v1-sample.mdb", "v1-long-memo.mdb"}) {
    const std::string encoded = dir / name;
    std::ofstream(encoded, std::ios::binary) << Encoded(ReadFile(TestData(name)), 0x5A3C9E17);
    // Compared from the second page on, because the header differs by the key alone. Without this
    // check, an encoding that did nothing would let the rest of the test pass.
    ASSERT_NE(ReadFile(encoded).substr(4096), ReadFile(TestData(name)).substr(4096));
    CDatabase plain, coded;
    plain.Open(OpenAccessFile(U(TestData(name))));
    coded.Open(OpenAccessFile(U(encoded)));
    std::size_t rows = 0;
    for (const SourceTableInfo& table : plain.Backend().Tables()) {
      std::unique_ptr<SourceTableReader> expected = plain.Backend().OpenTable(table.name);
      std::unique_ptr<SourceTableReader> read = coded.Backend().OpenTable(table.name);
      SourceRow expectedRow, row;
      for (; expected->Next(expectedRow); ++rows) {
        ASSERT_TRUE(read->Next(row)) << name << " " << U8(table.name);
        ASSERT_EQ(row, expectedRow) << name << " " << U8(table.name);
      }
      // The encoded table must end where the plain one does, with no rows left over.
      EXPECT_FALSE(read->Next(row)) << name << " " << U8(table.name);
    }
    // Guards against a pass in which hardly any rows were compared; the count starts again for
    // each file.
    EXPECT_GT(rows, 100u) << name;
  }
}

// Damaged files: a clear error, or what is readable, and never a crash or a hang.
class DamagedFileTest : public testing::TestWithParam<std::string> {};

// Both outcomes pass, but rows that are delivered must have one value per listed column, and an
// exception of another type fails the test.
TEST_P(DamagedFileTest, GivesAClearErrorOrReadsWhatIsReadable) {
  try {
    CDatabase db;
    db.Open(OpenAccessFile(U(TestData("damaged/" + GetParam()))));
    for (const SourceTableInfo& table : db.Backend().Tables()) {
      std::unique_ptr<SourceTableReader> reader = db.Backend().OpenTable(table.name);
      SourceRow row;
      while (reader->Next(row)) ASSERT_EQ(row.size(), table.columns.size());
    }
  } catch (const CDBException& e) {
    EXPECT_TRUE(e.m_nRetCode == CDBException::kDamaged || e.m_nRetCode == CDBException::kCannotOpen)
        << e.what();
    EXPECT_FALSE(e.GetErrorMessage().empty());
  }
}

std::vector<std::string> DamagedFiles() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(TestData("damaged")))
    if (entry.path().extension() == ".mdb") files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  return files;
}

INSTANTIATE_TEST_SUITE_P(Damaged, DamagedFileTest, testing::ValuesIn(DamagedFiles()),
                         [](const testing::TestParamInfo<std::string>& instance) {
                           // Cuts off the four characters of ".mdb", which every name from
                           // DamagedFiles ends with. The rest is not cleaned as in the naming
                           // above, so these file names must hold only letters, digits and
                           // underscores.
                           return instance.param.substr(0, instance.param.size() - 4);
                         });

}  // namespace
