#pragma once
// An open descriptor, closed when its owner ends (for the Linux files only).

#include <unistd.h>

#include <utility>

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
