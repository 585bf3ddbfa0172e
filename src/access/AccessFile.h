#pragma once
// An Access file as a source of rows, read by kolvexconv-reader processes (the program itself
// never loads libmdb).

#include <memory>

#include "source/SourceBackend.h"
#include "text/Text.h"

// Opens an Access file read-only. Throws CDBException (kCannotOpen, kDamaged).
std::unique_ptr<SourceBackend> OpenAccessFile(const CString& path);
