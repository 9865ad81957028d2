/*
 * Moves the walking field's menu from page to page on key presses. openFieldMenu() loads the party
 * before it touches the menu, and choose() then takes one frame's buttons at a time: actions lead
 * to the party, inventory or system pages, and system leads to the slots. A save is turned into
 * bytes at once and handed to a saveWriter, which choose() polls on later frames. The row numbers
 * of actions() double as action codes, so the two must change together.
 */
#include "cmd/kelplay/play/menus/field_menu.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "cmd/kelplay/play/menus/field_menu_screen.h"
#include "cmd/kelplay/play/menus/inventory_screen.h"
#include "cmd/kelplay/play/menus/member_screen.h"
#include "cmd/kelplay/play/session/play_session.h"

namespace kelplay {

using namespace controls;

// The place in this list is the action number: order is row 3 when offered, and system is the last
// row, 4 in the full menu but 3 in the reduced one.
std::vector<std::string> fieldMenuScreen::actions() const {
  std::vector<std::string> labels{menu_.words.Items, menu_.words.Magic, "装備"};
  if (!s_.scenario() || !s_.scenario()->ReducedMenu()) labels.push_back("並び替え");
  labels.push_back("システム");
  return labels;
}

void openFieldMenu(playSession& s) {
  auto party = s.scenario()->LoadParty(*s.work().data);
  if (!party) {
    s.report().failed("パーティーを読み込めません", party.error());
    return;
  }
  fieldMenuScreen& screen = *s.screens().find<fieldMenuScreen>();
  screen.close();
  fieldMenu& m = screen.menu();
  m.page = fieldMenuPage::fieldActions;
  m.party = std::move(*party);
  m.words = kelmo::LoadMenuWords(s.work().data.get());
  s.cursors().lists.openMenu();
  s.report().notice.clear();
  s.scenario()->Effect = menuOpenEffect;
}

base::Status fieldMenuScreen::choose(Buttons pressed) {
  playSession& s = s_;
  fieldMenu& m = menu_;
  // The page takes no input until the writer has finished. poll() gives nothing while it is still
  // at work; once it gives a status, the slot's stored preview is dropped whether or not the save
  // succeeded.
  if (m.page == fieldSaving) {
    if (!saveDone_) {
      m.page = fieldMenuPage::fieldActions;
    } else if (std::optional<base::Status> st = saveDone_->poll()) {
      saveDone_.reset();
      s.saving().previews.forget(m.slot);
      m.page = fieldMenuPage::fieldActions;
      if (!st->ok()) s.report().failed("セーブできません", st->error());
    }
    return base::Ok();
  }
  if (pressed & (Cancel | Menu)) {
    if (m.page == fieldMenuPage::fieldActions) {
      close();
      s.report().notice.clear();
    } else {
      // Backing out of a slot page skips the system page, and a half-chosen order is dropped.
      m.page = fieldMenuPage::fieldActions;
      m.order.reset();
    }
    return base::Ok();
  }

  const bool confirm = (pressed & Confirm) != 0;
  const int partySize = static_cast<int>(m.party.size());
  switch (m.page) {
    case fieldMenuPage::fieldActions: {
      const int rows = static_cast<int>(actions().size());
      cycleMenuRow(m.action, rows, pressed);
      if (!confirm) break;
      s.report().notice.clear();
      if (m.action == 0) {
        if (base::Status st = s_.screens().find<inventoryScreen>()->open(); !st.ok())
          s.report().failed("道具を読み込めません", st.error());
      } else if (m.action == rows - 1) {
        m.page = fieldSystem;
        m.system = 0;
      } else if (partySize > 0) {
        m.page = fieldParty;
        // The remembered row may come from a larger party: 3 in a party of two becomes min(3, 1) =
        // 1.
        m.selection = std::min(s.cursors().lists.member, partySize - 1);
      }
      break;
    }
    case fieldParty:
      if (partySize == 0) break;
      cycleMenuRow(m.selection, partySize, pressed);
      s.cursors().lists.member = m.selection;
      if (!confirm) break;
      if (m.action == 1 && !m.party[static_cast<size_t>(m.selection)].CanUseSpells()) {
        m.page = fieldMenuPage::fieldActions;
      } else if (m.action == 1 || m.action == 2) {
        if (base::Status st = s.screens().find<memberScreen>()->open(m.selection); !st.ok())
          s.report().failed("データを読み込めません", st.error());
      } else if (m.action == 3 && !s.scenario()->ReducedMenu()) {
        choosePartyOrder(s_, m.selection);
      }
      break;
    case fieldSystem:
      cycleMenuRow(m.system, static_cast<int>(fieldSystemLabels.size()), pressed);
      if (!confirm) break;
      if (m.system == 2) {
        s.view().leaveTicks = 1;
      } else {
        s.readSaveSlots();
        m.selection = 0;
        m.page = m.system == 0 ? fieldSaveSlots : fieldLoadSlots;
      }
      break;
    case fieldSaveSlots:
      cycleMenuRow(m.selection, s.work().offeredSlots(), pressed);
      if (!confirm) break;
      m.slot = m.selection;
      startSave();
      break;
    case fieldLoadSlots: {
      cycleMenuRow(m.selection, s.work().offeredSlots(), pressed);
      if (!confirm) break;
      // Set before the attempt, so an empty slot and a failed load both end on the actions page.
      m.page = fieldMenuPage::fieldActions;
      const std::string name = s.saving().slots[static_cast<size_t>(m.selection)];
      if (name.empty()) break;
      if (base::Status st = s_.resume(name); !st.ok()) {
        s.report().failed("データを開けません", st.error());
        break;
      }
      // The saved game starts on its own field, without the old game's windows.
      close();
      s.drawing().picture.reset();
      break;
    }
    default:
      break;
  }
  return base::Ok();
}

void fieldMenuScreen::startSave() {
  playSession& s = s_;
  fieldMenu& m = menu_;
  auto bytes = s.scenario()->MarshalSave();
  if (!bytes) {
    m.page = fieldMenuPage::fieldActions;
    s.report().failed("セーブできません", bytes.error());
    return;
  }
  // An existing file keeps its name; an empty slot gets one counted from 1, so slot 0 is
  // SAVE1.DAT.
  const std::string& found = s.saving().slots[static_cast<size_t>(m.slot)];
  std::string name = found.empty() ? fmt::format("SAVE{}.DAT", m.slot + 1) : found;
  m.page = fieldSaving;
  write(std::make_unique<saveWriter>(s.saving().saveDir, std::move(name), std::move(*bytes)));
}

void playSession::waitForSave(std::ostream& errors) {
  // The screen is looked up by type, and without one there is nothing to wait for.
  if (fieldMenuScreen* m = screens_.find<fieldMenuScreen>()) m->waitForSave(errors);
}

}  // namespace kelplay
