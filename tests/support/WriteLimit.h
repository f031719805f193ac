#pragma once

#include <sys/resource.h>

namespace testing_support {

// Limits the size of the files this process writes while it lives, so that a write fails
// part-way even for root (who passes every permission check). The kernel's signal for it is
// ignored meanwhile: the write just comes back short.
class WriteLimit {
 public:
  explicit WriteLimit(long long bytes);
  ~WriteLimit();
  WriteLimit(const WriteLimit&) = delete;
  WriteLimit& operator=(const WriteLimit&) = delete;

 private:
  rlimit saved_{};
  void (*savedHandler_)(int) = nullptr;
};

}  // namespace testing_support
