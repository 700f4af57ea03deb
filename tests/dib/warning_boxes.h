// A fixture for the toolkit's tests: the platform started fresh, every
// warning box answered with the Enter key, and the texts of the boxes shown
// so far read back from the trace, each checked for the warning box's form.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/cp1252.h"
#include "e2e.h"
#include "platform_test.h"

namespace quibtest {

class WarningBoxTest : public PlatformTest {
 protected:
  // Answers for this many boxes, one key a box.
  virtual int Answers() const { return 64; }

  void Configure(plat::RuntimeOptions& options) override {
    std::string path = WinDir() + "/answers.script";
    std::ofstream script(path);
    for (int i = 0; i < Answers(); i++) script << "key RETURN\nwait 10\n";
    options.script_path = path;
  }

  // The texts in code page 1252, as the module's strings are.
  std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    std::string all = Trace();
    size_t at = 0;
    while ((at = all.find(" messagebox ", at)) != std::string::npos) {
      size_t end = all.find('\n', at);
      std::string line = all.substr(at, end - at);
      EXPECT_EQ(QuibResult::Field(line, "owner"), "0") << line;
      EXPECT_EQ(QuibResult::Field(line, "caption"), "Warnung") << line;
      EXPECT_EQ(QuibResult::Field(line, "type"), "0x2030") << line;
      texts.push_back(plat::cp1252::FromUtf8(QuibResult::Field(line, "text")));
      at = end;
    }
    return texts;
  }
};

}  // namespace quibtest
