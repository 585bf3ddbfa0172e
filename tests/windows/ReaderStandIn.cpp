// Stands in for kolvexconv-reader in the tests of the reader process on Windows: it behaves
// as its argument says, writing its messages to standard output as the reader does.
//
//   reader-stand-in talk | echo | crash | silent | cut | quiet-exit

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void Write(const std::string& bytes) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
            &written, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "talk") {
    // 'N', the 32-bit length 2, "hi" in UTF-16, 'E'; the noise goes nowhere.
    Write(
        std::string("N\x02\x00\x00\x00h\x00i\x00"
                    "E",
                    10));
    std::fputs("noise", stderr);
  } else if (mode == "echo") {
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &n, nullptr) && n > 0)
      Write(std::string(buffer, n));
  } else if (mode == "crash") {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
  } else if (mode == "silent") {
    Sleep(INFINITE);
  } else if (mode == "cut") {
    Write("N");  // a tag and no more
  } else if (mode == "quiet-exit") {
    return 0;
  }
  return 0;
}
