/*
 * Builds a user type's entry, asks whether the machine takes an installation, and writes it to
 * CMOS. install repeats none of the checks, so installation_refusal must first have returned an
 * empty string for the same Installation.
 */
#include "report/install.h"

#include "system/system.h"

namespace gm::report {

biostable::bios_type_rec user_type_entry(unsigned cyls, unsigned heads, unsigned spt, int wpc,
                                         int lzone) {
  biostable::bios_type_rec g;
  // Stored as the same 16 bits: 40000 cylinders become -25536, and a cast back to uint16_t, as in
  // sectors(), gives 40000 again.
  g.cyls = static_cast<int16_t>(cyls);
  g.heads = static_cast<uint8_t>(heads);
  g.spt = static_cast<uint8_t>(spt);
  g.wpc = static_cast<int16_t>(wpc);
  g.lzone = static_cast<int16_t>(lzone >= 0 ? lzone : static_cast<int>(cyls));
  g.control = heads > 8 ? 0x08 : 0x00;  // more than 8 heads
  return g;
}

std::string installation_refusal(const Installation& i) {
  const system::Probe probe = system::probe();
  if (probe.ps2 != 0)
    return "drive types are not installed on PS/2 models (their setup keeps them)";
  biostable::locate_table();
  biostable::counttypes();
  return i.user ? biostable::user_type_refusal(i.drive, *i.user) : biostable::type_refusal(i.type);
}

std::optional<std::string> install(const Installation& i) {
  if (!i.user) {
    if (system::install(i.drive, i.type) != system::Installed::installed) return std::nullopt;
    return "New type installed: drive " + std::to_string(i.drive) + " type " +
           std::to_string(i.type);
  }
  const machine::UserTypeSetup& user = biostable::bios_family().user;
  // The number comes from the BIOS's family, not from i.type. drive[i.drive] must hold a place
  // here.
  if (!system::write_user_type(i.drive, static_cast<uint8_t>(user.type), *user.drive[i.drive],
                               *i.user))
    return std::nullopt;
  return "New user type installed: drive " + std::to_string(i.drive) + " type " +
         std::to_string(user.type);
}

}  // namespace gm::report
