#include "access/AccessFileReader.h"

#include <mdbtools.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "access/AccessValues.h"
#include "access/ReaderSystem.h"
#include "source/SourceBackend.h"

namespace {

constexpr int kOffsetMask = 0x1FFF;
constexpr int kMovedHere = 0x8000;  // the slot holds a row moved here by an update (or is deleted)
constexpr int kPointer = 0x4000;    // the slot holds a pointer to where its row now lives
constexpr int kMaxPointerHops = 8;
constexpr int kBigInt = 0x13;  // Large Number, not among the library's type names

[[noreturn]] void Damaged(const std::string& what) {
  throw AccessReadError{CDBException::kDamaged, what};
}

// Owners of the library's handles.
struct CloseFile {
  void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
struct FreeTableDef {
  void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};
struct FreeText {
  void operator()(char* text) const { g_free(text); }
};

struct CatalogEntry {
  CString name;
  unsigned long tablePage;
};

const char* TypeName(int type) {
  switch (type) {
    case MDB_BOOL: return "BOOLEAN";
    case MDB_BYTE: return "BYTE";
    case MDB_INT: return "INT";
    case MDB_LONGINT: return "LONG";
    case MDB_MONEY: return "MONEY";
    case MDB_FLOAT: return "FLOAT";
    case MDB_DOUBLE: return "DOUBLE";
    case MDB_DATETIME: return "SHORT_DATE_TIME";
    case MDB_BINARY: return "BINARY";
    case MDB_TEXT: return "TEXT";
    case MDB_OLE: return "OLE";
    case MDB_MEMO: return "MEMO";
    case MDB_REPID: return "GUID";
    case MDB_NUMERIC: return "NUMERIC";
    case MDB_COMPLEX: return "COMPLEX_TYPE";
    case kBigInt: return "BIG_INT";
    default: return "UNKNOWN";
  }
}

// libmdb gives names as UTF-8; for Jet 3 the reader process has it pass the stored bytes
// through as ISO-8859-1, so that they can be decoded with the file's own code page.
CString NameFromLibrary(const char* utf8, bool jet3, int codePage) {
  CString name = FromUtf8(utf8);
  if (!jet3) return name;
  std::basic_string<unsigned char> bytes;
  for (char16_t c : name) bytes += static_cast<unsigned char>(c);
  DecodeCodePageText(ByteView(bytes), codePage, name);
  return name;
}

// The file's pages. The library reads a page past the end of the file as zeros, which reads
// as an empty page: a file cut short would lose rows without a word. So every page the
// reading needs is first checked against the length of the file.
struct Pages {
  MdbHandle* mdb = nullptr;
  std::uint64_t count = 0;

  void Need(std::uint64_t page) const {
    if (page >= count) Damaged("page " + std::to_string(page) + " lies past the end of the file");
  }
  // Reads a page into out, which holds a page. The library takes four system calls a page (it
  // first seeks to the end to learn the length); this takes one. An encrypted file's pages go
  // through the library, which decrypts them.
  void ReadInto(std::uint64_t page, unsigned char* out) const {
    Need(page);
    const std::int64_t size = mdb->fmt->pg_size;
    if (mdb->f->db_key != 0) {
      // The file numbers its pages in 32 bits.
      if (mdb_read_alt_pg(mdb, static_cast<guint32>(page)) != size)
        Damaged("a page cannot be read");
      std::memcpy(out, mdb->alt_pg_buf, size);
      return;
    }
    const reader_system::ReadResult read =
        reader_system::ReadAt(mdb->f->stream, out, static_cast<std::size_t>(size),
                              page * static_cast<std::uint64_t>(size));
    if (read == reader_system::ReadResult::kIoError)
      throw AccessReadError{CDBException::kReadError, "page " + std::to_string(page)};
    if (read != reader_system::ReadResult::kRead) Damaged("a page cannot be read");
  }
  // Makes the page the library's current page, as mdb_read_pg does.
  void Read(std::uint64_t page) const {
    ReadInto(page, mdb->pg_buf);
    mdb->cur_pg = static_cast<guint32>(page);  // the file numbers its pages in 32 bits
    mdb->cur_pos = 0;
  }
};

// The table definition and its columns, freed with the object (or as its constructor throws).
class TableDef {
 public:
  TableDef(const Pages& pages, const std::string& name, unsigned long page) {
    MdbHandle* mdb = pages.mdb;
    // The library reads the definition's pages and its usage map without knowing where the
    // file ends.
    pages.Read(page);
    pages.Need(static_cast<guint32>(mdb_get_int32(mdb->pg_buf, mdb->fmt->tab_usage_map_offset)) >>
               8);
    guint32 next = static_cast<guint32>(mdb_get_int32(mdb->pg_buf, 4));
    for (std::uint64_t hops = 0; next != 0 && hops < pages.count; ++hops) {
      pages.Read(next);
      next = static_cast<guint32>(mdb_get_int32(mdb->pg_buf, 4));
    }
    std::memset(&m_entry, 0, sizeof(m_entry));
    m_entry.mdb = mdb;
    m_entry.object_type = MDB_TABLE;
    m_entry.table_pg = page;
    std::snprintf(m_entry.object_name, sizeof(m_entry.object_name), "%s", name.c_str());
    m_table.reset(mdb_read_table(&m_entry));
    if (m_table == nullptr || mdb_read_columns(m_table.get()) == nullptr)
      Damaged("the definition of table " + name + " cannot be read");
    if (m_table->usage_map == nullptr || m_table->map_sz < 1)
      Damaged("table " + name + " has no usage map");
  }
  // The library's definition points at m_entry: the object stays where it was made.
  TableDef(const TableDef&) = delete;
  TableDef& operator=(const TableDef&) = delete;
  MdbTableDef* operator->() const { return m_table.get(); }
  MdbTableDef* Get() const { return m_table.get(); }
  MdbColumn* Column(unsigned i) const {
    return static_cast<MdbColumn*>(g_ptr_array_index(m_table->columns, i));
  }

 private:
  MdbCatalogEntry m_entry;
  std::unique_ptr<MdbTableDef, FreeTableDef> m_table;
};

}  // namespace

struct AccessFileReader::Impl {
  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  std::unique_ptr<MdbHandle, CloseFile> mdb;
  Pages pages;
  bool jet3 = false;
  int codePage = 1252;
  std::vector<CatalogEntry> catalog;  // the user tables

  void DecodeText(ByteView bytes, CString& out) const {
    if (jet3)
      DecodeCodePageText(bytes, codePage, out);
    else
      DecodeJet4Text(bytes, out);
  }

  bool IsDataPageOf(const TableDef& table) const {
    return mdb->pg_buf[0] == MDB_PAGE_DATA &&
           static_cast<unsigned long>(mdb_get_int32(mdb->pg_buf, 4)) == table->entry->table_pg;
  }

  // Walks the slots of every data page of the table in page order. A moved row is read
  // where its original slot points, so that it keeps its place and comes once.
  template <typename OnFields>
  void Scan(const TableDef& table, OnFields onFields, const std::function<void()>& afterPage) {
    std::vector<MdbField> fields(table->num_cols + 1);
    for (const std::uint64_t page : TablePages(table)) {
      pages.Read(page);
      if (!IsDataPageOf(table)) continue;  // the map may name pages the table gave up
      const int slots = mdb_get_int16(mdb->pg_buf, mdb->fmt->row_count_offset);
      for (int slot = 0; slot < slots; ++slot) {
        if (mdb->cur_pg != page) pages.Read(page);
        int start = 0;
        std::size_t size = 0;
        const int found = mdb_find_row(mdb.get(), slot, &start, &size);
        if (start & kMovedHere) continue;  // deleted rows may keep any offset
        if (found != 0) Damaged("bad row slot");
        if (start & kPointer) FollowPointer(table, start, size);
        if (size == 0) continue;
        const int rowStart = start & kOffsetMask;
        if (mdb_crack_row(table.Get(), rowStart, size, fields.data()) < 0) Damaged("bad row");
        onFields(fields.data());
      }
      if (afterPage) afterPage();
    }
  }

  // Read once per table: the library reads a map page again for every data page.
  std::vector<std::uint64_t> TablePages(const TableDef& table) const {
    std::vector<unsigned char> mapPage(mdb->fmt->pg_size);
    auto readMapPage = [&](std::uint32_t page) {
      pages.ReadInto(page, mapPage.data());
      return ByteView(mapPage.data(), mapPage.size());
    };
    std::optional<std::vector<std::uint64_t>> used = UsedPages(
        ByteView(table->usage_map, table->map_sz), mapPage.size(), pages.count, readMapPage);
    if (!used) Damaged("unknown usage map");
    return *std::move(used);
  }

  // Replaces the page buffer with the page the pointer names and (start, size) with the row
  // there (a row moved twice is followed on).
  void FollowPointer(const TableDef& table, int& start, std::size_t& size) {
    for (int hop = 0; hop < kMaxPointerHops; ++hop) {
      if (size < 4) Damaged("bad row pointer");
      const unsigned char* p = mdb->pg_buf + (start & kOffsetMask);
      const int row = p[0];
      const unsigned long page = p[1] | (p[2] << 8) | (static_cast<unsigned long>(p[3]) << 16);
      pages.Read(page);
      if (!IsDataPageOf(table)) Damaged("row pointer to a foreign page");
      if (mdb_find_row(mdb.get(), row, &start, &size) != 0) Damaged("bad row pointer");
      if ((start & (kMovedHere | kPointer)) != kPointer) return;
    }
    Damaged("row pointers in a loop");
  }

  // A value that lies outside the page is a damaged row.
  ByteView FieldBytes(const MdbField& field) const {
    if (field.start < 0 || field.siz < 0 || field.start + field.siz > mdb->fmt->pg_size)
      Damaged("a value lies outside its page");
    return ByteView(mdb->pg_buf + field.start, field.siz);
  }

  // The whole stored value of a memo: inline, on one page, or on a chain of pages.
  std::basic_string<unsigned char> MemoBytes(ByteView field) {
    if (field.size() < MDB_MEMO_OVERHEAD) Damaged("bad memo header");
    const auto head =
        static_cast<guint32>(mdb_get_int32(const_cast<unsigned char*>(field.data()), 0));
    const std::size_t length = head & 0x3FFFFFFF;
    auto pageRow = static_cast<guint32>(mdb_get_int32(const_cast<unsigned char*>(field.data()), 4));
    std::basic_string<unsigned char> out;
    if (head & 0x80000000) {
      if (length > field.size() - MDB_MEMO_OVERHEAD) Damaged("bad inline memo");
      out.assign(field.data() + MDB_MEMO_OVERHEAD, length);
      return out;
    }
    const bool onePage = head & 0x40000000;
    while (out.size() < length) {
      if (pageRow == 0) Damaged("memo shorter than its length");
      void* buffer = nullptr;
      int offset = 0;
      std::size_t size = 0;
      pages.Need(pageRow >> 8);
      // The library takes the page and row packed in an int, bit for bit.
      if (mdb_find_pg_row(mdb.get(), static_cast<int>(pageRow), &buffer, &offset, &size) != 0)
        Damaged("memo page cannot be read");
      const unsigned char* row = static_cast<unsigned char*>(buffer) + offset;
      if (onePage) {
        if (size < length) Damaged("memo shorter than its length");
        out.assign(row, length);
        return out;
      }
      if (size <= 4) Damaged("empty memo chain link");
      pageRow = static_cast<guint32>(mdb_get_int32(const_cast<unsigned char*>(row), 0));
      out.append(row + 4, std::min(size - 4, length - out.size()));
    }
    return out;
  }

  // The value's text into out, or nullopt for NULL and for a type without a text form. The
  // text takes the place of the one out held, in its storage.
  void Value(MdbColumn* column, const MdbField& field, std::optional<CString>& out) {
    if (field.is_null && column->col_type != MDB_BOOL) {
      out.reset();
      return;
    }
    CString& text = out ? *out : out.emplace();
    if (column->col_type == MDB_BOOL) {
      text.assign(field.is_null ? u"0" : u"1");
      return;
    }
    ByteView bytes = FieldBytes(field);
    auto need = [&](std::size_t n) {
      if (bytes.size() < n) Damaged("a value is shorter than its type");
      return bytes.data();
    };
    auto* p = const_cast<unsigned char*>(bytes.data());
    switch (column->col_type) {
      case MDB_BYTE: FormatInteger(need(1)[0], text); return;
      case MDB_INT:
        need(2);
        FormatInteger(static_cast<std::int16_t>(mdb_get_int16(p, 0)), text);
        return;
      case MDB_LONGINT:
        need(4);
        FormatInteger(static_cast<std::int32_t>(mdb_get_int32(p, 0)), text);
        return;
      case MDB_MONEY:
      case kBigInt: {
        need(8);
        std::int64_t v;
        std::memcpy(&v, p, 8);
        if (column->col_type == MDB_MONEY)
          FormatCurrency(v, text);
        else
          FormatInteger(v, text);
        return;
      }
      case MDB_FLOAT: {
        need(4);
        float v;
        std::memcpy(&v, p, 4);
        FormatSingle(v, text);
        return;
      }
      case MDB_DOUBLE:
      case MDB_DATETIME: {
        need(8);
        double v;
        std::memcpy(&v, p, 8);
        if (column->col_type == MDB_DOUBLE)
          FormatDouble(v, text);
        else
          FormatAccessDate(v, text);
        return;
      }
      case MDB_TEXT: DecodeText(bytes, text); return;
      case MDB_MEMO: {
        std::basic_string<unsigned char> memo = MemoBytes(bytes);
        DecodeText(ByteView(memo), text);
        return;
      }
      case MDB_REPID: FormatGuid(ByteView(need(16), 16), text); return;
      case MDB_NUMERIC: {
        need(17);
        const std::unique_ptr<char, FreeText> number(
            mdb_numeric_to_string(mdb.get(), field.start, column->col_scale, column->col_prec));
        text = FromUtf8(number.get());
        return;
      }
      default: out.reset(); return;  // OLE, binary, attachments: no text form
    }
  }

  std::vector<CatalogEntry> ReadCatalog() {
    TableDef objects(pages, "MSysObjects", 2);
    int id = -1, name = -1, type = -1, flags = -1;
    for (unsigned i = 0; i < objects->num_cols; ++i) {
      const char* n = objects.Column(i)->name;
      const int column = static_cast<int>(i);  // at most 255 columns
      if (std::strcmp(n, "Id") == 0) id = column;
      if (std::strcmp(n, "Name") == 0) name = column;
      if (std::strcmp(n, "Type") == 0) type = column;
      if (std::strcmp(n, "Flags") == 0) flags = column;
    }
    if (id < 0 || name < 0 || type < 0 || flags < 0) Damaged("the catalog lacks a column");
    std::vector<CatalogEntry> tables;
    Scan(
        objects,
        [&](const MdbField* fields) {
          std::optional<CString> idText, nameText, typeText, flagsText;
          Value(objects.Column(id), fields[id], idText);
          Value(objects.Column(name), fields[name], nameText);
          Value(objects.Column(type), fields[type], typeText);
          Value(objects.Column(flags), fields[flags], flagsText);
          if (!idText || !nameText || !typeText) return;
          const long flagBits = flagsText ? std::stol(ToUtf8(*flagsText)) : 0;
          const bool userTable =
              (std::stol(ToUtf8(*typeText)) & 0x7F) == MDB_TABLE && (flagBits & 0x80000002L) == 0;
          if (userTable) tables.push_back({*nameText, std::stoul(ToUtf8(*idText)) & 0x00FFFFFF});
        },
        nullptr);
    return tables;
  }
};

namespace {

// The library tells a file it could not open or read as no Access file at all: its first
// page is read here first, so that the system's reason comes through.
void ReadFirstPage(const std::string& path) {
  bool descriptorLimit = false;
  const reader_system::ReadResult read = reader_system::ProbeFirstPage(path, descriptorLimit);
  if (descriptorLimit)
    throw AccessReadError{CDBException::kDescriptorLimit, "no descriptor for " + path};
  if (read == reader_system::ReadResult::kIoError)
    throw AccessReadError{CDBException::kReadError, path};
}

}  // namespace

AccessFileReader::AccessFileReader(const std::string& path) : m_impl(std::make_unique<Impl>()) {
  ReadFirstPage(path);
  m_impl->mdb.reset(mdb_open(path.c_str(), MDB_NOFLAGS));
  // The length of the file as opened (the path may name another file by now).
  const std::optional<std::uint64_t> length =
      m_impl->mdb == nullptr ? std::nullopt : reader_system::LengthOf(m_impl->mdb->f->stream);
  if (length) m_impl->pages = {m_impl->mdb.get(), *length / m_impl->mdb->fmt->pg_size};
  // The library opens an empty file too; an Access file holds at least its header page, one
  // more, and the catalog's definition on page 2.
  if (m_impl->pages.count < 3)
    throw AccessReadError{CDBException::kCannotOpen, "not an Access database: " + path};
  m_impl->jet3 = IS_JET3(m_impl->mdb);
  if (m_impl->jet3 && m_impl->mdb->f->code_page != 0) m_impl->codePage = m_impl->mdb->f->code_page;
  m_impl->catalog = m_impl->ReadCatalog();
}

AccessFileReader::~AccessFileReader() = default;

std::vector<AccessFileReader::CatalogTable> AccessFileReader::Tables() {
  constexpr unsigned char kTableDefinitionPage = 0x02;
  const Impl& impl = *m_impl;
  std::vector<unsigned char> page(impl.mdb->fmt->pg_size);
  std::vector<CatalogTable> tables;
  for (const CatalogEntry& e : impl.catalog) {
    CatalogTable& table = tables.emplace_back(CatalogTable{e.name, std::nullopt});
    // Only the first page, read without the library: the count stands at the same place
    // the library reads it from when the table is read.
    try {
      impl.pages.ReadInto(e.tablePage, page.data());
    } catch (const AccessReadError&) {
      continue;
    }
    if (page[0] == kTableDefinitionPage)
      table.rows = static_cast<std::uint32_t>(
          mdb_get_int32(page.data(), impl.mdb->fmt->tab_num_rows_offset));
  }
  return tables;
}

void AccessFileReader::ReadTable(
    const CString& name,
    const std::function<void(const std::vector<AccessColumn>&, std::uint32_t rows)>& onColumns,
    const std::function<void(const AccessRow&)>& onRow, const std::function<void()>& afterPage) {
  Impl& impl = *m_impl;
  std::optional<CatalogEntry> entry;
  for (const CatalogEntry& e : impl.catalog)
    if (e.name == name) entry = e;
  if (!entry) throw AccessReadError{CDBException::kMissingTable, "no table " + ToUtf8(name)};

  TableDef table(impl.pages, ToUtf8(name), entry->tablePage);
  std::vector<AccessColumn> columns;
  for (unsigned i = 0; i < table->num_cols; ++i) {
    MdbColumn* c = table.Column(i);
    columns.push_back({NameFromLibrary(c->name, impl.jet3, impl.codePage), TypeName(c->col_type)});
  }
  onColumns(columns, table->num_rows);

  AccessRow row(table->num_cols);
  impl.Scan(
      table,
      [&](const MdbField* fields) {
        for (unsigned i = 0; i < table->num_cols; ++i)
          impl.Value(table.Column(fields[i].colnum), fields[i], row[fields[i].colnum]);
        onRow(row);
      },
      afterPage);
}
