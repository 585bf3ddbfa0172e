#pragma once
// What names one file whatever path reaches it, the one form every part of the program compares
// files by.

#include <cstdint>
#include <optional>
#include <string>

// Its device and inode on Linux, its volume's serial number and its file index on Windows.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of what path (UTF-8) names, its last link followed (follow) or not; none when
// nothing is there.
std::optional<FileIdentity> IdentityOf(const std::string& path, bool follow = true);
