// The drive catalogue: drive records, the model-number decoder and the capacity arithmetic.
#pragma once

#include <cstdint>

#include "catalogue/state.h"

namespace gm::catalogue {

#pragma pack(push, 1)
struct drive_rec {
  char model[12];       // maker's code without "QX", or "----"
  char oldmodel[12];    // old Brenmoor number, or empty
  uint8_t xlate_class;  // 0..3, AT-bus rows only
  uint16_t cyls;
  uint8_t heads;
  int16_t wpc;  // -1 = none
  uint8_t reserved;
  int16_t lzone;
  uint8_t spt;
  char zone_mark;  // '*' zone bit recording, else ' '
  uint16_t ccyls;  // custom (translation) geometry; 0 = none
  uint8_t cheads;
  int16_t cwpc;
  int16_t clzone;
  uint8_t cspt;
  uint8_t novell_cert;
  uint8_t quorvex2;
  uint8_t scsi_2;
};
#pragma pack(pop)
static_assert(sizeof(drive_rec) == 46, "drive_rec is a packed 46-byte record");

inline constexpr int max_drives = 200;
extern const drive_rec drivetype[max_drives];
extern const int16_t numdrives;
// The sum the program image check compares with its expected value: the 16-bit sum of the
// first 45 x records bytes of table (not whole records).
uint16_t catalogue_sum(const uint8_t* table, int records);

// What a model number says of its drive, decoded together with its catalogue row: the
// interface, the features and the form factor (each flag as the decode flag of its name).
struct Decoded {
  bool ide = false, embxt = false, scsi = false, scsi_2 = false, esdi = false, mfm = false,
       rll = false, wpcreq = false, novell_cert = false, netware_rdy = false, mac = false,
       sync = false, zbr = false, quorvex2 = false, s2_12 = false, s3_12 = false, s5_14 = false,
       s1_height = false, half_height = false, full_height = false;
  bool operator==(const Decoded&) const = default;
};
// The decoding of model (a leading "QX" already dropped) with the row rec.
Decoded decode_model(const char* model, const drive_rec& rec);
// The decoding of the row itself: of its model code, or of its Brenmoor number for a "----" row.
Decoded decode(const drive_rec& rec);
// The decode flags as they stand.
Decoded decoded_flags();
// The interface as the browser shows it after the model code, in its field of the model box
// ("       AT-BUS     "); empty when d names none.
const char* interface_field(const Decoded& d);
// The one feature the browser shows, in its field of the model box (" Novell Certified");
// blanks when d has none.
const char* feature_field(const Decoded& d);

// Drops a leading "QX" of model and cuts what remains to 8 characters, then sets the decode
// flags of its decoding with the current record to 1.
void what_interface(char* model);

// Capacity arithmetic of the current record (the figures are in state.h).
void drive_lbas();
void calc_params();

// Total sectors of a geometry, the full product of the unsigned fields.
inline float total_sectors(unsigned cyls, unsigned heads, unsigned spt) {
  // Done in 64 bits so that no partial product wraps, whatever the fields hold.
  const auto product = static_cast<unsigned long long>(heads) * cyls * spt;
  return static_cast<float>(product);
}
// Decimal megabytes of a sector count.
float megabytes(float sectors);

}  // namespace gm::catalogue
