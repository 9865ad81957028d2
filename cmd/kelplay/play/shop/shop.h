#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/kelplay/text/menu_grid.h"
#include "cmd/kelplay/text/menu_window.h"
#include "internal/controls/buttons.h"
#include "internal/kelmo/items.h"
#include "internal/kelmo/wording.h"

namespace kelmo {
struct Scenario;
}

namespace kelplay {

enum shopPage : std::uint8_t { shopActions = 0, shopBuy = 1, shopSell = 2, shopConfirm = 3, shopEquip = 4 };

inline const std::array<std::string, 3> shopActionLabels{"買う", "売る", "やめる"};
inline const std::array<std::string, 2> shopAnswerLabels{"はい", "いいえ"};
inline constexpr char shopWearerQuestion[] = "誰が装備しますか？";
inline constexpr char shopEquipLater[] = "装備はメニューから行えます";
inline constexpr char shopEquipped[] = "装備しました";
inline constexpr char shopLaterLabel[] = "あとで";
inline constexpr char shopPartyUnread[] = "パーティーを読み込めません";

inline constexpr screenRect loweredDialog{84, 308, 556, 392};
inline constexpr int balanceTop = 308;
inline constexpr int sellStockHeight = 136;
inline constexpr int shopTableFloor = 240;
inline constexpr int shopListWidth = 216;
inline constexpr int shopListMargin = 12;
inline constexpr int shopHelpLines = 2;
inline constexpr int shopHelpLeast = 4;
inline constexpr int shopHelpGap = 8;
inline constexpr int compareNameWidth = 128;
inline constexpr int compareStatWidth = 52;
inline constexpr int compareCursorWidth = 16;
inline constexpr int badgeSize = 16;
inline constexpr int badgeGap = 8;
inline constexpr int ownedHeight = 40;
inline constexpr int noWearer = -1;

// The party's names and the stat captions, for comparing gear.
struct shopCompare {
  std::vector<std::string> names;  // trailing blanks and ideographic spaces removed
  std::array<std::string, 4> stats;
};

enum fit : std::uint8_t { cannotWear = 0, wearing = 1, canWear = 2 };

struct gearRow {
  std::string name;
  kelplay::fit fit = cannotWear;
  std::array<int, 4> change{};  // only for canWear
};

// Who wears the piece just bought: the member indexes, then the member count for "later".
struct wearerChoice {
  std::uint8_t item = 0;
  std::vector<int> choices;
  int at = 0;
};

struct shopHelp {
  std::vector<std::string> lines;  // at most shopHelpLines
  screenRect area;
  int dialogueTop = kelplay::dialogueTop;
};

struct shopLayout {
  screenRect dialog{84, kelplay::dialogueTop, 556, 364};
  int balance = balanceTop;
  screenRect stock{148, 52, 556, 52 + sellStockHeight};
  int tableTop = 164;
  int floor = shopTableFloor;
  std::optional<shopHelp> help;
};

// The open shop.
struct shopView {
  shopPage page = shopActions;
  int selected = 0;  // the action list's and the goods' cursor
  menuGrid sellGrid;
  bool refusing = false;  // the sale confirmation's cursor is on "いいえ"
  kelmo::ShopWords words;
  std::vector<kelmo::Item> catalog;
  std::vector<kelmo::StockItem> items;  // the goods on the buy page, else the party's inventory
  std::string message;                  // shown instead of the pages until a key is pressed
  std::optional<shopCompare> compare;   // only with the comfort switch on
  wearerChoice wearer;

  const kelmo::Item& item(int id) const { return kelmo::itemDefinition(catalog, id); }
  // The entry under the cursor of the buy list or the sell grid, if any.
  const kelmo::StockItem* underCursor() const;
  // Some entry of the current list is equipment.
  bool sellsEquipment() const;

  void openList(const kelmo::Scenario& scenario, shopPage to);
  void answer(kelmo::Scenario& scenario, controls::Buttons pressed);
  std::vector<gearRow> compareGear(const kelmo::Scenario& scenario, int id) const;
  void offerEquip(const kelmo::Scenario& scenario, int id);
  void chooseWearer(kelmo::Scenario& scenario, controls::Buttons pressed);
  // The item whose help shows, if any.
  const kelmo::Item* helpItem() const;
};

// How many pieces of the item the party carries, not counting those worn.
int owned(const kelmo::Scenario& scenario, int id);

// The help window's place below a list ending at listBottom, and the dialogue's top below it.
std::pair<screenRect, int> shopHelpArea(int left, int right, int listBottom, int lines);

// A sale pays half the catalogue price, rounded down, but at least 1.
std::uint32_t salePrice(std::uint32_t price);

// The text without trailing blanks and ideographic spaces.
std::string trimBlanks(std::string_view text);

}  // namespace kelplay
