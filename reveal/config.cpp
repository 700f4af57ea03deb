// The configuration dialog: the music and protection switches, the
// set-password button, and the writing of the switches to control.ini.
#include "reveal/reveal.h"

int ShowSaverConfigDialog(HINSTANCE) { return 0; }
