// The model-number decoder: reads a Quorvex or Brenmoor model number together with the
// current record and sets the interface, feature and form-factor flags.
#include <cctype>
#include <cstring>

#include "catalogue/catalogue.h"
#include "state/state.h"

namespace gm::catalogue {

GM_STATE(const drive_rec*) dtptr = nullptr;
GM_STATE(char) tstmodel[12] = {};

GM_STATE(int16_t) ide = 0, embxt = 0, scsi = 0, esdi = 0, mfm = 0, rll = 0;
GM_STATE(int16_t) wpcreq = 0, novell_cert = 0, netware_rdy = 0, mac = 0, sync = 0, zbr = 0;
GM_STATE(int16_t) quorvex2 = 0, s2_12 = 0, s3_12 = 0, s5_14 = 0, s1_height = 0;
GM_STATE(int16_t) half_height = 0, full_height = 0;
GM_STATE(uint8_t) scsi_2 = 0;

namespace {

// A model string with positions counted from 1 at the front, or from the end (last = 1).
class Code {
 public:
  explicit Code(const char* s) : s_(s), len_(std::strlen(s)) {}

  // Character at position pos (1 = first); 0 outside the string.
  [[nodiscard]] char at(std::size_t pos) const {
    return pos >= 1 && pos <= len_ ? lower(s_[pos - 1]) : '\0';
  }
  // Character at position pos from the end (1 = last); 0 outside the string.
  [[nodiscard]] char from_end(std::size_t pos) const {
    return pos >= 1 && pos <= len_ ? lower(s_[len_ - pos]) : '\0';
  }

 private:
  static char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }

  const char* s_;
  std::size_t len_;
};

// Drops a leading "QX" (either case) and cuts what remains to 8 characters.
void strip_prefix(char* model) {
  const Code code(model);
  if (code.at(1) != 'q' || code.at(2) != 'x') return;
  std::memmove(model, model + 2, std::strlen(model + 2) + 1);
  if (std::strlen(model) > 8) model[8] = '\0';
}

// Form factor and height from the first digit of a Quorvex number.
void quorvex_form(char first) {
  switch (first) {
    case '1':
      s3_12 = 1;
      half_height = 1;
      break;
    case '2':
      s5_14 = 1;
      half_height = 1;
      break;
    case '3':
      s3_12 = 1;
      s1_height = 1;
      break;
    case '4':
    case '5':
      s5_14 = 1;
      full_height = 1;
      break;
    case '9':
      s2_12 = 1;
      break;
    default:
      break;
  }
}

// Form factor and height from the third digit of a Brenmoor number.
void brenmoor_form(char third) {
  switch (third) {
    case '1':
      s5_14 = 1;
      full_height = 1;
      break;
    case '2':
      s5_14 = 1;
      half_height = 1;
      break;
    case '3':
      s3_12 = 1;
      half_height = 1;
      break;
    default:
      break;
  }
}

}  // namespace

void what_interface(char* model) {
  strip_prefix(model);
  const Code code(model);
  const drive_rec& rec = *dtptr;

  if (rec.novell_cert == 1) novell_cert = 1;
  if (rec.quorvex2 == 1) quorvex2 = 1;
  if (rec.zone_mark == '*') zbr = 1;

  if (std::strcmp(rec.model, "----") != 0) {
    quorvex_form(code.at(1));
  } else {
    brenmoor_form(code.at(3));
  }

  const bool old_series = code.at(1) == '9';
  const char last = code.from_end(1);

  if (last == 'n' || code.from_end(2) == 'n' || code.from_end(3) == 'n' ||
      (old_series && code.at(5) == '1')) {
    scsi = 1;
    if (rec.scsi_2 == 1) scsi_2 = 1;
    if (last == 'v') netware_rdy = 1;
    if (last == 'm') mac = 1;
    if (last == 's') sync = 1;
    return;
  }

  if (last == 'p') wpcreq = 1;
  if (code.at(4) == 'x' || code.at(6) == 'x') embxt = 1;
  if (last == 'a' || code.at(4) == 'a' || code.from_end(3) == 'a' ||
      (old_series && code.at(5) == '4')) {
    ide = 1;
    return;
  }
  if (last == 'e' || (old_series && code.at(5) == '6')) {
    esdi = 1;
    return;
  }
  if (embxt != 1) {
    if (rec.spt == 17) {
      mfm = 1;
    } else {
      rll = 1;
    }
  }
}

}  // namespace gm::catalogue
