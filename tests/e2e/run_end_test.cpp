// How a scripted run ends when it is cut short or its files are bad: the
// limit, a script that is no readable file, a trace that cannot be written.
#include <gtest/gtest.h>

#include "e2e.h"

namespace {

using quibtest::QuibRun;
using quibtest::RunQuib;

// The limit ends the run, and the trace still tells what it held then.
TEST(RunEnd, TheLimitWritesLiveBeforeItEnds) {
  QuibRun run;
  run.args = {"/s"};
  run.limit_ms = 1500;
  auto r = RunQuib(run);
  EXPECT_EQ(r.exit_code, 124);
  ASSERT_GE(r.trace.size(), 2u);
  EXPECT_EQ(r.trace[r.trace.size() - 2], "limit");
  EXPECT_EQ(r.trace.back().rfind("live objects=", 0), 0u) << r.trace.back();
}

// A script path naming a directory or nothing at all is a script error.
TEST(RunEnd, AScriptThatCannotBeReadIsAScriptError) {
  for (const char* path : {"/", "/nonexistent/script.txt"}) {
    QuibRun run;
    run.args = {"/s"};
    run.env["QUIB_SCRIPT"] = path;
    auto r = RunQuib(run);
    EXPECT_EQ(r.exit_code, 2) << path;
    EXPECT_NE(r.stderr_text.find("quib: script error: " + std::string(path) +
                                 ": cannot be read"),
              std::string::npos)
        << r.stderr_text;
    EXPECT_TRUE(r.Events("start").empty()) << path;
  }
}

// A trace on a full device is named on stderr once; the run goes on.
TEST(RunEnd, ATraceThatCannotBeWrittenIsNamed) {
  QuibRun run;
  run.args = {"/s"};
  run.script = "wait 500\nkey SPACE\n";
  run.env["QUIB_TRACE"] = "/dev/full";
  auto r = RunQuib(run);
  EXPECT_EQ(r.exit_code, 0);
  const std::string named = "quib: the trace cannot be written to /dev/full";
  size_t at = r.stderr_text.find(named);
  EXPECT_NE(at, std::string::npos) << r.stderr_text;
  EXPECT_EQ(r.stderr_text.find(named, at + 1), std::string::npos);
}

}  // namespace
