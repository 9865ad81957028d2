#pragma once

// The message history; whether it is kept is a comfort switch.

#include <string>
#include <vector>

#include "internal/classic/windows.h"

namespace classic {

struct historyState {
  bool inEvent = false;
  bool pageShown = false;
  std::vector<std::vector<std::string>> history;
  int eventNumber = 0;
  int historyOf = 0;
  bool historyAsked = false;
  bool historyHeld = false;
  int askedAt = 0;
};

// The pages of the latest event and the History button's request.
class historyRoom {
 public:
  void beginEvent() {
    ++state.eventNumber;
    state.inEvent = true;
    state.pageShown = false;
  }
  void endEvent() { state.inEvent = false; }
  bool inEvent() const { return state.inEvent; }
  // A page shown outside an event is never kept.
  void pageShown() { state.pageShown = state.inEvent; }
  // Only the press counts, not the button kept down; it is asked for only while the history is kept.
  void noteButton(bool down, bool keep, int clock);
  // A request at most historyRequestUpdates old; it is served at most once.
  bool requested(int clock);
  void forgetRequest() { state.historyAsked = false; }
  // A new event's history replaces the last one's only when it is opened.
  void start();
  // Keeps the message window's page if it was shown in the event and not kept yet.
  void remember(const Window& page);
  bool empty() const { return state.history.empty(); }
  // The kept pages' lines, an empty line between two pages.
  std::vector<std::string> text() const;

 private:
  classic::historyState state;

  friend struct taskProbe;
};

}  // namespace classic
