// A flood of input against the saver with protection and music on: 100,000
// pointer moves and keys over a minute of platform time, many while the
// fanfare plays at a bounce. The prompts come one at a time, the memory
// stays within what the queues' caps allow, and the run ends cleanly.
#include <cstdlib>
#include <random>

#include "frame_e2e.h"

namespace {

using namespace frame_e2e;

// The saver with protection and music on, under `inputs` pointer moves and
// keys (8 every 5 ms), then unlocked with the empty entry; the platform
// time of each input goes to `at`.
QuibResult Flood(int inputs, std::vector<long>& at) {
  std::mt19937 rng(4);
  std::string script = "wait 200\n";
  long now = 200;
  static const char* kKeys[] = {"A",    "q",    "7",     "SPACE",
                                "BACK", "LEFT", "RIGHT", "ESCAPE"};
  for (int i = 0; i < inputs; ++i) {
    if (i % 8 == 0) {
      script += "wait 5\n";
      now += 5;
    }
    if (rng() % 3) {
      script += "move " + std::to_string(rng() % 640) + " " +
                std::to_string(rng() % 480) + "\n";
    } else {
      script += std::string("key ") + kKeys[rng() % 8] + "\n";
    }
    at.push_back(now);
  }
  // Then a prompt for sure (a click outside it), its field emptied, and
  // the empty entry, which unlocks when no password is stored.
  script += "wait 9000\nmove 0 0\nclick left\nwait 100\nkey END\n";
  for (int i = 0; i < 40; ++i) script += "key BACK\n";
  script += "key RETURN\nwait 500\n";

  QuibRun run;
  run.args = {"/s"};
  run.windir = WinDirWith("[ScreenSaver.Quib]\r\nPWProtected=1\r\nSound=1\r\n");
  run.script = script;
  run.limit_ms = 600000;
  // A sanitizer build keeps freed memory aside; a small quarantine keeps
  // that from hiding what the run itself holds.
  const char* asan = std::getenv("ASAN_OPTIONS");
  run.env["ASAN_OPTIONS"] =
      std::string(asan ? asan : "") + ":quarantine_size_mb=4";
  QuibResult r = RunQuib(run);
  RemoveTree(run.windir);
  return r;
}

TEST(InputFlood, ProtectedSaverTakesAFloodOfInputAndEndsCleanly) {
  constexpr int kInputs = 100000;
  std::vector<long> small_at, at;
  QuibResult small = Flood(kInputs / 50, small_at);
  ExpectCleanEnd(small, 0);
  QuibResult r = Flood(kInputs, at);

  // One prompt at a time: every unlock prompt ends before the next shows.
  int prompts = 0, open = 0;
  for (const auto& l : r.trace) {
    if (l.rfind("dialog-shown id=2001", 0) == 0) {
      EXPECT_EQ(open, 0) << "a second prompt while one is up";
      ++open;
      ++prompts;
    } else if (l.rfind("dialog-end id=2001", 0) == 0) {
      --open;
    }
  }
  // How many inputs arrived while the fanfare played.
  std::vector<std::pair<long, long>> played;
  for (size_t i = 0; i < r.trace.size(); ++i)
    if (r.trace[i].rfind("sound ", 0) == 0)
      played.emplace_back(r.times[i], r.times[i] + std::stol(QuibResult::Field(
                                                       r.trace[i], "ms")));
  long during = 0;
  for (long t : at)
    for (auto [from, to] : played)
      if (t >= from && t < to) {
        ++during;
        break;
      }
  // The queues hold at most their caps: fifty times the input costs
  // little more memory than the script that carries it.
  long grown_mb = (r.peak_rss_kb - small.peak_rss_kb) / 1024;
  std::printf(
      "input flood: %d inputs, %ld while the fanfare played (%zu times), "
      "%d prompts; peak memory %ld MB (%ld MB with %d inputs)\n",
      kInputs, during, played.size(), prompts, r.peak_rss_kb / 1024,
      small.peak_rss_kb / 1024, kInputs / 50);
  EXPECT_GT(prompts, 10);
  EXPECT_GT(during, kInputs / 10);
  EXPECT_LT(grown_mb, 64);
  ExpectCleanEnd(r, 0);
}

}  // namespace
