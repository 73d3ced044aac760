// CHD, MAME's compressed hunks of data: "MComprHD", then big-endian fields: the header's length
// at 8 and its version at 12; the logical size of the data and the offset of the first
// metadata entry at 28 and 36 (versions 3 and 4) or at 32 and 48 (version 5). Each metadata
// entry is a four-character tag, a byte of flags, a 24-bit length and the offset of the next
// entry (0 after the last), then its data. A hard disk's geometry is the text of its 'GDDD'
// entry, "CYLS:%d,HEADS:%d,SECS:%d,BPS:%d".
#include <cstring>
#include <string>
#include <string_view>

#include "commands/disk_image_formats.h"

namespace gm::commands::disk_formats {
namespace {

constexpr uint64_t kEntryHeader = 16;
constexpr uint64_t kGeometryTag = 0x47444444;  // 'GDDD'
constexpr uint64_t kGeometryMax = 64;          // longer than any such text
constexpr int kEntriesMax = 4096;              // a list longer than this does not end

struct Layout {
  uint64_t version, length;
  int logical, metadata;
};
constexpr Layout kLayouts[] = {{3, 120, 28, 36}, {4, 108, 28, 36}, {5, 124, 32, 48}};

// A decimal field of the geometry text: its digits up to the next character; false when
// there are none or too many.
bool number(std::string_view& text, std::string_view prefix, char end, uint64_t& value) {
  if (text.substr(0, prefix.size()) != prefix) return false;
  text.remove_prefix(prefix.size());
  std::size_t n = 0;
  value = 0;
  while (n < text.size() && n < 10 && text[n] >= '0' && text[n] <= '9')
    value = value * 10 + static_cast<uint64_t>(text[n++] - '0');
  if (n == 0) return false;
  text.remove_prefix(n);
  if (end == '\0') return text.empty() || text.find_first_not_of('\0') == std::string_view::npos;
  if (text.empty() || text[0] != end) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

Found chd(const ImageFile& f) {
  if (f.head.size() < 16 || std::memcmp(f.head.data(), "MComprHD", 8) != 0) return {};
  const uint64_t version = be(&f.head[12], 4), length = be(&f.head[8], 4);
  const Layout* layout = nullptr;
  for (const Layout& l : kLayouts)
    if (l.version == version) layout = &l;
  if (layout == nullptr)
    return refuse("CHD header", "version " + std::to_string(version) +
                                    ": MAME reads versions 3 to 5 only (chdman copy makes a "
                                    "version 5 file of an older one)");
  if (length != layout->length)
    return refuse("CHD header", "its length is " + std::to_string(length) + " bytes, not the " +
                                    std::to_string(layout->length) + " of version " +
                                    std::to_string(version));
  if (f.head.size() < length)
    return refuse("CHD header", "truncated: the file holds " + std::to_string(f.size) +
                                    " bytes, less than its header");
  const uint64_t logical = be(&f.head[layout->logical], 8);
  uint64_t at = be(&f.head[layout->metadata], 8);
  std::vector<uint8_t> entry;
  for (int n = 0; at != 0; ++n) {
    if (n == kEntriesMax) return refuse("CHD metadata", "its list of entries does not end");
    if (!inside(at, kEntryHeader, f.size) || !read_at(f.fd, at, entry, kEntryHeader))
      return refuse("CHD metadata", "truncated: an entry at byte " + std::to_string(at) +
                                        " lies beyond the end of the file");
    const uint64_t tag = be(entry.data(), 4), len = be(&entry[5], 3), next = be(&entry[8], 8);
    if (tag == kGeometryTag) {
      if (!inside(at + kEntryHeader, len, f.size))
        return refuse("CHD metadata",
                      "truncated: its hard-disk geometry runs past the end of "
                      "the file");
      if (len > kGeometryMax || !read_at(f.fd, at + kEntryHeader, entry, len))
        return refuse("CHD metadata", "its hard-disk geometry is " + std::to_string(len) +
                                          " bytes long, not the text CYLS:c,HEADS:h,SECS:s,BPS:b");
      std::string_view text(reinterpret_cast<const char*>(entry.data()), entry.size());
      uint64_t c = 0, h = 0, s = 0, bps = 0;
      if (!number(text, "CYLS:", ',', c) || !number(text, "HEADS:", ',', h) ||
          !number(text, "SECS:", ',', s) || !number(text, "BPS:", '\0', bps))
        return refuse("CHD metadata",
                      "its hard-disk geometry is not the text CYLS:c,HEADS:h,SECS:s,BPS:b");
      if (bps != kSector)
        return refuse("CHD metadata",
                      "its sectors are of " + std::to_string(bps) + " bytes, not 512");
      return checked("CHD metadata", c, h, s, logical);
    }
    at = next;
  }
  return refuse("CHD metadata",
                "no hard-disk geometry ('GDDD'): not a hard disk (a CD-ROM, DVD or LaserDisc "
                "CHD has none)");
}

}  // namespace gm::commands::disk_formats
