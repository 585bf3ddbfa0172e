#pragma once
// An open Windows handle, closed when its owner ends (for the Windows files only).

#include <windows.h>

#include <memory>

class Handle {
 public:
  Handle() = default;
  // Both of the system's ways to say there is none are taken as none.
  explicit Handle(HANDLE h) : m_h(h == INVALID_HANDLE_VALUE ? nullptr : h) {}

  HANDLE Get() const { return m_h.get(); }  // nullptr when there is none
  explicit operator bool() const { return m_h != nullptr; }
  // Closes it now; false when CloseHandle failed (GetLastError says why), which fails a write
  // through it.
  bool Close() { return !m_h || CloseHandle(m_h.release()) != 0; }
  // Gives the handle to whatever closes it from now on.
  HANDLE Release() { return m_h.release(); }

 private:
  struct Closer {
    void operator()(HANDLE h) const { CloseHandle(h); }
  };
  std::unique_ptr<void, Closer> m_h;
};
