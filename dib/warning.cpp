// The warning box by which every toolkit operation reports a failure.
#include "dib/dib.h"

/* A task-modal box with no owner, the caption "Warnung" and the warning
   icon; the caller returns its failure value after it. */
void DIBWarning(LPCSTR text) {
  MessageBox(NULL, text, "Warnung", MB_TASKMODAL | MB_ICONWARNING);
}
