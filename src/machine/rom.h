// ROM images: the built-in AT-compatible system ROM and images read from files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "machine/result.h"

namespace gm::machine {

// The window of the system ROM: it ends at FFFFFh and spans at most segments E000 and F000, so
// of a larger image only the last 128 KiB are mapped.
inline constexpr std::size_t kSystemRomWindow = 128 * 1024;

// The built-in 64 KiB system ROM for segment F000 (generated, never a copy of a real BIOS).
std::vector<uint8_t> builtin_rom();

// The image read from a ROM file, or why it is refused, with the file (printable) as the step.
using RomLoad = Result<std::vector<uint8_t>>;
// A system BIOS image (at most 128 KiB are mapped: a larger image gives its last 128 KiB),
// read into buffer's storage when one is given.
RomLoad load_rom(const std::string& path, std::vector<uint8_t> buffer = {});
// One BIOS split over two chips; even holds the bytes at even addresses.
RomLoad load_rom_pair(const std::string& even, const std::string& odd);
// Why a system ROM image (as mapped: it ends at FFFFFh) does not look like a system BIOS: no
// jump at the reset entry F000:FFF0, or no BIOS date at F000:FFF5 (its third character a
// '/'); empty when it does.
std::string not_a_system_bios(std::span<const uint8_t> image);
// Whether a BIOS split over two chips (image as interleaved from the halves given as even and
// odd, and mapped) looks like a system BIOS only with the halves the other way round.
bool halves_look_swapped(std::span<const uint8_t> image);
// Keeps of a system ROM image what the machine maps: its last 128 KiB.
void keep_last_system_rom(std::vector<uint8_t>& image);
// Interleaves a BIOS split over two chips: even holds the bytes at even addresses. The two
// halves are of one size.
std::vector<uint8_t> interleave(std::span<const uint8_t> even, std::span<const uint8_t> odd);
// An adapter ROM for segment seg (C000 to EFFF); it must fit below 1 MiB.
RomLoad load_option_rom(const std::string& path, uint16_t seg);

}  // namespace gm::machine
