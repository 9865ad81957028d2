#pragma once

#include <span>

namespace testkit {

// The frequency of a periodic signal, from the first and last of its rising crossings of its mean,
// each placed between samples by linear interpolation; 0 when it crosses fewer than twice.
double Frequency(std::span<const double> samples, double sampleRate);

// The largest magnitude about the mean.
double Swing(std::span<const double> samples);

}  // namespace testkit
