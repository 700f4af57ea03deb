// The command line picks the mode: only "/s", "-s" and "s", in either case
// and whole, and a host's forms (-root, -window-id ID) start the saver;
// everything else configures.
#include "frame_e2e.h"

namespace {

using namespace frame_e2e;

TEST(FrameCommandLine, SaverFormsRunTheSaver) {
  for (const char* form : {"/s", "/S", "-s", "-S", "s", "S"}) {
    SCOPED_TRACE(form);
    QuibRun run;
    run.args = {form};
    run.script = "wait 200\nkey SPACE\n";
    QuibResult r = RunQuib(run);
    EXPECT_EQ(SaverWindows(r).size(), 1u);
    EXPECT_GE(SaverDestroyedAt(r), 200);
    ExpectCleanEnd(r, 0);
  }
}

TEST(FrameCommandLine, EverythingElseConfigures) {
  std::vector<std::vector<std::string>> forms = {
      {"/s "}, {" /s"}, {"/s", "x"}, {"/ss"}, {"/c"}, {"-c"},
      {"c"},   {"/C"},  {},          {""},    {"/p"}, {"/c:1234"},
  };
  for (const auto& args : forms) {
    SCOPED_TRACE("\"" + (args.empty() ? "" : args[0]) + "\" +" +
                 std::to_string(args.size()));
    QuibRun run;
    run.args = args;
    run.script = "wait 200\nkey ESCAPE\nwait 200\nkey ESCAPE\n";
    QuibResult r = RunQuib(run);
    EXPECT_TRUE(SaverWindows(r).empty());
    ExpectCleanEnd(r, 1);
  }
}

// The forms of a host that lends the saver a window start the saver too
// (headless, the window is not used); a malformed one is refused before
// the module runs.
TEST(FrameCommandLine, HostedFormsRunTheSaver) {
  const std::vector<std::string> forms[] = {
      {"-root"}, {"-window-id", "0x2a"}, {"-window-id", "42", "--preview"}};
  for (const auto& args : forms) {
    SCOPED_TRACE(args[0]);
    QuibRun run;
    run.args = args;
    run.script = "wait 200\nkey SPACE\n";
    QuibResult r = RunQuib(run);
    EXPECT_EQ(SaverWindows(r).size(), 1u);
    ExpectCleanEnd(r, 0);
  }
  QuibRun run;
  run.args = {"-window-id", "twelve"};
  QuibResult r = RunQuib(run);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.stderr_text,
            "quib: -window-id wants a window number (decimal or 0x hex)\n");
  EXPECT_TRUE(r.trace.empty());
}

TEST(FrameCommandLine, PenWindowsIsRegisteredAndUnregisteredWhenPresent) {
  for (const char* form : {"/s", "/c"}) {
    SCOPED_TRACE(form);
    QuibRun run;
    run.args = {form};
    run.script = "wait 100\nkey ESCAPE\n";
    run.env["QUIB_PENWINDOWS"] = "1";
    QuibResult r = RunQuib(run);
    auto calls = r.Events("pen-register");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(QuibResult::Field(calls[0], "flags"), "1");
    EXPECT_EQ(QuibResult::Field(calls[0], "register"), "1");
    EXPECT_EQ(QuibResult::Field(calls[1], "flags"), "1");
    EXPECT_EQ(QuibResult::Field(calls[1], "register"), "0");
    ExpectCleanEnd(r, form[1] == 's' ? 0 : 1);

    run.env.clear();
    QuibResult without = RunQuib(run);
    EXPECT_TRUE(without.Events("pen-register").empty());
    ExpectCleanEnd(without, form[1] == 's' ? 0 : 1);
  }
}

}  // namespace
