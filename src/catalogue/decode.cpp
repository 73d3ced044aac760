// The model-number decoder: reads a Quorvex or Brenmoor model number together with its
// catalogue row into the interface, feature and form-factor flags, as a value or into the
// decode flags.
#include <cctype>
#include <cstring>

#include "catalogue/catalogue.h"
#include "catalogue/state.h"

namespace gm::catalogue {

thread_local constinit State state;

namespace {

// A model string with positions counted from 1 at the front, or from the end (last = 1).
class Code {
 public:
  explicit Code(const char* s) : s_(s), len_(std::strlen(s)) {}

  // Character at position pos (1 = first); 0 outside the string.
  [[nodiscard]] char at(std::size_t pos) const {
    // Positions start at 1, so 0 and anything past the end give 0. Callers can therefore test for
    // a letter at a fixed position in a short or empty code without checking its length first.
    return pos >= 1 && pos <= len_ ? lower(s_[pos - 1]) : '\0';
  }
  // Character at position pos from the end (1 = last); 0 outside the string.
  [[nodiscard]] char from_end(std::size_t pos) const {
    return pos >= 1 && pos <= len_ ? lower(s_[len_ - pos]) : '\0';
  }

 private:
  static char lower(char c) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char may hold.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }

  // Borrowed, not copied, and the length is taken once. strip_prefix therefore reads through its
  // Code only before it shifts the buffer.
  const char* s_;
  std::size_t len_;
};

// Drops a leading "QX" (either case) and cuts what remains to 8 characters.
void strip_prefix(char* model) {
  const Code code(model);
  if (code.at(1) != 'q' || code.at(2) != 'x') return;
  // The ranges overlap, hence memmove; the extra 1 carries the terminator along. "QX3120A" becomes
  // "3120A".
  std::memmove(model, model + 2, std::strlen(model + 2) + 1);
  if (std::strlen(model) > 8) model[8] = '\0';
}

// Form factor and height from the first digit of a Quorvex number.
void quorvex_form(char first, Decoded& d) {
  // '9' sets a form factor but no height, and a first character outside the cases leaves all of
  // these flags false.
  switch (first) {
    case '1':
      d.s3_12 = true;
      d.half_height = true;
      break;
    case '2':
      d.s5_14 = true;
      d.half_height = true;
      break;
    case '3':
      d.s3_12 = true;
      d.s1_height = true;
      break;
    case '4':
    case '5':
      d.s5_14 = true;
      d.full_height = true;
      break;
    case '9':
      d.s2_12 = true;
      break;
    default:
      break;
  }
}

// Form factor and height from the third digit of a Brenmoor number.
void brenmoor_form(char third, Decoded& d) {
  switch (third) {
    case '1':
      d.s5_14 = true;
      d.full_height = true;
      break;
    case '2':
      d.s5_14 = true;
      d.half_height = true;
      break;
    case '3':
      d.s3_12 = true;
      d.half_height = true;
      break;
    default:
      break;
  }
}

// Only ever raises a flag and never lowers it, so flags from an earlier model stay set until
// something else clears them.
void set(int16_t& flag, bool on) {
  if (on) flag = 1;
}

}  // namespace

// Expects the model with its prefix already stripped, since the tests go by position. The bus is
// decided in a fixed order, SCSI, AT-bus, ESDI, and the first match returns. With the catalogue's
// rows, "3120n" ends as SCSI, "3120a" as AT-bus, and "2025", which has no bus letter and 17
// sectors, as MFM.
Decoded decode_model(const char* model, const drive_rec& rec) {
  const Code code(model);
  Decoded d;
  d.novell_cert = rec.novell_cert == 1;
  d.quorvex2 = rec.quorvex2 == 1;
  d.zbr = rec.zone_mark == '*';

  // The row decides which numbering scheme applies, not the text passed in: "----" marks a row
  // known only by its Brenmoor number.
  if (std::strcmp(rec.model, "----") != 0) {
    quorvex_form(code.at(1), d);
  } else {
    brenmoor_form(code.at(3), d);
  }

  const bool old_series = code.at(1) == '9';
  const char last = code.from_end(1);

  // The n may be followed by up to two more characters: "3120nm" is SCSI with the Mac flag. The
  // last character can name only one of the three variants below.
  if (last == 'n' || code.from_end(2) == 'n' || code.from_end(3) == 'n' ||
      (old_series && code.at(5) == '1')) {
    d.scsi = true;
    d.scsi_2 = rec.scsi_2 == 1;
    d.netware_rdy = last == 'v';
    d.mac = last == 'm';
    d.sync = last == 's';
    return d;
  }

  d.wpcreq = last == 'p';
  // Worked out before the AT-bus test because that branch returns, and a drive may carry both bus
  // flags.
  d.embxt = code.at(4) == 'x' || code.at(6) == 'x';
  if (last == 'a' || code.at(4) == 'a' || code.from_end(3) == 'a' ||
      (old_series && code.at(5) == '4')) {
    d.ide = true;
    return d;
  }
  if (last == 'e' || (old_series && code.at(5) == '6')) {
    d.esdi = true;
    return d;
  }
  // Reached only when no other bus matched; a drive with the XT-bus flag gets neither recording
  // flag.
  if (!d.embxt) {
    d.mfm = rec.spt == 17;
    d.rll = rec.spt != 17;
  }
  return d;
}

Decoded decode(const drive_rec& rec) {
  const char* src = std::strcmp(rec.model, "----") == 0 ? rec.oldmodel : rec.model;
  // Works on a zeroed local copy, because strip_prefix edits its argument and the row is const. At
  // most 11 characters are copied, so the last byte stays a terminator. The thread's state is used
  // only for its size, not read or changed.
  char model[sizeof state.tstmodel] = {};
  std::memcpy(model, src, strnlen(src, sizeof model - 1));
  strip_prefix(model);
  return decode_model(model, rec);
}

Decoded decoded_flags() {
  Decoded d;
  d.ide = state.ide == 1;
  d.embxt = state.embxt == 1;
  d.scsi = state.scsi == 1;
  d.scsi_2 = state.scsi_2 == 1;
  d.esdi = state.esdi == 1;
  d.mfm = state.mfm == 1;
  d.rll = state.rll == 1;
  d.wpcreq = state.wpcreq == 1;
  d.novell_cert = state.novell_cert == 1;
  d.netware_rdy = state.netware_rdy == 1;
  d.mac = state.mac == 1;
  d.sync = state.sync == 1;
  d.zbr = state.zbr == 1;
  d.quorvex2 = state.quorvex2 == 1;
  d.s2_12 = state.s2_12 == 1;
  d.s3_12 = state.s3_12 == 1;
  d.s5_14 = state.s5_14 == 1;
  d.s1_height = state.s1_height == 1;
  d.half_height = state.half_height == 1;
  d.full_height = state.full_height == 1;
  return d;
}

void what_interface(char* model) {
  // Edits the caller's buffer in place. state.dtptr must already point to the row that belongs to
  // this model, as it is dereferenced next.
  strip_prefix(model);
  const Decoded d = decode_model(model, *state.dtptr);
  set(state.ide, d.ide);
  set(state.embxt, d.embxt);
  set(state.scsi, d.scsi);
  // This flag is a uint8_t and cannot bind to the int16_t reference that set takes.
  if (d.scsi_2) state.scsi_2 = 1;
  set(state.esdi, d.esdi);
  set(state.mfm, d.mfm);
  set(state.rll, d.rll);
  set(state.wpcreq, d.wpcreq);
  set(state.novell_cert, d.novell_cert);
  set(state.netware_rdy, d.netware_rdy);
  set(state.mac, d.mac);
  set(state.sync, d.sync);
  set(state.zbr, d.zbr);
  set(state.quorvex2, d.quorvex2);
  set(state.s2_12, d.s2_12);
  set(state.s3_12, d.s3_12);
  set(state.s5_14, d.s5_14);
  set(state.s1_height, d.s1_height);
  set(state.half_height, d.half_height);
  set(state.full_height, d.full_height);
}

const char* interface_field(const Decoded& d) {
  // The order matters: AT-bus alone is answered first, and a drive with both bus flags falls
  // through to the last test.
  if (d.ide && !d.embxt) return "       AT-BUS     ";
  if (d.esdi) return "        ESDI      ";
  if (d.scsi && !d.scsi_2) return "        SCSI      ";
  if (d.scsi && d.scsi_2) return "       SCSI-2      ";
  if (d.mfm) return "        MFM       ";
  if (d.rll) return "        RLL       ";
  if (d.embxt && !d.ide) return "       XT-BUS     ";
  if (d.embxt && d.ide) return "  AT-BUS or XT-BUS";
  return "";
}

const char* feature_field(const Decoded& d) {
  // One text is returned even when several flags are set, so an earlier test hides the later ones:
  // a certified drive that is also Netware ready shows as certified.
  if (d.wpcreq) return "   WPC Required  ";
  if (d.novell_cert) return " Novell Certified";
  if (d.netware_rdy) return "  Netware Ready  ";
  if (d.mac) return "  Mac Compatible ";
  if (d.sync) return "  Sync. Spindle  ";
  return "                 ";
}

}  // namespace gm::catalogue
