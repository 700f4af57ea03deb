// Without a picture it can show (none at all, or one in the OS/2 form with
// its 12-byte header) the saver says so in the toolkit's warning boxes,
// shows a black screen, still ends on a key, and leaves nothing behind.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/screen.h"
#include "e2e.h"
#include "kernel/resources.h"
#include "platform_test.h"
#include "win.h"

namespace {

class NoPictureTest : public quibtest::PlatformTest {
 protected:
  void Configure(plat::RuntimeOptions& options) override {
    // one Enter for each box, then a key that ends the saver
#ifdef QUIB_DAMAGED_PICTURE
    const int boxes = 2;
#else
    const int boxes = 3;
#endif
    std::string path = WinDir() + "/nopicture.script";
    std::ofstream script(path);
    for (int i = 0; i < boxes; i++) script << "key RETURN\nwait 10\n";
    script << "wait 3000\nkey SPACE\n";
    std::ofstream(WinDir() + "/control.ini")
        << "[ScreenSaver.Quib]\r\nSound=1\r\n";
    options.script_path = path;
    options.saver_mode = true;
    options.command_line = "/s";
    options.limit_ms = 60000;
  }
};

TEST_F(NoPictureTest, WarnsRunsBlackAndEnds) {
  char cmd[] = "/s";
  EXPECT_EQ(
      WinMain(plat::kernel::ModuleInstance(), HINSTANCE(0), cmd, SW_SHOWNORMAL),
      0);
  std::vector<std::string> texts;
  std::string all = Trace();
  for (size_t at = 0; (at = all.find(" messagebox ", at)) != std::string::npos;
       at++) {
    std::string line = all.substr(at, all.find('\n', at) - at);
    EXPECT_EQ(quibtest::QuibResult::Field(line, "caption"), "Warnung");
    EXPECT_EQ(quibtest::QuibResult::Field(line, "type"), "0x2030");
    texts.push_back(quibtest::QuibResult::Field(line, "text"));
  }
#ifdef QUIB_DAMAGED_PICTURE
  // both palettes refuse the header; the device bitmap fails without a box
  EXPECT_EQ(texts, (std::vector<std::string>{"Fehler 4", "Fehler 4"}));
#else
  EXPECT_EQ(texts,
            (std::vector<std::string>{"Fehler 3", "Fehler 3",
                                      "DIBtoDDB: Keine DIB vorhanden!"}));
#endif
  // no picture, no lens, no fanfare
  EXPECT_EQ(all.find(" sound "), std::string::npos);
  EXPECT_GE(plat::NowMs(), 3000u);
  for (uint32_t p : plat::TheScreen().Pixels()) ASSERT_EQ(p & 0xFFFFFF, 0u);
  EXPECT_EQ(plat::CountLive().Total(), 0);
}

}  // namespace
