// Synthesizes Quib's bounce fanfare: about 7.8 seconds of brass in C major,
// a lead trumpet, a second trumpet in harmony on the long notes and a horn
// bass, with a touch of room. Written as a RIFF "WAVE" file of 8-bit mono
// PCM at 22050 Hz with a "fact" chunk, 171,086 samples.
//
//   make_fan [OUT.wav]     (default resources/fan.wav)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr int kSamples = 171086;
constexpr double kPi = 3.14159265358979323846;

// Frequency of a note given in semitones from middle C.
double Pitch(int semitones) {
  return 261.6255653 * std::pow(2.0, semitones / 12.0);
}

enum : int {
  G3 = -5,
  C4 = 0,
  D4 = 2,
  E4 = 4,
  F4 = 5,
  G4 = 7,
  A4 = 9,
  B4 = 11,
  C5 = 12,
  D5 = 14,
  E5 = 16,
  F5 = 17,
  G5 = 19,
  REST = 1000
};

struct Note {
  int pitch;
  double beats;
};

// One brass note added into `out` from `start` seconds on: harmonics whose
// brightness follows the loudness, a small scoop up to pitch at the attack
// and a vibrato on long notes.
void Brass(std::vector<double>& out, double start, double length, int note,
           double loud) {
  const double f0 = Pitch(note);
  const double attack = 0.035, release = 0.07;
  int first = int(start * kRate);
  int count = int((length + release) * kRate);
  double phase[12] = {};
  for (int i = 0; i < count && first + i < kSamples; i++) {
    double t = double(i) / kRate;
    double env;
    if (t < attack)
      env = t / attack;
    else if (t < length)
      env = 0.82 + 0.18 * std::exp(-(t - attack) * 9.0);
    else
      env = (0.82 + 0.18 * std::exp(-(length - attack) * 9.0)) *
            std::max(0.0, 1 - (t - length) / release);
    double scoop = 1.0 - 0.025 * std::exp(-t / 0.025);
    double vib = 1.0;
    if (length > 0.5 && t > 0.25)
      vib +=
          0.006 * std::min(1.0, (t - 0.25) / 0.3) * std::sin(2 * kPi * 5.4 * t);
    double f = f0 * scoop * vib;
    double s = 0;
    for (int k = 1; k <= 12; k++) {
      if (f * k > kRate / 2.2) break;
      phase[k - 1] += 2 * kPi * f * k / kRate;
      double bright = std::pow(env, 0.6 + 0.28 * k);
      s += std::sin(phase[k - 1]) * bright / std::pow(k, 0.7);
    }
    out[first + i] += s * loud;
  }
}

// A soft drum hit: a falling sine with a little noise.
void Drum(std::vector<double>& out, double start, double loud) {
  int first = int(start * kRate);
  uint32_t seed = 12345u + uint32_t(first);
  double phase = 0;
  for (int i = 0; i < kRate / 3 && first + i < kSamples; i++) {
    double t = double(i) / kRate;
    phase += 2 * kPi * (110 * std::exp(-t * 6) + 55) / kRate;
    seed = seed * 1664525u + 1013904223u;
    double noise = (int32_t(seed) / 2147483648.0);
    out[first + i] += loud * std::exp(-t * 11) *
                      (std::sin(phase) + 0.25 * noise * std::exp(-t * 40));
  }
}

void Put16(FILE* f, uint32_t v) {
  std::fputc(v & 0xFF, f);
  std::fputc((v >> 8) & 0xFF, f);
}
void Put32(FILE* f, uint32_t v) {
  Put16(f, v & 0xFFFF);
  Put16(f, v >> 16);
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "resources/fan.wav";
  std::vector<double> mix(kSamples, 0.0);

  const double beat = 0.2;  // seconds per beat
  const Note lead[] = {
      {G4, 0.75}, {G4, 0.25}, {G4, 0.75}, {G4, 0.25}, {C5, 3},   {REST, 1},
      {G4, 1},    {C5, 1},    {E5, 3},    {REST, 1},  {D5, 1},   {E5, 1},
      {F5, 1},    {E5, 2},    {D5, 1},    {C5, 3},    {REST, 1}, {G4, 0.75},
      {G4, 0.25}, {C5, 0.75}, {E5, 0.25}, {G5, 12}};
  // the second trumpet, a third or sixth below on the held notes
  const Note second[] = {{REST, 2}, {E4, 3}, {REST, 3}, {C5, 3},   {REST, 4},
                         {C5, 2},   {B4, 1}, {E4, 3},   {REST, 3}, {E5, 12}};
  // the horn bass, an octave under the tonic and the dominant
  const Note bass[] = {{REST, 2},    {C4 - 12, 3}, {REST, 3},    {C4 - 12, 3},
                       {REST, 1},    {G3 - 12, 3}, {C4 - 12, 2}, {G3 - 12, 1},
                       {C4 - 12, 3}, {REST, 3},    {C4 - 12, 12}};

  auto play = [&](const Note* notes, size_t n, double loud, int shift) {
    double t = 0.05;
    for (size_t i = 0; i < n; i++) {
      double len = notes[i].beats * beat;
      if (notes[i].pitch != REST) {
        double hold = std::min(len * 0.9, double(kSamples) / kRate - t - 0.3);
        if (hold > 0) Brass(mix, t, hold, notes[i].pitch + shift, loud);
      }
      t += len;
    }
  };
  play(lead, std::size(lead), 0.55, 0);
  play(second, std::size(second), 0.32, 0);
  play(bass, std::size(bass), 0.4, 0);
  // drums on the long notes and a roll into the last chord
  for (double b : {2.0, 8.0, 18.0}) Drum(mix, 0.05 + b * beat, 0.5);
  for (int i = 0; i < 6; i++)
    Drum(mix, 0.05 + (22.0 + i * 0.33) * beat, 0.25 + i * 0.05);
  Drum(mix, 0.05 + 24.0 * beat, 0.8);

  // a little room: three feedback-free echoes
  std::vector<double> room = mix;
  const int delays[] = {kRate * 37 / 1000, kRate * 71 / 1000,
                        kRate * 113 / 1000};
  const double gains[] = {0.22, 0.15, 0.1};
  for (int d = 0; d < 3; d++)
    for (int i = delays[d]; i < kSamples; i++)
      room[i] += mix[i - delays[d]] * gains[d];

  // fade the tail out and scale to the 8-bit range with a soft limit
  double peak = 1e-9;
  for (double v : room) peak = std::max(peak, std::fabs(v));
  std::vector<uint8_t> pcm(kSamples);
  for (int i = 0; i < kSamples; i++) {
    double t = double(i) / kRate, end = double(kSamples) / kRate;
    double fade = std::clamp((end - t) / 1.2, 0.0, 1.0);
    double v = std::tanh(room[i] / peak * 1.3) / std::tanh(1.3) * fade;
    pcm[i] = uint8_t(std::clamp(std::lround(128 + v * 120), 0L, 255L));
  }

  FILE* f = std::fopen(path, "wb");
  if (!f) {
    std::perror(path);
    return 1;
  }
  const uint32_t riffSize = 4 + (8 + 16) + (8 + 4) + (8 + kSamples);
  std::fwrite("RIFF", 1, 4, f);
  Put32(f, riffSize);
  std::fwrite("WAVE", 1, 4, f);
  std::fwrite("fmt ", 1, 4, f);
  Put32(f, 16);
  Put16(f, 1);      // PCM
  Put16(f, 1);      // mono
  Put32(f, kRate);  // samples per second
  Put32(f, kRate);  // bytes per second
  Put16(f, 1);      // block alignment
  Put16(f, 8);      // bits per sample
  std::fwrite("fact", 1, 4, f);
  Put32(f, 4);
  Put32(f, kSamples);
  std::fwrite("data", 1, 4, f);
  Put32(f, kSamples);
  bool ok = std::fwrite(pcm.data(), 1, pcm.size(), f) == pcm.size();
  if (std::fclose(f) != 0 || !ok) {
    std::perror(path);
    return 1;
  }
  std::printf("%s: %d samples, %.2f s\n", path, kSamples,
              double(kSamples) / kRate);
  return 0;
}
