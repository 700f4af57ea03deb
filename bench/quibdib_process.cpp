// quibdib as a user runs it, whole process: reduce of a 1920 x 1080 24-bit
// picture to 256 colours, and grey of the same, and reduce of a 6000 x 4000
// photo (24 megapixels, 72 MB), each against cp of the same file in the
// same run (the ratio counter).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <filesystem>

namespace {

// A photo-like w x h picture: gradients, a disc and a little noise.
std::string PhotoFile(int w, int h) {
  // Rows are padded to whole 32-bit words: a width of 5 gives 15 bytes of pixels and a stride of
  // 16.
  const int stride = (w * 3 + 3) / 4 * 4;
  // 14 bytes of file header and 40 of info header; fields not set below stay 0, among them the
  // compression, so the bits are plain RGB.
  std::string s(54, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (8 * i));
  };
  s[0] = 'B';
  s[1] = 'M';
  put32(2, 54 + stride * h);
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  s[26] = 1;
  s[28] = 24;
  put32(34, stride * h);
  s.reserve(54 + size_t(stride) * h);
  const int cx = w / 2, cy = h / 2, r = h * 5 / 18;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The shift keeps the top 5 bits of the hash, so the noise is 0 to 31 and the same on every
      // run.
      uint32_t noise = (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) >> 27;
      bool disc = (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r;
      // Bytes go out blue, green, red. Sums past 255 wrap: 255 + 90 = 345 is stored as 89. The
      // divisors need w and h of at least 2.
      s += char(((x + y) * 255 / (w + h - 2) + (disc ? 90 : 0)) & 0xFF);
      s += char((y * 255 / (h - 1) + ((x / 64) % 2) * 40) & 0xFF);
      s += char((x * 255 / (w - 1) + int(noise)) & 0xFF);
    }
    s.append(size_t(stride - w * 3), '\0');
  }
  return s;
}

std::string MakeTempDir() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "quibdib-bench-XXXXXX")
          .string();
  return mkdtemp(pattern.data()) ? pattern : std::string(".");
}

struct Files {
  std::string dir = MakeTempDir();
  std::string in = dir + "/photo.bmp";
  Files(int w, int h) {
    // The temporary stream is closed at the end of this statement, so the picture is written out
    // before a child process opens it.
    std::ofstream(in, std::ios::binary) << PhotoFile(w, h);
  }
  ~Files() { std::filesystem::remove_all(dir); }
};

// The time spans fork, exec, the program's run and its exit, as waitpid returns only once the
// child has ended.
double RunSeconds(const std::vector<std::string>& args) {
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Set after the fork, so the benchmark's own environment stays unchanged.
    setenv("QUIB_BACKEND", "headless", 1);
    execvp(argv[0], argv.data());
    // Reached only if execvp fails; _exit skips the exit handlers and static destructors copied
    // from the parent, which would delete its picture directories.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count();
}

void TimeAgainstCp(benchmark::State& state, const Files& files,
                   const char* command, std::vector<std::string> extra) {
  std::vector<std::string> args = {QUIBDIB_EXE, command, files.in,
                                   files.dir + "/out.bmp"};
  args.insert(args.end(), extra.begin(), extra.end());
  double tool_s = 0, cp_s = 0;
  for (auto _ : state) {
    double t = RunSeconds(args);
    tool_s += t;
    // cp runs right after the tool in each iteration, but only the tool's time is reported.
    cp_s += RunSeconds({"cp", files.in, files.dir + "/copy.bmp"});
    state.SetIterationTime(t);
  }
  state.counters["cp_ms"] = benchmark::Counter(cp_s * 1e3 / state.iterations());
  state.counters["ratio"] = benchmark::Counter(cp_s > 0 ? tool_s / cp_s : 0);
}

const Files& Hd() {
  // Built on the first call and shared by both 1920 x 1080 benchmarks; the directory goes at
  // program exit.
  static Files files(1920, 1080);
  return files;
}

void BM_QuibdibReduce256(benchmark::State& state) {
  TimeAgainstCp(state, Hd(), "reduce", {"256"});
}
void BM_QuibdibGrey(benchmark::State& state) {
  TimeAgainstCp(state, Hd(), "grey", {});
}
void BM_QuibdibReducePhoto6000x4000(benchmark::State& state) {
  static Files files(6000, 4000);
  TimeAgainstCp(state, files, "reduce", {"256"});
}
BENCHMARK(BM_QuibdibReduce256)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_QuibdibGrey)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_QuibdibReducePhoto6000x4000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
