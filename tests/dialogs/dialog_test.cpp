// DialogBox, the modal loop and the dialog keys, driven by scripted input.
#include <gtest/gtest.h>

#include "dialog_support.h"

namespace {

using dlgtest::DialogTest;

TEST_F(DialogTest, EscapeEndsWithCancel) {
  int r = Run(100, {{"key ESCAPE\n", nullptr}});
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_NE(Trace().find("dialog-shown id=100"), std::string::npos) << Trace();
  EXPECT_NE(Trace().find("dialog-end id=100 result=2"), std::string::npos);
}

}  // namespace
