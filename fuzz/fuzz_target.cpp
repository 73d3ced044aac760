// One libFuzzer target; GM_FUZZ_TARGET names which (rom, rom-pair, cmos, keys, disk-image).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const gm::fuzz::Target target = [] {
    const auto t = gm::fuzz::target_named(GM_FUZZ_TARGET);
    if (!t) std::abort();
    return *t;
  }();
  return gm::fuzz::run_input(target, {data, size}) == -1 ? -1 : 0;
}
