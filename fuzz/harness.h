// The fuzz targets: one whole run of the program, in this process, from its first screen, on
// an input that stands for a system ROM image, a pair of ROM chips, a CMOS image or a key
// script; or a run of `report --disk-image` on an input that stands for a disk image. The
// libFuzzer entry points and the test that replays saved findings share it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace gm::fuzz {

enum class Target : uint8_t { rom, rom_pair, cmos, keys, disk_image };

// rom, rom-pair, cmos, keys, disk-image.
std::optional<Target> target_named(std::string_view name);
std::vector<std::string_view> target_names();

// Runs the program once on input; returns the run's exit status, or -1 for an input the
// target does not take (a key script that does not parse), which a fuzzer should not keep.
int run_input(Target target, std::span<const uint8_t> input);

}  // namespace gm::fuzz
