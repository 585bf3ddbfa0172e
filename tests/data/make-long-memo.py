#!/usr/bin/env python3
"""Makes tests/data/v1-long-memo.mdb: a copy of a Jet 4 (Access 2000-2003) file in which one
letter body (table TBdoc, column מכתב) holds a 200,000-character text.

No Access writer runs here, so the value is written the way Access stores a long memo: the
text as UTF-16LE on new long-value (LVAL) pages appended to the file, one row per page, each
row starting with the 4-byte pointer to the next row (row | page << 8, 0 on the last), and the
cell's 12-byte memo header pointing at the first row. The cell chosen is the first row (in page
order) whose body already lives on other pages, so its header is rewritten in place and no row
moves; its old pages are left behind unused.

Usage: make-long-memo.py SOURCE.mdb TARGET.mdb
"""
import struct
import sys

PAGE = 4096
TABLE, COLUMN = "TBdoc", "מכתב"
SEGMENTS, SEGMENT_UNITS = 5000, 40


def long_text():
    """200,000 UTF-16 code units: numbered lines, so a cut or a reordering shows."""
    parts = []
    for n in range(1, SEGMENTS + 1):
        line = f"#{n:05d} שלום עליכם, Shalom aleichem. \U0001D11E\r\n"
        assert len(line.encode("utf-16-le")) == 2 * SEGMENT_UNITS
        parts.append(line)
    return "".join(parts)


def u16(b, at):
    return struct.unpack_from("<H", b, at)[0]


def u32(b, at):
    return struct.unpack_from("<I", b, at)[0]


class Column:
    def __init__(self, entry, name):
        self.type = entry[0]
        self.number = u16(entry, 5)
        self.var_index = u16(entry, 7)
        self.fixed = bool(entry[15] & 0x01)
        self.fixed_offset = u16(entry, 21)
        self.size = u16(entry, 23)
        self.name = name


def page(db, n):
    return db[n * PAGE:(n + 1) * PAGE]


def table_columns(db, tdef_page):
    """The columns of a table definition (which may go on over several pages)."""
    data = bytes(page(db, tdef_page))
    next_page = u32(data, 4)
    while next_page:
        data += bytes(page(db, next_page)[8:])
        next_page = u32(page(db, next_page), 4)
    num_cols, num_real_idx = u16(data, 45), u32(data, 51)
    at = 63 + 12 * num_real_idx
    entries = [data[at + 25 * i:at + 25 * (i + 1)] for i in range(num_cols)]
    at += 25 * num_cols
    columns = []
    for entry in entries:
        length = u16(data, at)
        columns.append(Column(entry, data[at + 2:at + 2 + length].decode("utf-16-le")))
        at += 2 + length
    return columns


def rows(db, tdef_page):
    """(row start, row end) in the file of each live row on the table's data pages."""
    for n in range(len(db) // PAGE):
        p = page(db, n)
        if p[0] != 0x01 or u32(p, 4) != tdef_page:
            continue
        end = PAGE
        for slot in range(u16(p, 12)):
            offset = u16(p, 14 + 2 * slot)
            start = offset & 0x1FFF
            if not offset & 0xC000:  # neither deleted nor moved
                yield n * PAGE + start, n * PAGE + end
            end = start


def field(db, row, column):
    """(start, size) in the file of one column's stored bytes in a row, or None if null."""
    start, end = row
    num_cols = u16(db, start)
    mask_size = (num_cols + 7) // 8
    mask = db[end - mask_size:end]
    if column.number >= num_cols or not mask[column.number // 8] >> (column.number % 8) & 1:
        return None
    if column.fixed:
        return start + 2 + column.fixed_offset, column.size
    var_cols = u16(db, end - mask_size - 2)
    if column.var_index >= var_cols:
        return None
    offset_at = end - mask_size - 4 - 2 * column.var_index
    return start + u16(db, offset_at), u16(db, offset_at - 2) - u16(db, offset_at)


def text_value(db, row, column):
    f = field(db, row, column)
    if f is None:
        return None
    raw = bytes(db[f[0]:f[0] + f[1]])
    if raw[:2] == b"\xff\xfe":  # compressed: single bytes, a 00 switches to UTF-16 and back
        out, compressed, i = [], True, 2
        while i < len(raw):
            if raw[i] == 0:
                compressed, i = not compressed, i + 1
            elif compressed:
                out.append(chr(raw[i]))
                i += 1
            else:
                out.append(raw[i:i + 2].decode("utf-16-le"))
                i += 2
        return "".join(out)
    return raw.decode("utf-16-le")


def find_table(db, name):
    """The definition page of a user table, from the catalog MSysObjects (definition page 2)."""
    catalog = {c.name: c for c in table_columns(db, 2)}
    for row in rows(db, 2):
        type_field = field(db, row, catalog["Type"])
        if text_value(db, row, catalog["Name"]) == name and type_field is not None \
                and u16(db, type_field[0]) == 1:
            return u32(db, field(db, row, catalog["Id"])[0]) & 0x00FFFFFF
    sys.exit(f"no table {name}")


def lval_page(next_pointer, chunk):
    """A long-value page holding one chain row, laid out as Access lays out such pages."""
    row = struct.pack("<I", next_pointer) + chunk
    start = PAGE - len(row)
    p = bytearray(PAGE)
    struct.pack_into("<BBH4sIHH", p, 0, 0x01, 0x01, start - 14 - 2, b"LVAL", 0, 1, start)
    p[start:] = row
    return p


def main(source, target):
    db = bytearray(open(source, "rb").read())
    tdef = find_table(db, TABLE)
    column = next(c for c in table_columns(db, tdef) if c.name == COLUMN)
    cell = None
    for row in rows(db, tdef):
        f = field(db, row, column)
        if f is not None and f[1] == 12 and not u32(db, f[0]) & 0xC0000000:
            cell = f[0]
            break
    if cell is None:
        sys.exit(f"no {TABLE}.{COLUMN} stored on a chain of pages")

    data = long_text().encode("utf-16-le")
    per_page = PAGE - 14 - 2 - 4 - 4  # header, one slot, next pointer; Access keeps 4 free
    chunks = [data[i:i + per_page] for i in range(0, len(data), per_page)]
    first = len(db) // PAGE
    for i, chunk in enumerate(chunks):
        last = i == len(chunks) - 1
        db += lval_page(0 if last else (first + i + 1) << 8, chunk)
    struct.pack_into("<III", db, cell, len(data), first << 8, 0)
    open(target, "wb").write(db)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
