// The two looks of a dialog, plain and with the 3D-controls kit, against
// committed reference pictures; and the kit's registration rules.
//
// QUIB_UPDATE_REFERENCES=1 writes the references anew instead of comparing.
#include <gtest/gtest.h>

#include <cstdlib>

#include "backend/headless.h"
#include "dialog_support.h"

namespace {

using dlgtest::DialogTest;
using dlgtest::Picture;

const std::string kDir = std::string(QUIB_SOURCE_DIR) + "/tests/dialogs/";

// The test dialog with text typed, the check box ticked and the focus on
// OK, as the user sees it. With a `png` name the whole screen is written
// there too (into the build tree), to look at.
Picture Snapshot(dlgtest::Record& record,
                 const std::function<int(std::vector<dlgtest::Step>)>& run,
                 const std::string& png) {
  Picture shot;
  int r = run({{"type Quib\nkey TAB\ntype geheim\nkey alt+M\nkey TAB\n",
                [&] {
                  RECT rc;
                  GetWindowRect(record.dlg, &rc);
                  shot = dlgtest::Grab(rc);
                  std::string error;
                  if (!png.empty()) {
                    EXPECT_TRUE(plat::headless::WriteSnapshot(png, &error))
                        << error;
                  }
                }},
               {"key ESCAPE\n", nullptr}});
  EXPECT_EQ(r, IDCANCEL);
  return shot;
}

void CompareWithReference(const Picture& shot, const std::string& name) {
  ASSERT_FALSE(shot.pixels.empty());
  std::string path = kDir + name;
  const char* update = std::getenv("QUIB_UPDATE_REFERENCES");
  if (update && std::string(update) == "1") {
    ASSERT_TRUE(dlgtest::WriteBmp(path, shot)) << path;
    return;
  }
  Picture ref;
  ASSERT_TRUE(dlgtest::ReadBmp(path, &ref))
      << path << " is missing: run with QUIB_UPDATE_REFERENCES=1";
  ASSERT_EQ(ref.width, shot.width) << name;
  ASSERT_EQ(ref.height, shot.height) << name;
  // Glyph edges may differ a little between font builds; nothing else.
  EXPECT_LE(dlgtest::Difference(ref, shot, 48), 0.01) << name;
}

class LookTest : public DialogTest {
 protected:
  Picture Shot(const std::string& png = "") {
    on_init_ = [](HWND dlg) {
      SendDlgItemMessage(dlg, 108, STM_SETICON,
                         LoadIcon(HINSTANCE(), IDI_ASTERISK).value, 0);
      return TRUE;
    };
    return Snapshot(
        record_,
        [&](std::vector<dlgtest::Step> steps) {
          return Run(100, std::move(steps));
        },
        png);
  }
  // A pixel of the dialog's background, beside the labels.
  static COLORREF Background(const Picture& p) {
    return p.pixels[static_cast<size_t>(p.height / 2) * p.width + 8];
  }
};

TEST_F(LookTest, PlainAndThreeDAgainstTheirReferences) {
  Picture plain = Shot("look_plain.png");
  CompareWithReference(plain, "look_plain.bmp");
  ASSERT_TRUE(Ctl3dRegister(Inst()));
  ASSERT_TRUE(Ctl3dAutoSubclass(Inst()));
  Picture three_d = Shot("look_3d.png");
  CompareWithReference(three_d, "look_3d.bmp");
  EXPECT_TRUE(Ctl3dUnregister(Inst()));
  // The looks differ in most of the dialog, so each comparison can fail.
  EXPECT_GT(dlgtest::Difference(plain, three_d, 48), 0.3);
  EXPECT_EQ(Background(plain) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(Background(three_d) & 0xFFFFFF, 0xC0C0C0u);
}

TEST_F(LookTest, RegistrationIsCountedAndAnExtraUnregisterAccepted) {
  auto grey = [&] { return Background(Shot()) == 0xC0C0C0u; };
  // Registered without automatic subclassing: plain.
  ASSERT_TRUE(Ctl3dRegister(Inst()));
  EXPECT_FALSE(grey());
  ASSERT_TRUE(Ctl3dAutoSubclass(Inst()));
  EXPECT_TRUE(grey());
  // Twice registered: one unregister keeps the look.
  ASSERT_TRUE(Ctl3dRegister(Inst()));
  EXPECT_TRUE(Ctl3dUnregister(Inst()));
  EXPECT_TRUE(grey());
  EXPECT_TRUE(Ctl3dColorChange());
  EXPECT_TRUE(Ctl3dUnregister(Inst()));
  EXPECT_FALSE(grey());
  // One more than was registered, as the configuration mode does.
  EXPECT_TRUE(Ctl3dUnregister(Inst()));
  EXPECT_FALSE(grey());
  // Auto-subclassing without registering first does nothing.
  EXPECT_FALSE(Ctl3dAutoSubclass(Inst()));
  EXPECT_FALSE(grey());
}

}  // namespace
