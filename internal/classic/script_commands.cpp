/*
 * Holds the table of event commands, indexed by code byte. It is built on the first call and then
 * only read, so the interpreter and the dump share one description of a command's length, handler,
 * wording and operands. A byte without a command still has an entry.
 */
#include "internal/classic/script_commands.h"

#include <array>

#include "internal/classic/logic_task.h"

namespace classic {

const scriptCommand& scriptCommandOf(std::uint8_t code) {
  using o = scriptOperands;
  using t = logicTask;
  // A local static is initialised once, so the returned references stay valid and the same for the
  // rest of the run.
  static const std::array<scriptCommand, 256> commands = [] {
    const scriptCommand listed[] = {
        {'*', 2, true, &t::showText, "文章を書く", "", o::text},
        {':', 1, false, &t::skipAlternative, "‥‥＜いいえ＞の場合‥‥", "", o::none},
        {'?', 1, false, &t::ask, "はい／いいえの選択(「はい」の場合は次の行から)", "", o::none},
        {'b', 2, false, &t::playSound, "ＢＧＭを変更する", "効果音を鳴らす", o::sound},
        {'c', 3, false, &t::partyChange, "主人公キャラを加える", "主人公キャラをはずす", o::member},
        {'d', 1, false, &t::poisonParty, "主人公キャラを毒化", "", o::none},
        {'e', 2, false, &t::screenEffect, "", "", o::effect},
        {'f', 3, false, &t::setFlag, "ゲーム進行スイッチオン", "ゲーム進行スイッチオフ", o::numbered},
        {'g', 3, false, &t::giveGold, "お金が増える", "お金が減る", o::amount},
        {'h', 3, false, &t::changeHP, "主人公キャラのＨＰ＋", "主人公キャラのＨＰ－", o::amount},
        {'i', 3, false, &t::giveItem, "アイテムが増える", "アイテムが減る", o::item},
        {'j', 4, false, &t::jumpTo, "場所を移動する", "", o::place},
        {'m', 3, false, &t::changeMP, "主人公キャラのＭＰ＋", "主人公キャラのＭＰ－", o::amount},
        // The sign of a price is not shown.
        {'n', 3, false, &t::stayAtInn, "宿屋の処理を実行 宿泊費用", "", o::amount},
        {'p', 1, false, &t::paralyse, "主人公キャラを麻痺", "", o::none},
        {'q', 1, false, &t::endGame, "ゲームを終了する", "", o::none},
        {'s', 5, false, &t::openShop, "お店の処理を実行", "", o::stock},
        {'t', 4, false, &t::setReturn, "テレポートの場所を設定", "", o::place},
        {'v', 2, false, &t::moveObject, "イベント", "", o::way},
        {'w', 2, false, &t::movePlayer, "主人公キャラ", "", o::way},
        {'x', 3, false, &t::giveExperience, "経験値が増える", "経験値が減る", o::amount},
        {'y', 2, false, &t::fightBattle, "敵と遭遇する", "", o::enemies},
    };
    std::array<scriptCommand, 256> all{};
    // Each code gets the fallback first, with length 3 and raw operands from the struct's
    // defaults, so run is not null for any byte.
    for (int c = 0; c < 256; c++)
      all[static_cast<size_t>(c)] = {.code = static_cast<std::uint8_t>(c), .run = &t::noCommand};
    // Replaces the whole fallback entry. If a code were listed twice, the later line would win.
    for (const scriptCommand& c : listed) all[c.code] = c;
    return all;
  }();
  return commands[code];
}

}  // namespace classic
