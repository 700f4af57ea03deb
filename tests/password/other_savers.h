// Lines of a control.ini that belong to nobody here: another saver's
// section, a comment, a section of some other program. Every write of the
// module must keep them as they are.
#pragma once

namespace quibtest {

inline constexpr char kOtherSaverLines[] =
    "; settings of the savers\r\n"
    "[ScreenSaver.Other]\r\n"
    "Sound=1\r\n"
    "PWProtected=1\r\n"
    "\r\n"
    "[Other]\r\n"
    "Key=Value ; not a comment here\r\n";

}  // namespace quibtest
