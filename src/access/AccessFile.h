#pragma once
// An Access file as a source of rows, read by kolvexconv-reader processes (the program itself
// never loads libmdb).

#include <memory>

#include "platform/SourceBackend.h"
#include "platform/Text.h"

// Opens an Access file read-only. Throws CDBException (kCannotOpen, kDamaged).
std::unique_ptr<SourceBackend> OpenAccessFile(const CString& path);
