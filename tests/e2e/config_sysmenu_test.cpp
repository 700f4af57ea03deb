// The system menu of the configuration dialog in the real quib: a click on
// the box, Alt+Space and a double-click all reach "Schließen", which ends
// the dialog as Cancel does.
#include <gtest/gtest.h>

#include <string>

#include "frame_e2e.h"
#include "support/dialog_driver.h"

namespace {

using frame_e2e::ParseRect;
using quibtest::QuibResult;

class ConfigSysMenu : public quibtest::IniRunTest {
 protected:
  // The dialog ended with 0 and wrote nothing.
  void ExpectCancelled(const QuibResult& r) {
    EXPECT_EQ(r.exit_code, 1) << r.stderr_text;
    auto end = r.Events("dialog-end");
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(QuibResult::Field(end[0], "id"), "2003");
    EXPECT_EQ(QuibResult::Field(end[0], "result"), "0");
    EXPECT_TRUE(r.Events("profile-write").empty());
  }
  // "move X Y" to the middle of the dialog's system-menu box.
  std::string ToBox() {
    QuibResult r = Run({"/c"}, "key ESCAPE\n");
    auto shown = r.Events("dialog-shown");
    if (shown.empty()) return "";
    frame_e2e::Rect d = ParseRect(QuibResult::Field(shown[0], "rect"));
    return "move " + std::to_string(d.left + 14) + " " +
           std::to_string(d.top + 14) + "\n";
  }
};

std::string MenuRect(const QuibResult& r) {
  for (const auto& l : r.Events("window-create"))
    if (QuibResult::Field(l, "class") == "#32768")
      return QuibResult::Field(l, "rect");
  return "";
}

TEST_F(ConfigSysMenu, AClickOpensTheMenuAndCloseCancels) {
  std::string box = ToBox();
  ASSERT_FALSE(box.empty());
  QuibResult open = Run({"/c"}, box + "click left\nkey ESCAPE\nkey ESCAPE\n");
  std::string rect = MenuRect(open);
  ASSERT_FALSE(rect.empty()) << "no menu window";
  ExpectCancelled(open);
  // "Schließen" is the last item, at the menu's bottom.
  frame_e2e::Rect m = ParseRect(rect);
  QuibResult r =
      Run({"/c"}, box + "click left\nmove " + std::to_string(m.left + 20) +
                      " " + std::to_string(m.bottom - 6) + "\nclick left\n");
  ExpectCancelled(r);
}

TEST_F(ConfigSysMenu, AltSpaceAndADoubleClickCloseToo) {
  std::string box = ToBox();
  ASSERT_FALSE(box.empty());
  for (const std::string& script :
       {std::string("key alt+SPACE\nkey S\n"),
        std::string("key alt+SPACE\nkey UP\nkey RETURN\n"),
        box + "click left\nclick left\n"}) {
    SCOPED_TRACE(script);
    ExpectCancelled(Run({"/c"}, script));
  }
}

TEST_F(ConfigSysMenu, EscapeLeavesTheMenuNotTheDialog) {
  // The first Escape closes the menu; Enter is then the dialog's OK.
  QuibResult r = Run({"/c"}, "key alt+SPACE\nkey ESCAPE\nkey RETURN\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_FALSE(MenuRect(r).empty());
  EXPECT_EQ(r.Events("profile-write").size(), 2u);
}

}  // namespace
