#pragma once

namespace classic {

// The comfort switches: extensions of the works' own behaviour that the user turns on in the settings.
// Game's setters set them after New and before the first Update; they stay for the rest of the play,
// and every one starts off.
struct Comforts {
  double menuOpacity = 0;  // above 0: menus drawn over the field at this opacity
  bool smoothWalk = false;
  bool placeFirst = false;
  int extraSlots = 0;  // save slots beyond the fourth, 0 to 4
  bool previewSaves = false;
  bool shopComfort = false;
  bool equipComfort = false;
  bool levelUpHeal = false;
  bool retryDefeat = false;
  bool battleComfort = false;
  bool itemHelp = false;
  bool magicHelp = false;
  bool cancelIsNo = false;
  bool waitMark = false;
  bool walkFacing = false;
  bool turnToPlayer = false;
  bool keepHistory = false;

  friend bool operator==(const Comforts&, const Comforts&) = default;
};

}  // namespace classic
