/*
 * Pins the exact help texts for items and spells, down to padding and full-width spaces. Small
 * builders make items and spells in memory, the cases pair each with its expected lines, and
 * default MenuWords supply the names. The last test instead loads words from a word file held in
 * memory, to show that a work's own names reach the texts.
 */
#include <gtest/gtest.h>

#include "internal/kelmo/items.h"
#include "internal/kelmo/spells.h"
#include "internal/testkit/kelmo_battle.h"

namespace kelmo {
namespace {

using Lines = std::vector<std::string>;

Item equipment(std::uint8_t kind, std::array<int, 4> bonuses, int hit = 0, std::uint8_t status = 0,
               int chance = 0, std::uint8_t element = 0) {
  Item item;
  item.kind = kind;
  item.bonuses = bonuses;
  item.hitChance = hit;
  item.status = status;
  item.statusChance = chance;
  item.element = element;
  return item;
}

Item recovery(std::uint8_t kind, int hp, int mp, std::uint8_t cure, bool consumable = true) {
  Item item;
  item.kind = kind;
  item.hp = hp;
  item.mp = mp;
  item.cure = cure;
  item.consumable = consumable;
  return item;
}

// Only entry 5 has a name, so any other number exercises the wording for a nameless spell.
std::vector<FieldSpell> spellTable() {
  std::vector<FieldSpell> spells(256);
  spells[5].Name = "ファイア";
  spells[5].target = targetEnemy;
  return spells;
}

TEST(ItemHelp, Equipment) {
  struct Case {
    Item item;
    Lines want;
  };
  // Numbers fill three places and grow when needed, as "+12", " +5" and "+1000" show. Status 0x11
  // is bits 0 and 4, so the first and fifth conditions appear; element 0x05 is bits 0 and 2,
  // giving Ａ and Ｃ. Kind 1 is the weapon: the other kinds show no hit chance and turn elements
  // into halved damage.
  const Case cases[] = {
      {equipment(1, {12, 0, 0, 0}, 90), {"攻撃力+12", "命中率 90%"}},
      {equipment(2, {0, 5, 0, -3}), {"防御力 +5 素早さ -3"}},
      {equipment(3, {0, 0, 0, 0}), {"能力は変わらない"}},
      {equipment(1, {-120, 0, 0, 0}), {"攻撃力-120"}},
      {equipment(4, {0, 0, 1000, 0}), {"精神力+1000"}},
      {equipment(1, {1, 0, 0, 0}, 90, 0x11, 25, 0x02),
       {"攻撃力 +1", "命中率 90%　毒、睡眠を付ける( 25%)　属性Ｂで攻撃"}},
      {equipment(2, {0, 0, 0, 0}, 0, 0, 0, 0x05), {"能力は変わらない", "属性Ａ・Ｃを半減"}},
      {equipment(1, {0, 0, 0, 0}, 0), {"能力は変わらない"}},
      // Status bits on armour, and bits 6 and 7, name nothing.
      {equipment(5, {0, 0, 0, 0}, 80, 0x03, 50), {"能力は変わらない"}},
      {equipment(1, {0, 0, 0, 0}, 100, 0xC0, 50, 0xC0), {"能力は変わらない", "命中率100%"}},
      {equipment(1, {0, 0, 0, 0}, 5, 0x20, 100, 0x3F),
       {"能力は変わらない", "命中率  5%　麻痺を付ける(100%)　属性Ａ・Ｂ・Ｃ・Ｄ・Ｅ・Ｆで攻撃"}},
  };
  for (const Case& tc : cases) {
    // The first expected line labels a failing case.
    EXPECT_EQ(tc.item.Effect(spellTable(), MenuWords{}), tc.want) << tc.want[0];
    // Calling the builder directly as well shows that Effect sends kinds 1 to 5 to it unchanged.
    EXPECT_EQ(tc.item.equipmentEffect(MenuWords{}), tc.want);
  }
}

TEST(ItemHelp, Recovery) {
  struct Case {
    Item item;
    Lines want;
  };
  // Kind 6 helps one ally and kind 7 the whole party. Bit 0x40 of the cure byte revives, so 0x41
  // revives and also cures the first condition. With hp 0 a revival still shows 1, and 0x80 adds
  // nothing. An item without any effect keeps its target prefix.
  const Case cases[] = {
      {recovery(7, 100, 20, 0), {"味方全員のＨＰを100回復。ＭＰを 20回復"}},
      {recovery(6, 0, 0, 0x40), {"倒れた仲間をＨＰ  1で生き返らせる"}},
      {recovery(6, 50, 0, 0x41), {"倒れた仲間をＨＰ 50で生き返らせる。毒を治す"}},
      {recovery(6, 0, 0, 0), {"味方1人の効果なし"}},
      {recovery(6, 1234, 0, 0), {"味方1人のＨＰを1234回復"}},
      {recovery(6, 0, 0, 0x03, false), {"味方1人の毒、暗闇を治す", "使っても減らない"}},
      {recovery(7, 0, 5, 0x80), {"味方全員のＭＰを  5回復"}},
  };
  for (const Case& tc : cases) {
    EXPECT_EQ(tc.item.Effect(spellTable(), MenuWords{}), tc.want) << tc.want[0];
  }
}

TEST(ItemHelp, OtherKinds) {
  auto spells = spellTable();
  Item wand;
  wand.kind = 8;
  wand.spell = 5;
  wand.consumable = false;
  EXPECT_EQ(wand.Effect(spells, MenuWords{}), (Lines{"魔法「ファイア」を唱える(敵1体)。使っても減らない"}));
  wand.consumable = true;
  EXPECT_EQ(wand.Effect(spells, MenuWords{}), (Lines{"魔法「ファイア」を唱える(敵1体)"}));
  // Entry 6 has no name, so the target goes, and so does the note about not being used up,
  // although the wand is not consumable.
  wand.spell = 6;
  wand.consumable = false;
  EXPECT_EQ(wand.Effect(spells, MenuWords{}), (Lines{"魔法を唱える"}));
  // An empty spell table must be caught by the bound check before entry 5 is read.
  EXPECT_EQ(wand.spellEffect({}, "唱える"), "魔法を唱える");

  Item book;
  book.kind = 9;
  book.spell = 5;
  // A teaching item says nothing about being used up, even when it is not consumable.
  book.consumable = false;
  EXPECT_EQ(book.Effect(spells, MenuWords{}), (Lines{"魔法「ファイア」を覚える"}));
  book.spell = 6;
  EXPECT_EQ(book.Effect(spells, MenuWords{}), (Lines{"魔法を覚える"}));

  // Kind 10 has a text of its own; 0, 11 and 255 stand for the kinds that fall through to the
  // general sentence.
  for (std::uint8_t kind : {10, 0, 11, 255}) {
    Item item;
    item.kind = kind;
    EXPECT_EQ(
        item.Effect(spells, MenuWords{}),
        (Lines{kind == 10 ? "使うと、何かが起こる" : "特別な効果はないが、持っていることに意味がある品物"}))
        << int(kind);
  }
}

FieldSpell spell(std::uint8_t target, std::vector<int> bits, int base, int attack = 0, int spirit = 0,
                 int hit = 0) {
  FieldSpell s;
  s.target = target;
  // Attribute n sits in byte n / 8, counted from the high bit: n = 10 sets 0x20 in byte 1. This is
  // the reverse of the item bytes, where bit 0 is the lowest, and it has to match what
  // hasAttribute reads.
  for (int n : bits) s.flags[n / 8] = static_cast<std::uint8_t>(s.flags[n / 8] | (0x80 >> (n % 8)));
  s.base = base;
  s.attack = attack;
  s.spirit = spirit;
  s.hit = hit;
  return s;
}

TEST(SpellHelp, Lines) {
  struct Case {
    FieldSpell spell;
    Lines want;
  };
  // Targets 0 and 1 are allies, 2 and 3 enemies, and from 4 on a single line is expected whatever
  // the attributes say. The same healing attribute reads as recovery for target 0 and as HP damage
  // for target 3. Factors are tenths, so 255 gives "×25.5". The long cases set many attributes at
  // once to fix the order of the parts.
  const Case cases[] = {
      {spell(0, {spellHeals}, 30, 0, 15), {"味方1人　ＨＰを回復", "基本パワー 30　精神力×1.5"}},
      {spell(3, {spellHeals, spellElement + 1}, 40, 10, 0, 90),
       {"敵全体　ＨＰダメージ、属性Ｂ", "基本パワー 40　攻撃力×1.0　成功率 90%"}},
      {spell(4, {spellHeals}, 40), {"行き先を選ぶ"}},
      {spell(5, {}, 0), {"登録した出口へ行く"}},
      {spell(6, {}, 0), {"何かが起こる"}},
      {spell(200, {}, 0), {"何かが起こる"}},
      {spell(0, {}, 0), {"味方1人", "基本パワー  0"}},
      {spell(2,
             {spellHeals, spellDrainsMind, spellCondition + 0, spellCondition + 4, spellDeath, spellAbsorbs,
              spellStat + 0, spellStat + 3, spellElement + 0, spellElement + 5, spellPiercing},
             5, 255, 5, 100),
       {"敵1体　ＨＰダメージ、ＭＰダメージ、毒、睡眠を付ける、即死させる、与えた分を吸収、攻撃力、素早さを下"
        "げる、"
        "属性Ａ・Ｆ、防御力を無視",
        "基本パワー  5　攻撃力×25.5　精神力×0.5　成功率100%"}},
      {spell(1,
             {spellHeals, spellCondition + 0, spellCondition + 1, spellDeath, spellStat + 1, spellSacrifice},
             1000),
       {"味方全員　ＨＰを回復、毒、暗闇を治す、蘇生、防御力を上げる、自分のＨＰで威力が決まり、自分は倒れる",
        "基本パワー1000"}},
      // A supporting spell never shows its elements, its piercing or its success chance.
      {spell(0, {spellElement + 2, spellPiercing}, 7, 0, 0, 90), {"味方1人", "基本パワー  7"}},
  };
  for (const Case& tc : cases) EXPECT_EQ(tc.spell.Effect(MenuWords{}), tc.want) << tc.want[0];
}

TEST(SpellHelp, Elements) {
  EXPECT_EQ(spellElements(spell(2, {spellElement + 0, spellElement + 5}, 0)), "属性Ａ・Ｆ");
  EXPECT_EQ(spellElements(spell(2, {spellHeals}, 0)), "");
  EXPECT_EQ(elementLetterList(0), "");
  EXPECT_EQ(elementLetterList(0x3F), "Ａ・Ｂ・Ｃ・Ｄ・Ｅ・Ｆ");
  // 0xC4 is bits 2, 6 and 7; only bit 2 has a letter.
  EXPECT_EQ(elementLetterList(0xC4), "Ｃ");
}

TEST(Help, TheWorksOwnWords) {
  base::MemoryView view;
  // Word 0 replaces the name for HP and word 22 the name of the first stat. Texts that are not
  // MenuWords, such as the target, stay as they are.
  view.Add(wordFile, testkit::KelmoWordFile(260, {{0, "HP"}, {22, "ATK"}}));
  MenuWords words = LoadMenuWords(&view);
  EXPECT_EQ(equipment(1, {12, 0, 0, 0}).Effect({}, words), (Lines{"ATK+12"}));
  EXPECT_EQ(spell(0, {spellHeals}, 1).Effect(words)[0], "味方1人　HPを回復");
}

}  // namespace
}  // namespace kelmo
