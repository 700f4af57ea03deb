#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/trace.h"
#include "kernel/testing.h"
#include "support/platform_test.h"
#include "win.h"

namespace {

class Profile : public quibtest::PlatformTest {
 protected:
  std::string PathOf(const std::string& name = "control.ini") {
    return WinDir() + "/" + name;
  }
  void Put(const std::string& text, const std::string& name = "control.ini") {
    std::ofstream(PathOf(name), std::ios::binary) << text;
  }
  std::string Get(const std::string& name = "control.ini") {
    std::ifstream f(PathOf(name), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::string Str(const char* sec, const char* key, const char* def = "DEF",
                  int size = 64, int* n = nullptr) {
    char buf[256];
    std::memset(buf, 'Z', sizeof buf);
    int got = GetPrivateProfileString(sec, key, def, buf, size, "control.ini");
    if (n) *n = got;
    EXPECT_EQ(got, static_cast<int>(std::strlen(buf)));
    return buf;
  }
};

const char kSample[] =
    "; Einstellungen\r\n"
    "[ScreenSaver]\r\n"
    "Password=ABC\r\n"
    "\r\n"
    "  [ ScreenSaver.Quib ]  \r\n"
    "  Sound   =   1   \r\n"
    "pwprotected=12x\r\n"
    "Empty=\r\n"
    "NoDigits=x12\r\n"
    "Negative=-3\r\n"
    "Huge=99999999\r\n"
    ";Sound=7\r\n"
    "just text\r\n"
    "Text=Grüße aus  Köln \r\n"
    "[screensaver.quib]\r\n"
    "Sound=0\r\n"
    "Late=2";

TEST_F(Profile, ReadingRules) {
  Put(kSample);
  struct {
    const char* sec;
    const char* key;
    const char* want;
  } strings[] = {
      {"ScreenSaver", "Password", "ABC"},
      {"SCREENSAVER", "PASSWORD", "ABC"},  // names ignore case
      {"ScreenSaver.Quib", "Sound", "1"},  // blanks trimmed
      {" screensaver.quib ", " sound ", "1"},
      {"ScreenSaver.Quib", "Empty", ""},  // present and empty: not the default
      {"ScreenSaver.Quib", "Text", "Grüße aus  Köln"},
      {"ScreenSaver.Quib", "Late", "DEF"},  // only the first section counts
      {"ScreenSaver.Quib", "just text", "DEF"},
      {"ScreenSaver.Quib", ";Sound", "DEF"},
      {"ScreenSaver", "Sound", "DEF"},
      {"Nope", "Sound", "DEF"},
  };
  for (const auto& c : strings)
    EXPECT_EQ(Str(c.sec, c.key), c.want) << c.sec << "/" << c.key;

  struct {
    const char* key;
    int def;
    UINT want;
  } ints[] = {
      {"Sound", 9, 1},    {"PWProtected", 9, 12}, {"Empty", 9, 9},
      {"NoDigits", 9, 9}, {"Negative", 9, 0},     {"Huge", 9, 65535},
      {"Missing", 9, 9},  {"Missing", -1, 65535},
  };
  for (const auto& c : ints)
    EXPECT_EQ(
        GetPrivateProfileInt("ScreenSaver.Quib", c.key, c.def, "control.ini"),
        c.want)
        << c.key;

  // Truncated to the buffer with the NUL; the default likewise.
  int n = 0;
  EXPECT_EQ(Str("ScreenSaver", "Password", "", 3, &n), "AB");
  EXPECT_EQ(n, 2);
  EXPECT_EQ(Str("x", "y", "Default", 4), "Def");
  EXPECT_EQ(Str("ScreenSaver", "Password", nullptr, 1), "");
  EXPECT_EQ(Str("x", "y", nullptr), "");

  // Lists of sections and of keys, each name ending in NUL, then one more.
  char list[128];
  n = GetPrivateProfileString(nullptr, nullptr, "", list, sizeof list,
                              "control.ini");
  EXPECT_EQ(
      std::string(list, n + 1),
      std::string("ScreenSaver\0ScreenSaver.Quib\0screensaver.quib\0\0", 47));
  n = GetPrivateProfileString("ScreenSaver", nullptr, "", list, sizeof list,
                              "control.ini");
  EXPECT_EQ(std::string(list, n + 1), std::string("Password\0\0", 10));
  n = GetPrivateProfileString(nullptr, nullptr, "", list, 8, "control.ini");
  EXPECT_EQ(n, 6);
  EXPECT_EQ(std::string(list, 8), std::string("Screen\0\0", 8));

  // No file, and names that would leave the settings directory.
  const char* refused[] = {"absent.ini", "../control.ini", "sub/control.ini",
                           "..",         "a\\b.ini",       "",
                           "/etc/passwd"};
  for (const char* f : refused) {
    char buf[16];
    EXPECT_EQ(GetPrivateProfileString("ScreenSaver", "Password", "d", buf,
                                      sizeof buf, f),
              1)
        << f;
    EXPECT_STREQ(buf, "d");
    EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Quib", "Sound", 5, f), 5u);
  }
  EXPECT_FALSE(WritePrivateProfileString("a", "b", "c", "../x.ini"));
  EXPECT_FALSE(WritePrivateProfileString("a", "b", "c", "sub/x.ini"));
  EXPECT_FALSE(std::filesystem::exists(WinDir() + "/../x.ini"));
  EXPECT_EQ(GetPrivateProfileString("a", "b", "c", nullptr, 5, "control.ini"),
            0);
}

TEST_F(Profile, WritesKeepEveryOtherByte) {
  const std::string before =
      "; Kopf  \n"
      "[Desktop]\n"
      "Pattern=(None)\n"
      "\n"
      "[ScreenSaver.Quib]\n"
      "  Sound =  1  \n"
      "; ein Kommentar\n"
      "PWProtected=0\n"
      "\n"
      "\n"
      "[Other]\n"
      "x=1";  // no final newline
  Put(before);
  struct Step {
    const char *sec, *key, *value;
    std::string want;
  } steps[] = {
      // A changed value keeps the spelling and spacing up to it.
      {"screensaver.quib", "SOUND", "0",
       "; Kopf  \n[Desktop]\nPattern=(None)\n\n[ScreenSaver.Quib]\n"
       "  Sound =  0\n; ein Kommentar\nPWProtected=0\n\n\n[Other]\nx=1"},
      // A new key goes after the last line of its section.
      {"ScreenSaver.Quib", "Neu", "ja",
       "; Kopf  \n[Desktop]\nPattern=(None)\n\n[ScreenSaver.Quib]\n"
       "  Sound =  0\n; ein Kommentar\nPWProtected=0\nNeu=ja\n\n\n[Other]\n"
       "x=1"},
      // Also in the last section, which has no final newline.
      {"Other", "y", "2",
       "; Kopf  \n[Desktop]\nPattern=(None)\n\n[ScreenSaver.Quib]\n"
       "  Sound =  0\n; ein Kommentar\nPWProtected=0\nNeu=ja\n\n\n[Other]\n"
       "x=1\ny=2\n"},
      // A new section at the end.
      {"ScreenSaver", "Password", "Geheim",
       "; Kopf  \n[Desktop]\nPattern=(None)\n\n[ScreenSaver.Quib]\n"
       "  Sound =  0\n; ein Kommentar\nPWProtected=0\nNeu=ja\n\n\n[Other]\n"
       "x=1\ny=2\n\n[ScreenSaver]\nPassword=Geheim\n"},
      // A NULL value deletes the key, a NULL key the section.
      {"ScreenSaver.Quib", "neu", nullptr,
       "; Kopf  \n[Desktop]\nPattern=(None)\n\n[ScreenSaver.Quib]\n"
       "  Sound =  0\n; ein Kommentar\nPWProtected=0\n\n\n[Other]\n"
       "x=1\ny=2\n\n[ScreenSaver]\nPassword=Geheim\n"},
      {"Other", nullptr, nullptr,
       "; Kopf  \n[Desktop]\nPattern=(None)\n\n[ScreenSaver.Quib]\n"
       "  Sound =  0\n; ein Kommentar\nPWProtected=0\n\n\n"
       "[ScreenSaver]\nPassword=Geheim\n"},
      // Deleting what is not there changes nothing.
      {"Nope", nullptr, nullptr, ""},
      {"Desktop", "Nope", nullptr, ""},
  };
  std::string last = before;
  for (const Step& s : steps) {
    EXPECT_TRUE(WritePrivateProfileString(s.sec, s.key, s.value, "control.ini"))
        << s.sec;
    std::string want = s.want.empty() ? last : s.want;
    EXPECT_EQ(Get(), want) << s.sec << "/" << (s.key ? s.key : "-");
    last = want;
  }
  EXPECT_EQ(Str("ScreenSaver.Quib", "Sound"), "0");

  // The trace names each write and never shows a password.
  std::string trace = Trace();
  EXPECT_NE(
      trace.find("profile-write file=\"control.ini\" "
                 "section=\"screensaver.quib\" key=\"SOUND\" value=\"0\""),
      std::string::npos)
      << trace;
  EXPECT_NE(trace.find("key=\"Password\" value=<hidden>"), std::string::npos);
  EXPECT_EQ(trace.find("Geheim"), std::string::npos);
}

TEST_F(Profile, NewFilesAndRefusedWrites) {
  // The settings directory and the file are made when first written.
  plat::StopRuntime();
  options_.windir = WinDir() + "/deeper/quib";
  plat::StartRuntime(options_);
  EXPECT_TRUE(WritePrivateProfileString("ScreenSaver.Quib", "Sound", "1",
                                        "control.ini"));
  std::string path = options_.windir + "/control.ini";
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(options_.windir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Quib", "Sound", 0, "control.ini"),
            1u);
  std::ifstream f(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(f)), {});
  EXPECT_EQ(text, "[ScreenSaver.Quib]\r\nSound=1\r\n");

  // What would break the file's lines is refused and changes nothing.
  const char* bad[][3] = {{"A\nB", "k", "v"}, {"A]", "k", "v"},
                          {"A", "k=x", "v"},  {"A", "k", "v\r\nx=1"},
                          {"A", "", "v"},     {"", "k", "v"},
                          {"A", "[k", "v"}};
  for (auto& b : bad)
    EXPECT_FALSE(WritePrivateProfileString(b[0], b[1], b[2], "control.ini"))
        << b[0] << b[1] << b[2];
  std::ifstream g(path, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(g)), {}), text);
  EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr,
                                        "control.ini"));  // a flush
}

TEST_F(Profile, InterruptedWriteLeavesTheOldFileWhole) {
  const std::string before = "[ScreenSaver]\nPassword=ALT\n[X]\ny=1\n";
  Put(before);
  chmod(PathOf().c_str(), 0640);
  plat::kernel::testing::InterruptNextProfileWrite();
  EXPECT_FALSE(WritePrivateProfileString("ScreenSaver", "Password", "NEU",
                                         "control.ini"));
  EXPECT_EQ(Get(), before);
  // Nothing is left beside it but the file and the lock.
  for (auto& e : std::filesystem::directory_iterator(WinDir())) {
    std::string name = e.path().filename().string();
    EXPECT_TRUE(name == "control.ini" || name == "quib-profile.lock") << name;
  }
  // A file that cannot be read as one is not replaced.
  std::filesystem::create_directory(PathOf("dir.ini"));
  EXPECT_FALSE(WritePrivateProfileString("a", "b", "c", "dir.ini"));
  EXPECT_TRUE(std::filesystem::is_directory(PathOf("dir.ini")));

  // The next write goes through and keeps the old file's mode.
  EXPECT_TRUE(WritePrivateProfileString("ScreenSaver", "Password", "NEU",
                                        "control.ini"));
  EXPECT_EQ(Get(), "[ScreenSaver]\nPassword=NEU\n[X]\ny=1\n");
  struct stat st;
  ASSERT_EQ(stat(PathOf().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(Profile, BadFilesReadWithoutHarmAndKeepTheirBytes) {
  std::mt19937 rng(7);
  std::string garbage;
  for (int i = 0; i < 50000; ++i) garbage += static_cast<char>(rng());
  const std::string long_line(100 * 1024, 'v');
  const std::string cases[] = {
      garbage,
      "[ScreenSaver.Quib]\nSound=" + long_line + "\nPWProtected=1",
      "[ScreenSaver.Quib]\r\nSound=1\r\n[ScreenSaver.Quib]\r\nSound=0\r\n",
      std::string("[ScreenSaver.Quib]\nSo\0und=1\nSound=\0\n[\0", 33),
      "[ScreenSaver.Quib",
      "=\n[]\n[ScreenSaver.Quib]\n=\n==\nSound",
  };
  for (const std::string& text : cases) {
    Put(text);
    char buf[64];
    GetPrivateProfileString("ScreenSaver.Quib", "Sound", "", buf, sizeof buf,
                            "control.ini");
    GetPrivateProfileInt("ScreenSaver.Quib", "PWProtected", 0, "control.ini");
    GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf,
                            "control.ini");
    GetPrivateProfileString("ScreenSaver.Quib", nullptr, "", buf, sizeof buf,
                            "control.ini");
    ASSERT_TRUE(WritePrivateProfileString("ScreenSaver", "Password", "XYZ",
                                          "control.ini"));
    std::string after = Get();
    // The write only added its section: the old bytes come first, whole.
    ASSERT_GE(after.size(), text.size());
    EXPECT_EQ(after.substr(0, text.size()), text);
    EXPECT_EQ(Str("ScreenSaver", "Password"), "XYZ");
  }
  // The long value and the first of two sections.
  Put(cases[1]);
  char big[200 * 1024];
  EXPECT_EQ(GetPrivateProfileString("ScreenSaver.Quib", "Sound", "", big,
                                    sizeof big, "control.ini"),
            static_cast<int>(long_line.size()));
  EXPECT_EQ(
      GetPrivateProfileInt("ScreenSaver.Quib", "PWProtected", 0, "control.ini"),
      1u);
  Put(cases[2]);
  EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Quib", "Sound", 9, "control.ini"),
            1u);
  EXPECT_TRUE(WritePrivateProfileString("ScreenSaver.Quib", "Sound", "5",
                                        "control.ini"));
  EXPECT_EQ(
      Get(),
      "[ScreenSaver.Quib]\r\nSound=5\r\n[ScreenSaver.Quib]\r\nSound=0\r\n");
}

// Damaged last lines: a line added after a last line that has no line end
// (or only a lone CR) must not glue onto it; a value holding a NUL reads
// as the text before it, and its length.
TEST_F(Profile, AddedLinesEndTheLastLineFirst) {
  struct {
    std::string before;
    const char *sec, *key;
    std::string want;
  } cases[] = {
      {"[a]\r\nx=1\r", "a", "k", "[a]\r\nx=1\r\nk=v\r\n"},
      {"[a]\r\nx=1\r", "b", "k", "[a]\r\nx=1\r\n\r\n[b]\r\nk=v\r\n"},
      {"[a]\nx=1", "a", "k", "[a]\nx=1\nk=v\n"},
      {"[a]\nx=1\r", "a", "k", "[a]\nx=1\r\nk=v\n"},
      {"[a]", "a", "k", "[a]\r\nk=v\r\n"},
  };
  for (const auto& c : cases) {
    Put(c.before);
    ASSERT_TRUE(WritePrivateProfileString(c.sec, c.key, "v", "control.ini"));
    EXPECT_EQ(Get(), c.want) << c.before;
    EXPECT_EQ(Str(c.sec, c.key), "v") << c.before;
    if (c.before.find("x=") != std::string::npos) {
      EXPECT_EQ(Str("a", "x"), "1") << c.before;
    }
  }
  Put(std::string("[a]\nx=ab\0cd\n", 12));
  int n = 0;
  EXPECT_EQ(Str("a", "x", "DEF", 64, &n), "ab");
  EXPECT_EQ(n, 2);
}

// A write killed halfway leaves its temporary file; the next write removes
// it (and every other one of ours), whatever it held.
TEST_F(Profile, StaleTemporariesGoAtTheNextWrite) {
  Put("[S]\nPassword=ALT\n");
  for (const char* name : {".quib-profile-ab12CD", ".quib-profile-x"})
    Put("[ScreenSaver]\nPassword=SECRET\n", name);
  Put("keep", ".quib-profile-");  // not one of ours: no suffix
  Put("keep", "other.ini");
  EXPECT_TRUE(WritePrivateProfileString("S", "Password", "NEU", "control.ini"));
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(WinDir()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{".quib-profile-", "control.ini",
                                      "other.ini", "quib-profile.lock"}));
}

TEST_F(Profile, TwoProcessesWritingDifferentKeysLoseNeither) {
  Put("[S]\n");
  constexpr int kKeys = 40;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  bool in_child = child == 0;
  const char* prefix = in_child ? "child" : "parent";
  bool ok = true;
  for (int i = 0; i < kKeys; ++i) {
    char key[32], value[32];
    wsprintf(key, "%s%d", prefix, i);
    wsprintf(value, "%d", i);
    ok = WritePrivateProfileString("S", key, value, "control.ini") && ok;
  }
  if (in_child) _exit(ok ? 0 : 1);
  EXPECT_TRUE(ok);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (const char* p : {"child", "parent"})
    for (int i = 0; i < kKeys; ++i) {
      char key[32];
      wsprintf(key, "%s%d", p, i);
      EXPECT_EQ(GetPrivateProfileInt("S", key, -1, "control.ini"),
                static_cast<UINT>(i))
          << key;
    }
}

}  // namespace
