// What the target folder tells of an entry from its look at it, the same on every system.

#include "platform/TargetFolder.h"

std::optional<FileIdentity> TargetFolder::EntryIdentity(const std::string& name) const {
  const std::optional<Entry> entry = EntryAt(name);
  if (!entry || entry->kind == Entry::Kind::kUnknown) return std::nullopt;
  return entry->identity;
}

bool TargetFolder::IsFolder(const std::string& name) const {
  const std::optional<Entry> entry = EntryAt(name);
  return entry && entry->kind == Entry::Kind::kFolder;
}

bool TargetFolder::IsLink(const std::string& name) const {
  const std::optional<Entry> entry = EntryAt(name);
  return entry && entry->kind == Entry::Kind::kLink;
}
