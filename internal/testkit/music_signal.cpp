/*
 * Measures the pitch and swing of a test signal about its mean, so a constant offset changes
 * neither.
 */
#include "internal/testkit/music_signal.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace testkit {

namespace {
double mean(std::span<const double> s) {
  return s.empty() ? 0 : std::accumulate(s.begin(), s.end(), 0.0) / static_cast<double>(s.size());
}
}  // namespace

double Frequency(std::span<const double> samples, double sampleRate) {
  double m = mean(samples);
  double first = -1, last = -1;
  long crossings = 0;
  for (size_t i = 1; i < samples.size(); ++i) {
    double a = samples[i - 1] - m, b = samples[i] - m;
    if (a < 0 && b >= 0) {
      // With a = -1 and b = 3 between samples 4 and 5, t is 4.25.
      double t = static_cast<double>(i - 1) + (-a) / (b - a);
      if (crossings == 0) first = t;
      last = t;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  // n crossings span n - 1 periods: 5 of them over 400 samples at 44100 Hz give 441 Hz.
  return static_cast<double>(crossings - 1) / (last - first) * sampleRate;
}

double Swing(std::span<const double> samples) {
  double m = mean(samples), peak = 0;
  for (double v : samples) peak = std::max(peak, std::fabs(v - m));
  return peak;
}

}  // namespace testkit
