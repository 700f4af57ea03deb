// Placeholder entry until the frame is built.
#include "frame/frame.h"

int PASCAL WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
