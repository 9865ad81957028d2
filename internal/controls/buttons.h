#pragma once

#include <cstdint>

namespace controls {

// The logical buttons that the player's screens read, from keys and pads alike.
enum Buttons : std::uint32_t {
  Up = 1,
  Right = 2,
  Down = 4,
  Left = 8,
  Confirm = 0x10,
  Cancel = 0x20,
  Menu = 0x40,
  Shift = 0x80,
  History = 0x100,
};

// The physical buttons of a pad, named after the PlayStation layout. The direction bits have the same
// values as those of Buttons.
enum PadButtons : std::uint32_t {
  PadUp = 1,
  PadRight = 2,
  PadDown = 4,
  PadLeft = 8,
  PadSquare = 0x10,
  PadCross = 0x20,
  PadCircle = 0x40,
  PadTriangle = 0x80,
  PadL1 = 0x100,
  PadR1 = 0x200,
  PadOptions = 0x400,
};

inline constexpr std::uint32_t padDirections = 15;
// The DualSense reader's mark that reports are arriving; never a button.
inline constexpr std::uint32_t receivedReport = 0x80000000;

// Set operations that keep the set's type, so logical and pad buttons do not mix unnoticed.
#define CONTROLS_SET_OPERATORS(T)                                                    \
  constexpr T operator|(T a, T b) { return T(std::uint32_t(a) | std::uint32_t(b)); } \
  constexpr T operator&(T a, T b) { return T(std::uint32_t(a) & std::uint32_t(b)); } \
  constexpr T operator^(T a, T b) { return T(std::uint32_t(a) ^ std::uint32_t(b)); } \
  constexpr T operator~(T a) { return T(~std::uint32_t(a)); }                        \
  constexpr T& operator|=(T& a, T b) { return a = a | b; }                           \
  constexpr T& operator&=(T& a, T b) { return a = a & b; }                           \
  constexpr T& operator^=(T& a, T b) { return a = a ^ b; }
CONTROLS_SET_OPERATORS(Buttons)
CONTROLS_SET_OPERATORS(PadButtons)
#undef CONTROLS_SET_OPERATORS

}  // namespace controls
