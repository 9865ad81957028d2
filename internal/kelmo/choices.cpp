/*
 * Opens the questions and shops that event commands ask for. The handlers fill the fields that
 * describe the window; for a question they also hand the branch group to the machine, under which
 * the answer is looked up later. Option and stock records that follow a command are taken from the
 * script here.
 */
#include <fmt/format.h>

#include "internal/kelmo/dialogue.h"
#include "internal/kelmo/event_machine.h"
#include "internal/kelmo/scenario.h"
#include "internal/kelmo/script.h"
#include "internal/kelmo/text.h"
#include "internal/kelmo/wording.h"

namespace kelmo {

namespace {

constexpr int maxOptions = 4;
constexpr size_t maxStock = 6;

}  // namespace

base::Result<bool> Scenario::eventChoice(std::uint8_t op, std::uint8_t group) {
  Options.clear();
  CancelOption = 1;
  if (op == code(opcode::choose)) {
    CancelOption = -1;
    while (Options.size() < maxOptions && machine->nextIs(code(opcode::option))) {
      BASE_ASSIGN_OR_RETURN(command option, takeCommand(machine->rest()));
      machine->skip(option.length);
      std::string label = textField(option.operands);
      // A leading dot marks the option that cancelling picks and is cut from the label. Without
      // one CancelOption stays -1.
      if (!label.empty() && label[0] == '.') {
        CancelOption = static_cast<int>(Options.size());
        label.erase(0, 1);
      }
      Options.push_back(std::move(label));
    }
    if (Options.empty()) return base::Error::New("choice has no options");
  }
  Choice = true;
  machine->ask(group);
  Message = talk->last();
  return true;
}

base::Result<bool> Scenario::eventShop(std::uint8_t op) {
  ShopRequest shop;
  if (op == code(opcode::shopSelling)) {
    shop.AcceptsSales = true;
    shop.SellOnly = true;
  } else {
    shop.AcceptsSales = op == code(opcode::shop);
    // A seventh entry would stay in the script, where execute passes it over.
    while (shop.Stock.size() < maxStock && machine->nextIs(code(opcode::stockItem))) {
      auto entry = takeCommand(machine->rest());
      if (!entry.has_value() || entry->operands.size() != 1)
        return base::Error::New("invalid shop stock entry");
      machine->skip(entry->length);
      shop.Stock.push_back(entry->operands[0]);
    }
  }
  if (hasSave()) saved[savedTransaction] = 0;
  Shop = std::move(shop);
  return true;
}

base::Result<bool> Scenario::eventInn(std::uint8_t group, base::ByteView data) {
  const std::uint32_t price = base::U16(data, 0);
  if (hasSave()) saved[savedTransaction] = 0;
  // A free inn asks nothing and rests at once.
  if (price == 0) {
    rest(0);
    return true;
  }
  Choice = true;
  machine->offerRest(price, group);
  MoneyWindow.clear();
  CancelOption = 1;
  Options.clear();
  // Shown whole at once and kept out of the history.
  Message = {fmt::format("宿泊料金は{}{}です。", price, LoadMenuWords(assets.get()).Currency),
             "泊まりますか？"};
  return true;
}

}  // namespace kelmo
