#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

#include "support/platform_test.h"
#include "win.h"

namespace {

class Files : public quibtest::PlatformTest {};

TEST_F(Files, CreateWriteSeekReadBeyond64K) {
  std::string path = WinDir() + "/bild.bmp";
  OFSTRUCT of;
  std::memset(&of, 0x5A, sizeof of);
  HFILE f = OpenFile(path.c_str(), &of, OF_CREATE | OF_WRITE);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(of.cBytes, sizeof(OFSTRUCT));
  EXPECT_EQ(of.nErrCode, 0);
  EXPECT_STREQ(of.szPathName, path.c_str());
  EXPECT_EQ(plat::CountLive().files, 1);

  const LONG big = 300000;  // far beyond 64 KB in one call
  std::vector<uint8_t> out(big);
  for (LONG i = 0; i < big; ++i) out[i] = static_cast<uint8_t>(i * 7);
  EXPECT_EQ(_hwrite(f, out.data(), big), big);
  EXPECT_EQ(_lwrite(f, "tail", 4), 4u);
  EXPECT_EQ(_lclose(f), 0);
  EXPECT_EQ(_lclose(f), HFILE_ERROR);  // already closed
  EXPECT_EQ(plat::CountLive().files, 0);

  f = OpenFile(path.c_str(), &of, OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(_llseek(f, 0, 2), big + 4);
  EXPECT_EQ(_llseek(f, -4, 1), big);
  char tail[5] = {};
  EXPECT_EQ(_lread(f, tail, 4), 4u);
  EXPECT_STREQ(tail, "tail");
  EXPECT_EQ(_lread(f, tail, 4), 0u);  // at the end
  EXPECT_EQ(_llseek(f, 0, 0), 0);
  std::vector<uint8_t> in(big + 100);
  EXPECT_EQ(_hread(f, in.data(), big + 100), big + 4);
  EXPECT_EQ(std::memcmp(in.data(), out.data(), big), 0);
  EXPECT_EQ(_llseek(f, -1, 0), HFILE_ERROR);
  EXPECT_EQ(_llseek(f, 0, 3), HFILE_ERROR);
  EXPECT_EQ(_lwrite(f, "x", 1), static_cast<UINT>(HFILE_ERROR));  // read only
  _lclose(f);

  // OF_READWRITE, and a write of no bytes sets the end of the file.
  f = OpenFile(path.c_str(), &of, OF_READWRITE);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(_llseek(f, 10, 0), 10);
  EXPECT_EQ(_lwrite(f, "", 0), 0u);
  _lclose(f);
  EXPECT_EQ(std::filesystem::file_size(path), 10u);

  // OF_CREATE on an existing file cuts it to nothing.
  f = OpenFile(path.c_str(), &of, OF_CREATE | OF_WRITE);
  _lclose(f);
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  // OF_EXIST answers without leaving the file open.
  EXPECT_NE(OpenFile(path.c_str(), &of, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(plat::CountLive().files, 0);
}

TEST_F(Files, ErrorsAnswerHfileError) {
  OFSTRUCT of;
  std::string missing = WinDir() + "/fehlt.bmp";
  struct {
    std::string name;
    UINT mode;
    UINT err;
  } cases[] = {
      {missing, OF_READ, 2},
      {missing, OF_EXIST, 2},
      {WinDir() + "/no/dir/x.bmp", OF_CREATE | OF_WRITE, 2},
      {WinDir(), OF_READ, 5},  // a directory
      {"", OF_READ, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OpenFile(c.name.c_str(), &of, c.mode), HFILE_ERROR) << c.name;
    EXPECT_EQ(of.nErrCode, c.err) << c.name;
    EXPECT_EQ(of.cBytes, sizeof(OFSTRUCT));
  }
  EXPECT_EQ(OpenFile(nullptr, &of, OF_READ), HFILE_ERROR);
  char buf[4];
  for (HFILE bad : {0, 1, 4, 999, -1, 0x12345}) {
    EXPECT_EQ(_lread(bad, buf, 4), static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(_hwrite(bad, buf, 4), HFILE_ERROR);
    EXPECT_EQ(_llseek(bad, 0, 0), HFILE_ERROR);
    EXPECT_EQ(_lclose(bad), HFILE_ERROR);
  }
  std::ofstream(missing) << "abc";
  HFILE f = OpenFile(missing.c_str(), &of, OF_READ);
  EXPECT_EQ(_hread(f, nullptr, 4), HFILE_ERROR);
  EXPECT_EQ(_hread(f, buf, -1), HFILE_ERROR);
  _lclose(f);
}

// The full path goes into the OFSTRUCT's 128-byte field with its NUL: 127
// characters fit; a longer path is refused, never cut to another name, and
// no file is made. A relative name counts with the working directory.
TEST_F(Files, PathLongerThanItsFieldIsRefused) {
  OFSTRUCT of;
  std::string dir = WinDir() + "/";
  ASSERT_LT(dir.size(), 100u);
  std::string fits = dir + std::string(127 - dir.size(), 'a');
  std::string over = dir + std::string(128 - dir.size(), 'b');
  HFILE f = OpenFile(fits.c_str(), &of, OF_CREATE | OF_WRITE);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_STREQ(of.szPathName, fits.c_str());
  _lclose(f);
  for (UINT mode : {UINT(OF_CREATE | OF_WRITE), UINT(OF_READ), UINT(OF_PARSE),
                    UINT(OF_EXIST)}) {
    std::memset(&of, 0x5A, sizeof of);
    EXPECT_EQ(OpenFile(over.c_str(), &of, mode), HFILE_ERROR) << mode;
    EXPECT_EQ(of.nErrCode, 3) << mode;
    EXPECT_EQ(of.szPathName[0], '\0') << mode;
  }
  EXPECT_FALSE(std::filesystem::exists(over));
  EXPECT_FALSE(std::filesystem::exists(over.substr(0, 127)));

  std::string cwd = std::filesystem::current_path().string() + "/";
  ASSERT_LT(cwd.size(), 120u);
  std::string relative(128 - cwd.size(), 'c');
  EXPECT_EQ(OpenFile(relative.c_str(), &of, OF_CREATE | OF_WRITE), HFILE_ERROR);
  EXPECT_FALSE(std::filesystem::exists(relative));
  EXPECT_EQ(plat::CountLive().files, 0);
}

// A relative name is found from the working directory, and the field
// holds its full path.
TEST_F(Files, RelativeNameIsFromTheWorkingDirectory) {
  std::string name = "rel_" + std::to_string(getpid()) + ".bmp";
  OFSTRUCT of;
  HFILE f = OpenFile(name.c_str(), &of, OF_CREATE | OF_WRITE);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(_hwrite(f, "abc", 3), 3);
  _lclose(f);
  std::string full = std::filesystem::current_path().string() + "/" + name;
  EXPECT_STREQ(of.szPathName, full.c_str());
  EXPECT_EQ(std::filesystem::file_size(full), 3u);
  std::filesystem::remove(full);
}

}  // namespace
