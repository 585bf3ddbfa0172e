#pragma once
// An open descriptor, and a folder's listing, each closed by its owner (for the Linux files only).

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : m_fd(fd < 0 ? -1 : fd) {}
  ~Descriptor() { Close(); }
  Descriptor(Descriptor&& other) noexcept : m_fd(other.Release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      Close();
      m_fd = other.Release();
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int Get() const { return m_fd; }  // -1 when there is none
  // Closes it now; false when close failed (errno says why), which fails a write through it.
  bool Close() { return m_fd < 0 || ::close(std::exchange(m_fd, -1)) == 0; }
  // Gives the descriptor to whatever closes it from now on.
  int Release() { return std::exchange(m_fd, -1); }

 private:
  int m_fd = -1;
};

// The names in the open folder that keep takes; none when it cannot be listed.
template <typename Keep>
std::vector<std::string> NamesIn(int folder, Keep keep) {
  struct Closer {
    void operator()(DIR* listing) const { closedir(listing); }
  };
  std::vector<std::string> names;
  Descriptor opened(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (opened.Get() < 0) return names;
  const std::unique_ptr<DIR, Closer> listing(fdopendir(opened.Get()));
  if (!listing) return names;
  opened.Release();  // the listing's from now on
  // NOLINTNEXTLINE(concurrency-mt-unsafe): glibc's readdir is safe for a stream of one thread
  while (const dirent* entry = readdir(listing.get()))
    if (keep(entry->d_name)) names.emplace_back(entry->d_name);
  return names;
}
