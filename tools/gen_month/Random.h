#pragma once

#include <QtGlobal>
#include <random>

namespace gen_month {

// The one source of randomness: std::mt19937 from the seed, with draws of our own so that a
// seed gives the same month on every standard library.
class Random {
 public:
  explicit Random(quint32 seed);
  // 0 to n - 1 (n > 0).
  int Below(int n);
  // low to high, both included.
  int Between(int low, int high);
  // True with a chance of perMille / 1000.
  bool Chance(int perMille);

 private:
  std::mt19937 engine_;
};

}  // namespace gen_month
