#pragma once
// What kolvexconv-reader asks of the system: its pipes to the program, its arguments, and reads
// of the open Access file at an offset.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace reader_system {

// The pipe the messages go to: a descriptor on Linux, a handle on Windows; -1 for none.
using Pipe = std::intptr_t;

// Prepares the process (the library's text settings, its outputs kept apart from the messages)
// and takes its arguments as UTF-8. The message pipe, -1 when the process was given none.
Pipe Open(int argc, char** argv, std::vector<std::string>& arguments);
// Reads standard input (the requests): the bytes read, 0 at its end or on a failure.
std::size_t ReadInput(char* data, std::size_t size);
// Writes all of data to the pipe; false when it could not.
bool Write(Pipe pipe, const char* data, std::size_t size);

// Reads size bytes at offset of the file the stream has open; false unless all were read.
bool ReadAt(std::FILE* stream, void* out, std::size_t size, std::uint64_t offset);
// The length of the file the stream has open.
std::optional<std::uint64_t> LengthOf(std::FILE* stream);

}  // namespace reader_system
