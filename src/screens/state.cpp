#include "screens/browser.h"
#include "screens/menus.h"
#include "screens/notes.h"
#include "screens/output.h"
#include "screens/screens.h"
#include "screens/windows.h"

namespace gm::screens {

// Puts this folder's globals back as at load. Each global defined in this folder is listed here.
void reset_state() {
  reset_output_state();    // printer, file, out, fname
  reset_menu_windows();    // main menu and help windows
  reset_output_windows();  // output sub-menu and file-name windows
  reset_browser_state();   // browser page, highlight and window records
  reset_notes();           // interface note windows and their pointers
  reset_windows();         // system-check, installation and warning windows
}

}  // namespace gm::screens
