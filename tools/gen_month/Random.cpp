#include "Random.h"

namespace gen_month {

Random::Random(quint32 seed) : engine_(seed) {}

int Random::Below(int n) {
  // 64-bit multiply-shift: unbiased enough for test data, the same everywhere.
  return static_cast<int>((static_cast<quint64>(engine_()) * static_cast<quint64>(n)) >> 32);
}

int Random::Between(int low, int high) { return low + Below(high - low + 1); }

bool Random::Chance(int perMille) { return Below(1000) < perMille; }

}  // namespace gen_month
