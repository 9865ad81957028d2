/*
 * Holds the full text of two settings.yml files as compile-time literals, with no logic of its
 * own. A caller picks one of the two views, may pass a copy through swapped to exchange two
 * buttons, and hands the result to write, which puts the byte-order mark in front, so neither
 * literal starts with one. The include is needed for linking: a const at namespace scope is
 * private to its source file unless an extern declaration comes first. Both views point at
 * literals with static storage, so they stay valid for the whole run and nobody frees them.
 */
#include "internal/settings/texts.h"

namespace settings {

// Everything between the raw string's delimiters lands in the user's file byte for byte, so a C++
// comment or a stray indent added here would show up there. The parent lines such as controls,
// extensions, except and bugs stay active while their items are commented out. Deleting one "#"
// then leaves an item at the two or four spaces that place it under its parent. Sample values
// differ from the stated defaults, so activating a line changes something: bgmVolume shows 70
// against 100, and preventScreenLock shows false against true. The source must be compiled as
// UTF-8, the encoding the text asks users to keep.
const std::string_view template_ = R"yaml(# Kelplay の設定
#
# 項目を使うには、その行の先頭の「#」を 1 つ消します。行の前の空白は消さずに残してください。
#   例: 「  #overlayMenu: true」 → 「  overlayMenu: true」
# 書き換えたらこのファイルを保存し、作品を開き直すと反映されます。
# 「controls:」と「extensions:」の行は、そのまま残してください。
#
# このファイルの設定はすべての作品に使われます。作品のフォルダーや Kelplay のフォルダーにも
# 「settings.yml」を置くことができ、そこに書いた項目はこのファイルより優先されます。
# ファイルは UTF-8 で保存してください。「:」の後ろには必ず空白を 1 つ入れます。
#
# このファイルを書き換えずに使うと、作品の実行プログラム（RPG.EXE）と同じ動作で遊べます
# （アイテム所持のバグは再現しません）。変更を取り消すには、消した「#」を元に戻してください。

# パッドのボタン割り当て
# ボタン名: cross, circle, square, triangle, l1, r1, options（大文字と小文字は区別しません）
# 操作ごとに別々のボタンを割り当ててください。キーボードの割り当ては変えられません。
controls:
  #confirm: cross    # 決定
  #cancel: circle    # 取消
  #menu: triangle    # メニュー
  #shift: r1    # 早送り
  #history: square    # 会話の履歴（「messageHistory」を使うとき）

# 音量（0〜100、初期値は 100）
# BGM の音量
#bgmVolume: 70
# 効果音の音量
#seVolume: 70

# 作品を遊んでいる間、画面のロックや消灯をしないようにシステムへ頼みます（初期値は true）。
# パッドの操作はシステムから見ると操作に数えられないため、この頼みが必要になります。
# キーボード・マウス・パッドの操作が 5 分間なければ、頼みは取り下げます。
# 頼まないようにするには、次の行を使います。
#preventScreenLock: false

# 起動したときから全画面で表示します。
# 全画面と窓表示は、F11、Alt+Enter（macOS では Option+Enter）、ダブルタップ、
# ダブルクリックでも切り替えられます。
#fullscreen: true

# 遊びやすくするための機能（初期値はすべて false）
extensions:
  # メニューやメッセージの窓を、画面を消さずに半透明で重ねて表示します。
  #overlayMenu: true

  # キャラクターがなめらかに歩きます。KelmoraII では気球の離着陸もなめらかになります。
  #smoothCharacterWalk: true

  # KelmoraII: フィールドをなめらかにスクロールします。
  #smoothScroll: true

  # 早送りボタン（Shift）を押している間、歩き・船・気球の速さが 2 倍になります。
  #shiftDash: true

  # KelmoraII: 早送りボタンを押している間、メッセージのページが自動でめくられます。
  # 押したまま始まった待ちだけが対象で、読めるだけの間表示してからめくります。
  # 選択肢には答えません。
  #shiftMessage: true

  # 初代 Kelmora: 新しい画面を、キャラクターを置き終えた状態で表示します。
  #placeEventsFirst: true

  # 店で、装備できる人、能力の変化、持っている数を表示します。
  # 初代 Kelmora では、売り買いを終えたあとに店の窓を消します。
  #shopComfort: true

  # 初代 Kelmora: ステータス画面に装備なしの攻撃力・防御力・素早さをかっこ内に表示し、
  # 装備を選ぶときに能力の変化を表示します。
  #equipComfort: true

  # 初代 Kelmora: 「はい・いいえ」の質問に、取消ボタンで「いいえ」と答えます。
  #cancelIsNo: true

  # 初代 Kelmora: キーを待つメッセージの下に点滅する印を出します。文章は少し上に上がります。
  #messageWaitMark: true

  # 初代 Kelmora: 歩き回るキャラクターが歩く向きを向きます。
  #walkFacing: true

  # 初代 Kelmora: 話しかけた相手が、話している間とその後 3 秒間、主人公の方を向きます。
  #turnToPlayer: true

  # 直前のイベントのメッセージを見返せます（会話の履歴ボタンか H キー）。
  #messageHistory: true

  # アイテムの効果を、アイテムメニューと戦闘で文章で表示します。
  # 初代 Kelmora では、アイテムを使ったり捨てたりした後に残る空の窓を消します。
  #itemHelp: true

  # 魔法の効果を、魔法メニューと戦闘で文章で表示します。
  # 初代 Kelmora では、魔法を使った後に残る空の窓を消します。
  #magicHelp: true

  # レベルが上がると HP と MP が全回復します（どちらの世代でも）。
  # 倒れた仲間は回復も復活もしません。
  #levelUpHeal: true

  # 初代 Kelmora: 全滅したとき、戦闘の前からやり直すかを尋ねます。
  #retryDefeat: true

  # 初代 Kelmora: 自動戦闘が取り消すまで続き、戦闘メッセージの名前の後の空白を詰めます。
  #battleComfort: true

  # セーブの数（4〜8、初期値は 4）。5 番目からのセーブは作品の実行プログラムでは読めません。
  #saveSlots: 8

  # セーブとロードの一覧で、選んでいるセーブの内容を表示します。
  #savePreview: true

  # 作品ごとに、項目の true と false を逆にします。項目名の後に作品名を並べます。
  # 作品名はフォルダーの名前、アーカイブならその名前から拡張子を除いたものです
  # （大文字と小文字は区別しません）。
  except:
    #turnToPlayer: [月影の塔, 星降る丘]

  # 作品の実行プログラムのバグを再現します。
  # reproduceItemBug: アイテム所持のバグ（その実行プログラムにあるときだけ）
  bugs:
    #reproduceItemBug: true
)yaml";

// Offers the same extension items as template_, with levelUpHeal alone left commented out, which
// is why the example in the heading uses that line. Controls, volume, screen lock and fullscreen
// are repeated from template_ and stay inactive, so a new key or changed wording has to be entered
// in both literals. The except list inverts a value, so its effect depends on the text: naming a
// work after turnToPlayer switches the feature off here, where it is true, but on under template_,
// where it defaults to false.
const std::string_view recommended = R"yaml(# Kelplay の設定 (おすすめ設定)
#
# 遊びやすくするための機能のうち、おすすめのものを使う設定です。
# 「extensions:」の下の行の先頭に「#」を付けて無効にしていくと、作品の実行プログラム（RPG.EXE）に
# 近い動作に戻ります。アイテム所持のバグは再現しません。
#
# 項目を使うには、その行の先頭の「#」を 1 つ消します。行の前の空白は消さずに残してください。
#   例: 「  #levelUpHeal: true」 → 「  levelUpHeal: true」
# 書き換えたらこのファイルを保存し、作品を開き直すと反映されます。
# 「controls:」と「extensions:」の行は、そのまま残してください。
#
# このファイルの設定はすべての作品に使われます。作品のフォルダーや Kelplay のフォルダーにも
# 「settings.yml」を置くことができ、そこに書いた項目はこのファイルより優先されます。
# ファイルは UTF-8 で保存してください。「:」の後ろには必ず空白を 1 つ入れます。

# パッドのボタン割り当て
# ボタン名: cross, circle, square, triangle, l1, r1, options（大文字と小文字は区別しません）
# 操作ごとに別々のボタンを割り当ててください。キーボードの割り当ては変えられません。
controls:
  #confirm: cross    # 決定
  #cancel: circle    # 取消
  #menu: triangle    # メニュー
  #shift: r1    # 早送り
  #history: square    # 会話の履歴（「messageHistory」を使うとき）

# 音量（0〜100、初期値は 100）
# BGM の音量
#bgmVolume: 70
# 効果音の音量
#seVolume: 70

# 作品を遊んでいる間、画面のロックや消灯をしないようにシステムへ頼みます（初期値は true）。
# パッドの操作はシステムから見ると操作に数えられないため、この頼みが必要になります。
# キーボード・マウス・パッドの操作が 5 分間なければ、頼みは取り下げます。
# 頼まないようにするには、次の行を使います。
#preventScreenLock: false

# 起動したときから全画面で表示します。
# 全画面と窓表示は、F11、Alt+Enter（macOS では Option+Enter）、ダブルタップ、
# ダブルクリックでも切り替えられます。
#fullscreen: true

# 遊びやすくするための機能
extensions:
  # メニューやメッセージの窓を、画面を消さずに半透明で重ねて表示します。
  overlayMenu: true

  # キャラクターがなめらかに歩きます。KelmoraII では気球の離着陸もなめらかになります。
  smoothCharacterWalk: true

  # KelmoraII: フィールドをなめらかにスクロールします。
  smoothScroll: true

  # 早送りボタン（Shift）を押している間、歩き・船・気球の速さが 2 倍になります。
  shiftDash: true

  # 初代 Kelmora: 新しい画面を、キャラクターを置き終えた状態で表示します。
  placeEventsFirst: true

  # 店で、装備できる人、能力の変化、持っている数を表示します。
  shopComfort: true

  # 初代 Kelmora: ステータス画面と装備を選ぶときに、装備による能力の変化を表示します。
  equipComfort: true

  # 初代 Kelmora: 「はい・いいえ」の質問に、取消ボタンで「いいえ」と答えます。
  cancelIsNo: true

  # 初代 Kelmora: キーを待つメッセージの下に点滅する印を出します。
  messageWaitMark: true

  # 初代 Kelmora: 歩き回るキャラクターが歩く向きを向きます。
  walkFacing: true

  # 初代 Kelmora: 話しかけた相手が、話している間とその後 3 秒間、主人公の方を向きます。
  turnToPlayer: true

  # 直前のイベントのメッセージを見返せます（会話の履歴ボタンか H キー）。
  messageHistory: true

  # アイテムの効果を、アイテムメニューと戦闘で文章で表示します。
  itemHelp: true

  # 魔法の効果を、魔法メニューと戦闘で文章で表示します。
  magicHelp: true

  # KelmoraII: 早送りボタンを押している間、メッセージのページが自動でめくられます。
  # 選択肢には答えません。
  shiftMessage: true

  # レベルが上がると HP と MP が全回復します。倒れた仲間は回復も復活もしません。
  # 難しさが変わるため、初めは使わない設定にしています。
  #levelUpHeal: true

  # 初代 Kelmora: 全滅したとき、戦闘の前からやり直すかを尋ねます。
  retryDefeat: true

  # 初代 Kelmora: 自動戦闘が取り消すまで続き、戦闘メッセージの名前の後の空白を詰めます。
  battleComfort: true

  # セーブの数（4〜8）。5 番目からのセーブは作品の実行プログラムでは読めません。
  saveSlots: 8

  # セーブとロードの一覧で、選んでいるセーブの内容を表示します。
  savePreview: true

  # 作品ごとに、項目の true と false を逆にします。項目名の後に作品名を並べます。
  # 作品名はフォルダーの名前、アーカイブならその名前から拡張子を除いたものです
  # （大文字と小文字は区別しません）。
  except:
    #turnToPlayer: [月影の塔, 星降る丘]

  # 作品の実行プログラムのバグを再現します。
  # reproduceItemBug: アイテム所持のバグ（その実行プログラムにあるときだけ）
  bugs:
    #reproduceItemBug: true
)yaml";

}  // namespace settings
