// The texts of the interface notes, one wprint_string call per item. Rows that end in "\n"
// fill one row of the note; the last row of each note has no line break, so the window does
// not scroll.
#include "screens/notes.h"
#include "winlib/window.h"

namespace gm::screens {

using winlib::wprint_string;

namespace {

// The start of both SCSI notes: no CMOS type for SCSI drives.
void write_scsi_common() {
  // The double line breaks here and in the last call leave rows 1 and 6 blank, so the caller's own
  // text starts on row 7. A row added in this function moves both SCSI notes down and makes both
  // longer.
  wprint_string("    *** SCSI DRIVES DO NOT! REQUIRE TYPE NUMBERS! ***\n\n");
  wprint_string(" See your Host Adapter's install guide for further info.\n");
  wprint_string(" If SCSI drive only system, set BOTH drives to type 0.  \n");
  wprint_string(" Adding a SCSI drive to a system containing an AT type  \n");
  wprint_string(" drive, leave drive 2 as type 0 or No Drive Attached.   \n\n");
}

}  // namespace

// The SCSI note for a record that does not have both zbr and quorvex2 at 1. Its two rows follow
// the shared seven, nine in all.
void write_scsi1() {
  write_scsi_common();
  wprint_string(" The Quorvex QSA-810 and QSA-820 8-bit SCSI host        \n");
  wprint_string(" adapters are tested and supported with this drive.");
}

// Chosen when zbr and quorvex2 are both 1. Three rows after the shared seven make ten, one more
// than write_scsi1 needs.
void write_scsi2() {
  write_scsi_common();
  wprint_string(" Note: This intelligent drive uses Zone Bit Recording   \n");
  wprint_string(" (ZBR), therefore the sector per track value is an      \n");
  wprint_string(" average and is rounded down to the next lower integer.");
}

// Shown when ide is 1 and embxt is not; a record with both gets write_xtat. The 14 calls make 13
// rows, because two of them share one.
void write_ide() {
  wprint_string("   *** All AT-BUS Interface drives are Already   ***   \n");
  wprint_string("   *** LOW LEVEL FORMATTED at the factory!!!! DO ***   \n");
  wprint_string("   *** NOT perform your own low level format, as ***   \n");
  wprint_string("   *** defect mapping files may be destroyed.    ***   \n");
  wprint_string(" AT Interface drives DO require a drive type to be set \n");
  wprint_string(" in CMOS. As intelligent drives they can use parameters\n");
  wprint_string(" other than their actual physical parameters, called   \n");
  wprint_string(" translations. This may be required in order to have a \n");
  wprint_string(" cylinder count that is below the DOS maximum of 1,024 \n");
  wprint_string(" A 'Custom' or 'User Definable' drive type (often type \n");
  wprint_string(" 47) is usually needed for most translations.");
  // Continues the row that the call above leaves open: 45 characters plus 4, then the line break.
  // Ending that call with a break as well would add a row to the note.
  wprint_string(" The\n");
  wprint_string(" Quorvex QHA-1600 16-bit host adapter has its own BIOS \n");
  wprint_string(" and sets the full capacity without any CMOS type.");
}

// The choice of note tests rll before mfm, so a record with both flags gets the RLL note and this
// one needs rll to be unset. 13 calls make 12 rows.
void write_mfm() {
  wprint_string(" MFM drives using 16-bit controllers require a drive  \n");
  wprint_string(" type in CMOS that matches the parameters of the drive.\n");
  wprint_string(" The exception is the Quorvex QMC-16 MFM controller, a\n");
  wprint_string(" 16-bit controller which has an on-board BIOS using   \n");
  wprint_string(" drive type 0 or NOT INSTALLED and has the capability \n");
  wprint_string(" of being user-defined.  If your controller does not  \n");
  wprint_string(" have a BIOS ROM and the closest avaliable drive type \n");
  wprint_string(" is not acceptable, then you may want to utilize a    \n");
  wprint_string(" third-party drive installation program, such as DISK \n");
  wprint_string(" MANAGER to achieve full capacity.");
  // Completes the open row above, 34 characters plus 19, so a longer wording in either call widens
  // the same row.
  wprint_string(" The Quorvex QMC-16\n");
  wprint_string(" (16-bit) and QMC-8 (8-bit) MFM controllers are tested \n");
  wprint_string(" with every Quorvex MFM drive.");
}

// Reached only when the SCSI, AT-BUS and XT-BUS flags are all unset, since those are tested first.
// 12 calls make 11 rows.
void write_rll() {
  wprint_string(" RLL controllers usually have an on-board BIOS ROM   \n");
  wprint_string(" which overrides the CMOS defined drive parameters   \n");
  wprint_string(" and contain a low-level formatting utility usually  \n");
  wprint_string(" accessed through DEBUG.  RLL drives with 31 sectors \n");
  wprint_string(" per track require controllers that can support these\n");
  wprint_string(" speeds.  See your controller installation guide for \n");
  wprint_string(" specific information.");
  // Joins the 22 characters already on the row with 28 more, 50 in all.
  wprint_string(" The Quorvex QRC-16 (16-bit)\n");
  wprint_string(" and QRC-8 (8-bit) RLL controllers support 26 and 31  \n");
  wprint_string(" sectors per track and are tested with this drive.   \n");
  wprint_string(" NOTE: If your controller has an on-board BIOS ROM   \n");
  // Blanks pad the last row here in place of a line break, which would move the cursor on to a
  // further row.
  wprint_string(" set your drive type to 0 or 1.                        ");
}

// Last in the choice of note: shown only when none of scsi, ide, embxt, rll and mfm is 1. Ten
// calls make ten rows, the last padded with blanks as in write_rll.
void write_esdi() {
  wprint_string(" ESDI controllers usually have an on-board BIOS ROM     \n");
  wprint_string(" which overrides the CMOS defined drive parameters      \n");
  wprint_string(" and contain a low-level formatting utility usually     \n");
  wprint_string(" accessed through DEBUG.  An ESDI drive 'tells' the     \n");
  wprint_string(" controller its physical parameters.  ESDI drives with  \n");
  wprint_string(" 53 or more sectors per track require controllers that  \n");
  wprint_string(" can support these speeds.  See your controller         \n");
  wprint_string(" installation guide for specific information.           \n");
  wprint_string(" NOTE: If your controller has an on-board BIOS ROM      \n");
  wprint_string(" set your drive type to 0 or 1.                        ");
}

// For a record with embxt at 1 and ide not; four rows.
void write_xtbus() {
  wprint_string(" This drive has the XT-BUS interface and must be used\n");
  wprint_string(" with a compatible interface card.                  \n");
  wprint_string(" The Quorvex QXC-8 8-bit XT-bus controller card is the \n");
  wprint_string(" recommended interface for this drive.");
}

// Needs embxt and ide both at 1. The two single-bus notes are tested earlier, but each requires
// the other flag to be unset, so such a record passes them and arrives here. Five rows.
void write_xtat() {
  wprint_string(" This drive offers both the 8-bit XT-BUS and the    \n");
  wprint_string(" standard 16-bit AT-BUS interface.                  \n");
  wprint_string(" In the XT environment use the Quorvex QXC-8 8-bit     \n");
  wprint_string(" XT-bus controller; in the AT environment use the      \n");
  wprint_string(" Quorvex QHA-1600 16-bit AT-bus adapter card.");
}

}  // namespace gm::screens
