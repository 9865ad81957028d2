#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "cmd/kelplay/play/menus/field_menu.h"
#include "cmd/kelplay/play/menus/field_result.h"
#include "cmd/kelplay/play/session/play_screen.h"
#include "cmd/kelplay/play/session/save_writer.h"

namespace kelplay {

struct menuColors;
class playSession;

// The field menu with its system and save pages; on a screen of its own unless it is see-through.
class fieldMenuScreen final : public playScreen {
 public:
  explicit fieldMenuScreen(playSession& s) : s_(s) {}
  screenLayer layer() const override { return screenLayer::fieldMenu; }
  bool up() const override;
  bool coversField() const override;
  base::Status update(const frameInput& input) override;
  void draw(frameSurface& screen) override;
  void picture(pictureKey& key) override;
  void drawAbove(frameSurface& screen) override;
  void fieldLeft() override { close(); }
  std::optional<pageKeys> keys(controls::Buttons pressed) const override;

  fieldMenu& menu() { return menu_; }
  const fieldMenu& menu() const { return menu_; }
  bool isOpen() const { return menu_.page != fieldClosed; }
  // The whole menu, a member's pages with it.
  void close();

  // Cancel or Menu on the walking field asks for the menu, which opens once the walk's step has ended;
  // true when it opened in this frame.
  bool openOnKey(controls::Buttons pressed);
  // A request still waiting for the step to end, which holds the walk back.
  bool queued() const { return queued_; }
  void dropQueued() { queued_ = false; }

  // Waits for a save still being written; its failure is printed.
  void waitForSave(std::ostream& errors);
  // The save page waits for the writer, and leaving the work for its result.
  void write(std::unique_ptr<saveWriter> writer);
  bool writing() const { return saveDone_ != nullptr; }
  // Whether the save being written, if any, reports within the time; the next update takes the report.
  bool writtenWithin(std::chrono::steady_clock::duration within) const {
    return !saveDone_ || saveDone_->comesWithin(within);
  }

  std::vector<std::string> actions() const;
  // selected is the party row with the cursor, -1 for none.
  void drawPartyMenu(frameSurface& screen, std::span<const kelmo::Fighter> party, int top, int selected,
                     const menuColors& colors);
  // What drawPartyMenu shows, for a picture key.
  void picturePartyMenu(pictureKey& key, std::span<const kelmo::Fighter> party, int top, int selected) const;

  // One frame of a busy result window over the menu, keeping the travel step it hands up.
  void updateResult(fieldResult& result, bool fast);
  // The move a result window handed up in this frame, if any, once the menus are done with the frame.
  void runTravel();

 private:
  base::Status choose(controls::Buttons pressed);
  // Copies the save image and starts its writer.
  void startSave();
  void drawWindows(frameSurface& screen, const menuColors& colors);
  // The 1-based place of the party's member i in the order being chosen; 0 for none.
  int orderPlace(int i) const;
  // The condition word of the member, or its level when it has none.
  std::string partyState(const kelmo::Fighter& f) const;

  playSession& s_;
  fieldMenu menu_;
  bool queued_ = false;
  std::unique_ptr<saveWriter> saveDone_;  // the save being written
  // A move closes the menus that own the result window, so it waits for their frame to end.
  std::optional<travelStep> departure_;
};

void openFieldMenu(playSession& s);
// The field menu of a play whose screens are pushed.
fieldMenu& fieldMenuOf(playSession& s);
const fieldMenu& fieldMenuOf(const playSession& s);

}  // namespace kelplay
