#include "app/HugePages.h"

#include <unistd.h>

#include <cstdlib>

namespace app {

void StartWithHugePages(char** argv) {
  if (std::getenv("GLIBC_TUNABLES") != nullptr) return;
  // Huge pages for the heap, which also grows in 64 MB steps.
  setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=67108864", 1);
  execv("/proc/self/exe", argv);
  unsetenv("GLIBC_TUNABLES");   // starting again failed: go on as we are
}

}  // namespace app
