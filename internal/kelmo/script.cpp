/*
 * Describes the script commands and cuts a script into them. The table gives a Japanese name and
 * an operand count for an opcode byte. takeCommand reads one command from the front of a script
 * and hands back the remaining bytes, so a caller walks a script by passing rest in again. The two
 * halves are independent: the split follows the length byte in the script, not the count in the
 * table.
 */
#include "internal/kelmo/script.h"

namespace kelmo {

namespace {

constexpr std::array<scriptCommand, 256> buildCommands() {
  // One entry for each value of a byte, so an opcode read from a script can index the table
  // without a range check. Codes that no line below assigns keep this empty entry.
  std::array<scriptCommand, 256> t{};
  // Text commands, here and at moreText and option, use the constant textOperands in place of a
  // plain count.
  t[code(opcode::text)] = {"文章", textOperands};
  t[code(opcode::flagOn)] = {"スイッチをオン", 2};
  t[code(opcode::flagOff)] = {"スイッチをオフ", 2};
  t[code(opcode::setVariable)] = {"変数の値をセット", 2};
  t[code(opcode::addVariable)] = {"変数の値を増やす", 2};
  t[code(opcode::subtractVariable)] = {"変数の値を減らす", 2};
  t[code(opcode::randomVariable)] = {"変数に乱数を代入", 2};
  // A choice has no operands of its own. The answers, the branches and the end of the choice are
  // separate commands, listed further down.
  t[code(opcode::yesNo)] = {"はい/いいえの選択", 0};
  t[code(opcode::choose)] = {"任意の文字列の選択", 0};
  t[code(opcode::eraseEvent)] = {"イベントを一時消去", 1};
  t[code(opcode::endScript)] = {"イベント処理を中断", 0};
  t[code(opcode::setMark)] = {"マークを設定", 1};
  t[code(opcode::goToMark)] = {"マークに戻る", 1};
  t[code(opcode::waitKey)] = {"キー入力を待つ", 0};
  t[code(opcode::movePlayer)] = {"主人公を場所移動", 4};
  t[code(opcode::moveShip)] = {"船を場所移動", 4};
  t[code(opcode::moveAirship)] = {"飛空船を場所移動", 4};
  t[code(opcode::pause)] = {"ウェイト", 1};
  t[code(opcode::addItem)] = {"アイテムを増やす", 1};
  t[code(opcode::removeItem)] = {"アイテムを減らす", 1};
  t[code(opcode::addMoney)] = {"お金を増やす", 4};
  t[code(opcode::removeMoney)] = {"お金を減らす", 4};
  t[code(opcode::equip)] = {"装備をつける", 2};
  t[code(opcode::unequip)] = {"装備を外す", 2};
  t[code(opcode::learnSpell)] = {"魔法を覚える", 2};
  t[code(opcode::forgetSpell)] = {"魔法を忘れる", 2};
  t[code(opcode::join)] = {"仲間を加える", 1};
  t[code(opcode::leave)] = {"仲間を外す", 1};
  t[code(opcode::addExperience)] = {"経験値を増やす", 5};
  t[code(opcode::removeExperience)] = {"経験値を減らす", 5};
  t[code(opcode::levelUp)] = {"レベルを上げる", 2};
  t[code(opcode::levelDown)] = {"レベルを下げる", 2};
  t[code(opcode::addHP)] = {"ＨＰを増やす", 3};
  t[code(opcode::removeHP)] = {"ＨＰを減らす", 3};
  t[code(opcode::addMP)] = {"ＭＰを増やす", 3};
  t[code(opcode::removeMP)] = {"ＭＰを減らす", 3};
  t[code(opcode::poison)] = {"毒状態にする", 1};
  t[code(opcode::curePoison)] = {"毒状態を治す", 1};
  t[code(opcode::paralyse)] = {"麻痺状態にする", 1};
  t[code(opcode::cureParalysis)] = {"麻痺状態を治す", 1};
  t[code(opcode::knockOut)] = {"気絶状態にする", 1};
  t[code(opcode::revive)] = {"気絶状態を治す", 1};
  t[code(opcode::recover)] = {"全回復する", 1};
  t[code(opcode::addTeleport)] = {"テレポート場所追加", 4};
  t[code(opcode::removeTeleport)] = {"テレポート場所削除", 2};
  t[code(opcode::allowTeleport)] = {"テレポートの許可・禁止", 1};
  t[code(opcode::setCaveExit)] = {"洞窟脱出の場所設定", 4};
  t[code(opcode::allowCaveExit)] = {"洞窟脱出の許可・禁止", 1};
  t[code(opcode::flash)] = {"画面をフラッシュ", 0};
  t[code(opcode::shake)] = {"画面を揺らす", 0};
  t[code(opcode::fadeOutBlack)] = {"画面を黒にフェードアウト", 1};
  t[code(opcode::fadeInBlack)] = {"画面を黒からフェードイン", 1};
  t[code(opcode::tint)] = {"画面の色を変更", 2};
  t[code(opcode::untint)] = {"画面を通常に戻す", 1};
  t[code(opcode::fadeOutWhite)] = {"画面を白にフェードアウト", 1};
  t[code(opcode::fadeInWhite)] = {"画面を白からフェードイン", 1};
  t[code(opcode::showPicture)] = {"一枚絵を表示する", 2};
  t[code(opcode::allowReorder)] = {"並び替えの許可・禁止", 1};
  // The three shop commands have no operands either; goods have their own command, stockItem, with
  // one operand.
  t[code(opcode::shop)] = {"お店の処理(通常)", 0};
  t[code(opcode::shopBuying)] = {"お店の処理(買う)", 0};
  t[code(opcode::shopSelling)] = {"お店の処理(売る)", 0};
  t[code(opcode::inn)] = {"宿屋の処理", 2};
  t[code(opcode::weakBattle)] = {"戦闘(ザコ敵)", 3};
  t[code(opcode::battle)] = {"戦闘(通常)", 3};
  t[code(opcode::losableBattle)] = {"戦闘(負けても良い)", 3};
  t[code(opcode::changeSong)] = {"ＢＧＭ変更", 9};
  t[code(opcode::restoreSong)] = {"ＢＧＭを元に戻す", 0};
  t[code(opcode::soundEffect)] = {"効果音", 1};
  t[code(opcode::movePlayerOnce)] = {"主人公を動かす(単)", 1};
  t[code(opcode::moveEventOnce)] = {"イベントを動かす(単)", 2};
  t[code(opcode::memberLook)] = {"主人公の絵を変更", 4};
  t[code(opcode::shipLook)] = {"船の絵を変更", 3};
  t[code(opcode::airshipLook)] = {"飛空船の絵を変更", 3};
  t[code(opcode::runMotionsHalf)] = {"指定した動作を1/2クロック実行", 0};
  t[code(opcode::placeEvent)] = {"イベントを瞬間移動", 4};
  t[code(opcode::swapEvents)] = {"イベントを交換する", 2};
  t[code(opcode::hidePlayer)] = {"主人公を透明状態にする", 0};
  t[code(opcode::showPlayer)] = {"主人公の透明状態をやめる", 0};
  t[code(opcode::playerMotion)] = {"主人公の動作指定", 1};
  t[code(opcode::eventMotion)] = {"イベントの動作指定", 3};
  t[code(opcode::runMotions)] = {"指定した動作を実行", 1};
  t[code(opcode::runMotionsQuarter)] = {"指定した動作を1/4クロック実行", 0};
  t[code(opcode::cancelMotions)] = {"指定した動作を解除", 0};
  t[code(opcode::condition)] = {"条件", 5};
  t[code(opcode::endToTitle)] = {"終了(タイトルに戻る)", 0};
  t[code(opcode::endToSystem)] = {"終了(MS-DOSに戻る)", 0};
  // From here on come the parts that belong to a larger command: continued text, answers,
  // branches, their ends, and a shop's goods.
  t[code(opcode::separator)] = {"分岐の区切り", 0};
  t[code(opcode::moreText)] = {"文章の続き", textOperands};
  t[code(opcode::yesBranch)] = {"はいの場合", 0};
  t[code(opcode::noBranch)] = {"いいえの場合", 0};
  t[code(opcode::yesNoEnd)] = {"選択処理終了", 0};
  t[code(opcode::option)] = {"選択肢", textOperands};
  t[code(opcode::option1Branch)] = {"選択肢1の場合", 0};
  t[code(opcode::option2Branch)] = {"選択肢2の場合", 0};
  t[code(opcode::option3Branch)] = {"選択肢3の場合", 0};
  t[code(opcode::option4Branch)] = {"選択肢4の場合", 0};
  t[code(opcode::choiceEnd)] = {"選択処理終了", 0};
  t[code(opcode::conditionEnd)] = {"条件分岐終了", 0};
  t[code(opcode::stockItem)] = {"店の品", 1};
  t[code(opcode::wonBranch)] = {"勝った場合", 0};
  t[code(opcode::lostBranch)] = {"負けた場合", 0};
  // Names are not unique. This one equals the name of conditionEnd, and yesNoEnd and choiceEnd
  // share theirs, so a command has to be told by its opcode and not by its text.
  t[code(opcode::battleEnd)] = {"条件分岐終了", 0};
  return t;
}

}  // namespace

const std::array<scriptCommand, 256> scriptCommands = buildCommands();

base::Result<command> takeCommand(base::ByteView script) {
  // The first test must come first, since script[1] may be read only when the three-byte header is
  // there. An empty script is an error too, so a caller has to notice the end itself. The bytes 9,
  // 2, 0, 5 are refused: the header promises two operands, which needs five bytes.
  if (script.size() < 3 || script.size() < 3 + static_cast<size_t>(script[1])) {
    return errTruncatedCommand;
  }
  command c;
  // The header is the opcode, the operand count, then the group. From 9, 2, 0, 5, 6, 1, 0, 0 this
  // gives op 9, group 0, operands 5 and 6, length 5, and 1, 0, 0 as the rest.
  c.op = script[0];
  c.group = script[2];
  // The operands are copied, but rest below is a view into the caller's bytes and is valid only as
  // long as they are.
  c.operands.assign(script.begin() + 3, script.begin() + 3 + script[1]);
  // At least 3, even without operands, so a loop over rest gets shorter on every pass and must
  // end; at most 258, as the count is one byte.
  c.length = 3 + static_cast<size_t>(script[1]);
  c.rest = script.subspan(c.length);
  return c;
}

}  // namespace kelmo
