#pragma once

#include <string>

#include "cmd/kelplay/ground/window.h"

namespace kelplay {

// A window that stays put and is never shown: for application objects that only draw.
struct stillWindow final : shellWindow {
  bool Focused() const override { return true; }
  bool Fullscreen() const override { return false; }
  void SetFullscreen(bool) override {}
  bool CursorShown() const override { return false; }
  void ShowCursor(bool) override {}
  point CursorPosition() const override { return {}; }
  void SetTitle(const std::string&) override {}
};

}  // namespace kelplay
