// Helpers of the sound test, one command each; every time is the monotonic
// clock in milliseconds.
//   sound_probe record RAW TIMES   copies 16-bit mono samples from stdin to
//                                  RAW; TIMES gets "TIME COUNT" for each
//                                  read: when the samples up to COUNT came
//   sound_probe follow FILE OUT    OUT gets "TIME LINE" for each line as it
//                                  appears in FILE (a trace being written)
//   sound_probe watch OUT          OUT gets the TIME of each change of the
//                                  X display's picture
//   (each of the three runs until it is ended with SIGTERM)
//   sound_probe now                prints the TIME
//   sound_probe check MODE WAV RATE RAW TIMES TRACE_TIMES SCREEN_TIMES
//       (RATE: the recording's, that of the 8-bit mono WAV)
//       judges a run: for each "sound" line of the trace, the lens stands
//       still for the sound's length and at most 100 ms more; MODE audible:
//       the recording holds WAV there, starting within 100 ms of the line,
//       of its length within 50 ms, correlated above 0.99, and nothing
//       beyond -40 dB elsewhere; MODE silent: the recording (if any) holds
//       nothing beyond -40 dB. Prints what it measured; exit 0 when all
//       holds.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnStop(int) { g_stop = 1; }

double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

void CatchStop() {
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sigaction(SIGTERM, &sa, nullptr);  // no SA_RESTART: reads end
}

int Record(const char* raw_path, const char* times_path) {
  FILE* raw = std::fopen(raw_path, "wb");
  FILE* times = std::fopen(times_path, "w");
  if (!raw || !times) return 1;
  CatchStop();
  uint64_t bytes = 0;
  char buf[4096];
  while (!g_stop) {
    ssize_t n = read(0, buf, sizeof buf);
    if (n <= 0) break;
    double t = NowMs();
    std::fwrite(buf, 1, static_cast<size_t>(n), raw);
    bytes += static_cast<uint64_t>(n);
    std::fprintf(times, "%.2f %llu\n", t,
                 static_cast<unsigned long long>(bytes / 2));
  }
  std::fclose(raw);
  std::fclose(times);
  return 0;
}

int Follow(const char* path, const char* out_path) {
  FILE* out = std::fopen(out_path, "w");
  if (!out) return 1;
  setvbuf(out, nullptr, _IOLBF, 0);
  CatchStop();
  FILE* in = nullptr;
  std::string line;
  while (!g_stop) {
    if (!in) in = std::fopen(path, "r");
    int c;
    while (in && (c = std::fgetc(in)) != EOF) {
      if (c != '\n') {
        line.push_back(static_cast<char>(c));
        continue;
      }
      std::fprintf(out, "%.2f %s\n", NowMs(), line.c_str());
      line.clear();
    }
    if (in) std::clearerr(in);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return 0;
}

int Watch(const char* out_path) {
  Display* d = XOpenDisplay(nullptr);
  FILE* out = std::fopen(out_path, "w");
  if (!d || !out) return 1;
  setvbuf(out, nullptr, _IOLBF, 0);
  CatchStop();
  Window root = DefaultRootWindow(d);
  XWindowAttributes a{};
  XGetWindowAttributes(d, root, &a);
  uint64_t last = 0;
  while (!g_stop) {
    XImage* img =
        XGetImage(d, root, 0, 0, static_cast<unsigned>(a.width),
                  static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    double t = NowMs();
    if (img) {
      uint64_t h = 1469598103934665603ull;
      size_t n = static_cast<size_t>(img->bytes_per_line) * img->height;
      const auto* p = reinterpret_cast<const uint64_t*>(img->data);
      for (size_t i = 0; i < n / 8; ++i) h = (h ^ p[i]) * 1099511628211ull;
      XDestroyImage(img);
      if (h != last) std::fprintf(out, "%.2f\n", t);
      last = h;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  XCloseDisplay(d);
  return 0;
}

// ---- check ----

using quibtest::ReadBytes;

// The samples of an 8-bit mono WAV file's data chunk, as 16-bit signed.
bool ReadWav(const char* path, std::vector<double>& out) {
  std::vector<uint8_t> f;
  if (!ReadBytes(path, f) || f.size() < 12) return false;
  for (size_t i = 12; i + 8 <= f.size();) {
    uint32_t size = f[i + 4] | f[i + 5] << 8 | f[i + 6] << 16 |
                    static_cast<uint32_t>(f[i + 7]) << 24;
    if (size > f.size() - i - 8) return false;
    if (std::memcmp(&f[i], "data", 4) == 0) {
      for (uint32_t k = 0; k < size; ++k)
        out.push_back((f[i + 8 + k] - 128) * 256.0);
      return true;
    }
    i += 8 + size + (size & 1);
  }
  return false;
}

constexpr double kQuiet = 32768 * 0.01;  // -40 dB of full scale

struct Recording {
  std::vector<double> s;
  std::vector<std::pair<double, uint64_t>> times;  // arrival, count
  int rate = 0;
  // When sample i was taken: its read's arrival less what followed it in
  // that read.
  double TimeOf(size_t i) const {
    auto it =
        std::upper_bound(times.begin(), times.end(), i,
                         [](size_t v, const std::pair<double, uint64_t>& e) {
                           return v < e.second;
                         });
    if (it == times.end()) return 0;
    return it->first - (static_cast<double>(it->second) - i) * 1000.0 / rate;
  }
  // The first sample taken at or after time t.
  size_t IndexAt(double t) const {
    size_t lo = 0, hi = s.size();
    while (lo < hi) {
      size_t mid = (lo + hi) / 2;
      if (TimeOf(mid) < t)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  }
};

// The normalised correlation of `clip` with the recording from `at`.
double Correlation(const std::vector<double>& clip,
                   const std::vector<double>& rec, size_t at) {
  double xy = 0, xx = 0, yy = 0;
  for (size_t i = 0; i < clip.size() && at + i < rec.size(); ++i) {
    xy += clip[i] * rec[at + i];
    xx += clip[i] * clip[i];
    yy += rec[at + i] * rec[at + i];
  }
  return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
}

// The clip delayed by `d` samples (|d| <= 1), by windowed-sinc
// interpolation: the recording comes through two resamplings and lies
// between the clip's samples.
std::vector<double> Delayed(const std::vector<double>& clip, double d) {
  constexpr int kHalf = 16;
  double taps[2 * kHalf + 1];
  for (int m = -kHalf; m <= kHalf; ++m) {
    double x = m + d;
    double sinc = x == 0 ? 1 : std::sin(M_PI * x) / (M_PI * x);
    double w = std::fabs(x) > kHalf + 1
                   ? 0
                   : 0.5 + 0.5 * std::cos(M_PI * x / (kHalf + 1));
    taps[m + kHalf] = sinc * w;
  }
  std::vector<double> out(clip.size());
  for (size_t k = 0; k < clip.size(); ++k) {
    double v = 0;
    for (int m = -kHalf; m <= kHalf; ++m) {
      long n = static_cast<long>(k) + m;
      if (n >= 0 && n < static_cast<long>(clip.size()))
        v += clip[n] * taps[m + kHalf];
    }
    out[k] = v;
  }
  return out;
}

// The best correlation of the clip with the recording at `at`, within a
// sample either side.
double BestCorrelation(const std::vector<double>& clip,
                       const std::vector<double>& rec, size_t at) {
  double best = -1;
  for (int i = -16; i <= 16; ++i)
    best = std::max(best, Correlation(Delayed(clip, i / 16.0), rec, at));
  return best;
}

// First and last index whose sample is beyond -40 dB, in [from, to).
bool Loud(const std::vector<double>& s, size_t from, size_t to, size_t& first,
          size_t& last) {
  bool any = false;
  for (size_t i = from; i < to && i < s.size(); ++i) {
    if (std::fabs(s[i]) <= kQuiet) continue;
    if (!any) first = i;
    last = i;
    any = true;
  }
  return any;
}

std::vector<std::string> Lines(const char* path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

int Check(int argc, char** argv) {
  if (argc != 9) return 2;
  bool audible = std::strcmp(argv[2], "audible") == 0;
  std::vector<double> clip;
  if (!ReadWav(argv[3], clip)) {
    std::printf("check: cannot read %s\n", argv[3]);
    return 1;
  }
  Recording rec;
  rec.rate = std::atoi(argv[4]);
  std::vector<uint8_t> raw;
  ReadBytes(argv[5], raw);
  for (size_t i = 0; i + 1 < raw.size(); i += 2)
    rec.s.push_back(static_cast<int16_t>(raw[i] | raw[i + 1] << 8));
  for (const std::string& l : Lines(argv[6])) {
    double t;
    unsigned long long n;
    if (std::sscanf(l.c_str(), "%lf %llu", &t, &n) == 2)
      rec.times.push_back({t, n});
  }
  std::vector<double> changes;
  for (const std::string& l : Lines(argv[8]))
    changes.push_back(std::atof(l.c_str()));
  int failed = 0;
  auto fail = [&](const char* what, double v) {
    std::printf("FAIL: %s (%.1f)\n", what, v);
    failed = 1;
  };

  double clip_ms = clip.size() * 1000.0 / rec.rate;
  size_t cf = 0, cl = 0;
  Loud(clip, 0, clip.size(), cf, cl);
  double clip_loud_ms = (cl - cf) * 1000.0 / rec.rate;
  std::vector<std::pair<size_t, size_t>> played;  // stretches of the fanfare
  int sounds = 0;
  for (const std::string& l : Lines(argv[7])) {
    double t;
    char event[32];
    long ms;
    if (std::sscanf(l.c_str(), "%lf %*s %31s", &t, event) != 2 ||
        std::strcmp(event, "sound") != 0)
      continue;
    const char* m = std::strstr(l.c_str(), " ms=");
    ms = m ? std::atol(m + 4) : 0;
    ++sounds;
    // The lens: the longest time without a change of the picture that
    // takes in the sound's time.
    double still = 0;
    for (size_t i = 1; i < changes.size(); ++i)
      if (changes[i - 1] <= t + ms / 2.0 && changes[i] >= t + ms / 2.0)
        still = changes[i] - changes[i - 1];
    std::printf("sound %d: %ld ms, the lens still for %.0f ms\n", sounds, ms,
                still);
    if (still > ms + 100) fail("the lens stood still too long", still);
    if (still < ms - 20) fail("the lens moved during the sound", still);
    if (!audible) continue;
    if (rec.times.empty()) {
      fail("nothing recorded", 0);
      continue;
    }
    // The fanfare: its first sound beyond -40 dB from the line's time on
    // (less its silent start) places it to a few samples; the whole clip's
    // best match places it exactly.
    size_t onset = 0, unused = 0;
    if (!Loud(rec.s, rec.IndexAt(t - 20), rec.IndexAt(t + 1000), onset,
              unused) ||
        onset < cf + 100) {
      fail("no fanfare within a second of its line", 0);
      continue;
    }
    size_t best = onset - cf;
    double best_c = -2;
    for (size_t at = onset - cf - 100; at < onset - cf + 100; ++at) {
      double c = Correlation(clip, rec.s, at);
      if (c > best_c) best_c = c, best = at;
    }
    double c = BestCorrelation(clip, rec.s, best);
    double start = rec.TimeOf(best);
    size_t f = 0, e = 0;
    bool loud = Loud(rec.s, best, best + clip.size() + 4410, f, e);
    double loud_ms = loud ? (e - f) * 1000.0 / rec.rate : 0;
    std::printf(
        "sound %d: recorded %.1f ms after its line, correlation %.5f, heard "
        "for %.0f ms (the clip %.0f ms of %.0f)\n",
        sounds, start - t, c, loud_ms, clip_loud_ms, clip_ms);
    // The sink takes samples a little ahead of time.
    if (start - t > 100 || start - t < -20)
      fail("the fanfare started late", start - t);
    if (c < 0.99) fail("the fanfare differs from the clip", c);
    if (std::fabs(loud_ms - clip_loud_ms) > 50)
      fail("the fanfare's length", loud_ms);
    played.push_back({best, best + clip.size()});
  }
  if (sounds == 0) fail("no sound line", 0);
  // Silence elsewhere.
  size_t at = 0, worst = 0;
  double peak = 0;
  for (size_t i = 0; i < rec.s.size(); ++i) {
    while (at < played.size() && i >= played[at].second) ++at;
    if (at < played.size() && i >= played[at].first) continue;
    if (std::fabs(rec.s[i]) > peak) peak = std::fabs(rec.s[i]), worst = i;
  }
  if (!rec.s.empty())
    std::printf(
        "recorded %.1f s; outside the fanfares the loudest sample %.0f "
        "(%.1f dB)\n",
        rec.s.size() / static_cast<double>(rec.rate ? rec.rate : 1), peak,
        peak > 0 ? 20 * std::log10(peak / 32768) : -200.0);
  if (peak > kQuiet)
    fail("a sound outside the fanfares, at sample", static_cast<double>(worst));
  return failed;
}

}  // namespace

int main(int argc, char** argv) {
  std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "record" && argc == 4) return Record(argv[2], argv[3]);
  if (cmd == "follow" && argc == 4) return Follow(argv[2], argv[3]);
  if (cmd == "watch" && argc == 3) return Watch(argv[2]);
  if (cmd == "check") return Check(argc, argv);
  if (cmd == "now" && argc == 2) return std::printf("%.0f\n", NowMs()) < 0;
  std::fprintf(stderr, "usage: see the head of sound_probe.cpp\n");
  return 2;
}
