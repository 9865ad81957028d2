/*
 * Draws the field menu's windows and describes the same picture as a key. picture() adds what
 * drawWindows() shows, down to blinking cursors, names and amounts, and picturePartyMenu() does so
 * for drawPartyMenu(). The pairs repeat the same conditions, so a value drawn but left out of the
 * key could change without the key showing it. windowLayer is separate: begin() sends drawing into
 * a transparent texture and end() blends that over the screen.
 */
#include <algorithm>
#include <span>

#include <SDL.h>
#include <fmt/format.h>

#include "cmd/kelplay/play/menus/field_menu_screen.h"
#include "cmd/kelplay/play/menus/inventory_screen.h"
#include "cmd/kelplay/play/menus/member_screen.h"
#include "cmd/kelplay/play/session/play_session.h"
#include "cmd/kelplay/text/text_draw.h"

namespace kelplay {

windowLayer::~windowLayer() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
}

// On false the caller must not go on to end(), which assumes a texture and a switched target.
bool windowLayer::begin(frameSurface& screen) {
  SDL_Renderer* renderer = screen.Renderer();
  if (renderer != renderer_ && texture_ != nullptr) {
    SDL_DestroyTexture(texture_);
    texture_ = nullptr;
  }
  renderer_ = renderer;
  if (texture_ == nullptr) {
    texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, screenWidth,
                                 screenHeight);
    if (texture_ == nullptr) return false;
    // This mode is kept by the texture and takes effect in end(), where alpha 0 lets the screen
    // show through.
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
  }
  if (SDL_SetRenderTarget(renderer, texture_) != 0) return false;
  // Drawing into the layer replaces pixels together with their alpha instead of mixing them with
  // the transparent background.
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
  SDL_RenderClear(renderer);
  return true;
}

void windowLayer::end(frameSurface& screen) {
  SDL_Renderer* renderer = screen.Renderer();
  // A null target is the renderer's default one. It must be restored before the copy, since a
  // texture cannot be copied onto itself.
  SDL_SetRenderTarget(renderer, nullptr);
  SDL_RenderCopy(renderer, texture_, nullptr, nullptr);
}

void fieldMenuScreen::picture(pictureKey& key) {
  const playSession& s = s_;
  const fieldMenu& m = menu_;
  const int menuTicks = s.cursors().menuTicks;
  s.pictureMenuColors(key);
  key.add(m.page);
  const std::vector<std::string> labels = actions();
  key.add(labels.size());
  for (const std::string& label : labels) key.add(label);
  const bool inventory = shownInventory(s) != nullptr;
  key.add(inventory);
  // The cursor blinks just while this window has the input; otherwise the plain row is added, so
  // blinking does not change the key.
  key.add(m.page == fieldMenuPage::fieldActions && !inventory ? menuCursor(menuTicks, m.action) : m.action);
  if (!inventory)
    picturePartyMenu(key, m.party, 52,
                     m.page == fieldParty && !s.screens().find<memberScreen>()->isOpen() ? m.selection : -1);
  key.add(s.scenario() ? s.scenario()->Money : 0);
  key.add(m.words.Currency);
  // The range tests rely on the enum's order, fieldSystem 3 to fieldSaving 6.
  if (m.page >= fieldSystem && m.page <= fieldSaving)
    key.add(m.page == fieldSystem ? menuCursor(menuTicks, m.system) : m.system);
  if (m.page >= fieldSaveSlots && m.page <= fieldSaving) {
    key.add(s.work().offeredSlots());
    key.add(m.page == fieldSaving ? m.selection : menuCursor(menuTicks, m.selection));
    key.add(s.work().extensions.SavePreview);
    s.saving().previews.picture(s, key, m.selection);
  }
  key.add(s.report().notice);
}

void fieldMenuScreen::drawWindows(frameSurface& screen, const menuColors& colors) {
  playSession& s = s_;
  const fieldMenu& m = menu_;
  const std::vector<std::string> labels = actions();
  const int rows = static_cast<int>(labels.size());
  const bool actionsActive = m.page == fieldMenuPage::fieldActions && !shownInventory(s);
  drawMenuList(screen, s.drawing().font, screenRect{52, 52, 164, 68 + menuLineHeight * rows}, labels,
               actionsActive ? menuCursor(s.cursors().menuTicks, m.action) : m.action, colors);
  if (!shownInventory(s))
    drawPartyMenu(screen, m.party, 52,
                  m.page == fieldParty && !s.screens().find<memberScreen>()->isOpen() ? m.selection : -1,
                  colors);

  const std::string money = fmt::format("{}{}", s.scenario() ? s.scenario()->Money : 0, m.words.Currency);
  // The text ends at x = 576 but starts no further left than 513 - w. With 8-pixel digits and w =
  // 16, six digits make 64 pixels and start at 512; ten make 96 and would start at 480, so they
  // are held at 497.
  const int w = textWidth(m.words.Currency);
  colors.frame(screen, screenRect{508 - w, 292, 588, 332});
  drawText(s.drawing().font, screen, money, std::max(513 - w, 576 - textWidth(money)), 304, colors.text);

  if (m.page >= fieldSystem && m.page <= fieldSaving) {
    drawMenuList(screen, s.drawing().font, screenRect{68, 140, 164, 228}, fieldSystemLabels,
                 m.page == fieldSystem ? menuCursor(s.cursors().menuTicks, m.system) : m.system, colors);
  }
  if (m.page >= fieldSaveSlots && m.page <= fieldSaving) {
    const int n = s.work().offeredSlots();
    // n must not exceed the number of labels, as first() does not check it.
    const std::span<const std::string> slotLabels = std::span(saveSlotLabels).first(static_cast<size_t>(n));
    if (m.page == fieldLoadSlots) {
      // A long list moves up so that its frame ends at 384 at the lowest: rows 240 pixels high in
      // total give a top of 128 and a bottom of 128 + 240 + 16 = 384.
      const int top = std::min(196, 368 - menuLineHeight * n);
      drawMenuList(screen, s.drawing().font, screenRect{76, top, 188, top + menuLineHeight * n + 16},
                   slotLabels, menuCursor(s.cursors().menuTicks, m.selection), colors);
    } else {
      drawMenuList(screen, s.drawing().font, screenRect{76, 172, 188, 188 + menuLineHeight * n}, slotLabels,
                   m.page == fieldSaving ? m.selection : menuCursor(s.cursors().menuTicks, m.selection),
                   colors);
    }
    s.saving().previews.draw(s, screen, colors, m.selection);
  }
}

// Gives the member's place counted from 1, or 0 when not yet picked. The order holds member
// numbers, so the row is first turned into one through Party: with Party {0, 1, 2, 3} and order
// {1, 3}, row 3 gives 2 and row 0 gives 0.
int fieldMenuScreen::orderPlace(int i) const {
  const kelmo::Scenario* scenario = s_.scenario();
  if (!menu_.order || !scenario || i < 0 || static_cast<size_t>(i) >= scenario->Party.size()) return 0;
  const std::vector<int>& order = *menu_.order;
  auto at = std::find(order.begin(), order.end(), scenario->Party[static_cast<size_t>(i)]);
  return at == order.end() ? 0 : static_cast<int>(at - order.begin()) + 1;
}

std::string fieldMenuScreen::partyState(const kelmo::Fighter& f) const {
  // A condition outside the word list, negative included, shows the level instead, padded to two
  // places: level 5 gives "Ｌ 5".
  const int condition = f.Condition();
  return condition >= 0 && static_cast<size_t>(condition) < menu_.words.Conditions.size()
             ? menu_.words.Conditions[static_cast<size_t>(condition)]
             : fmt::format("Ｌ{:2d}", f.Level);
}

void fieldMenuScreen::picturePartyMenu(pictureKey& key, std::span<const kelmo::Fighter> party, int top,
                                       int selected) const {
  key.add(top);
  key.add(party.size());
  key.add(selected >= 0 ? menuCursor(s_.cursors().menuTicks, selected) : -1);
  for (size_t i = 0; i < party.size(); i++) {
    const kelmo::Fighter& f = party[i];
    key.add(orderPlace(static_cast<int>(i)));
    key.add(f.Name);
    key.add(partyState(f));
    for (std::int64_t v : {f.HP, f.MaxHP, f.MP, f.MaxMP}) key.add(v);
  }
}

void fieldMenuScreen::drawPartyMenu(frameSurface& screen, std::span<const kelmo::Fighter> party, int top,
                                    int selected, const menuColors& colors) {
  playSession& s = s_;
  const int n = static_cast<int>(party.size());
  colors.frame(screen, screenRect{196, top, 588, top + menuLineHeight * n + 16});
  const int cursor = selected >= 0 ? menuCursor(s.cursors().menuTicks, selected) : -1;
  for (int i = 0; i < n; i++) {
    const kelmo::Fighter& f = party[static_cast<size_t>(i)];
    const int y = top + menuLineHeight * i + 12;
    if (i == cursor) drawMenuCursor(screen, 209, top + menuLineHeight * i + 13, colors.text);
    if (const int place = orderPlace(i); place > 0)
      drawText(s.drawing().font, screen, fmt::format("{}", place), 200, y, colors.text);
    drawText(s.drawing().font, screen, f.Name, 224, y, colors.text);
    drawText(s.drawing().font, screen, partyState(f), 360, y, colors.text);
    // Fixed widths keep the columns apart: nine 8-pixel characters from 424 end at 496, before the
    // MP column at 512.
    drawText(s.drawing().font, screen, fmt::format("{:4d}/{:4d}", f.HP, f.MaxHP), 424, y, colors.text);
    drawText(s.drawing().font, screen, fmt::format("{:3d}/{:3d}", f.MP, f.MaxMP), 512, y, colors.text);
  }
}

}  // namespace kelplay
