/*
 * Carries a battle from loading its pictures to handing the result back to the scenario. start()
 * fills a battleView and shows it once all loads have succeeded; update() then advances it
 * according to its phase: entry, menus, the turns of a round, result pages, exit. kelmo::Battle
 * decides what a turn does, while the view decides when it is seen and heard. The view's ticks
 * count the steps of what is being shown and go back to 0 for a new turn, so cues and endings are
 * plain comparisons with tick numbers.
 */
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/play/battle/battle_screen.h"
#include "cmd/kelplay/play/battle/battle_view.h"
#include "cmd/kelplay/play/session/play_session.h"
#include "internal/kelmo/enemies.h"
#include "internal/kelmo/scenario.h"

namespace kelplay {

using namespace controls;

namespace {

// Replaces battleImpact for a critical blow without a flashing spell, which moves the sound, the
// change of form and the end of the turn later together.
constexpr int criticalImpact = 66;
constexpr int trappedTicks = 44;  // the failed escape's message before the enemies act
constexpr int escapedTicks = 4;
constexpr int largeWidth = 168, smallWidth = 104;

constexpr int announceEffect = 14, enemyAnnounceEffect = 15;
constexpr int impactEffect = 16, missEffect = 17;

}  // namespace

// Makes three textures of one picture: the picture itself, a white silhouette that keeps its
// alpha, and a version in darker-slot palette colours. With an empty palette, dim is a plain copy.
base::Result<battleSprite> newBattleSprite(frameSurface& target, const base::RGBAImage& graphic,
                                           const std::vector<base::Color>& palette) {
  base::RGBAImage light(graphic.width, graphic.height), dim(graphic.width, graphic.height);
  for (int y = 0; y < graphic.height; y++)
    for (int x = 0; x < graphic.width; x++) {
      const base::Color c = graphic.At(x, y);
      if (c.a == 0) continue;
      light.Set(x, y, base::Color{255, 255, 255, c.a});
      size_t nearest = 0;
      int best = -1;
      for (size_t i = 0; i < palette.size(); i++) {
        const int dr = c.r - palette[i].r, dg = c.g - palette[i].g, db = c.b - palette[i].b;
        const int d = dr * dr + dg * dg + db * db;
        // Strictly less, so of two equally near palette entries the lower index wins.
        if (best < 0 || d < best) best = d, nearest = i;
      }
      base::Color d = c;
      if (!palette.empty()) {
        // Clearing the lowest bit picks the even entry of a pair: nearest 5 gives 4, and 4 stays
        // 4. The result is never above nearest, so it stays inside the palette.
        d = palette[nearest & ~size_t{1}];
        d.a = c.a;
      }
      dim.Set(x, y, d);
    }
  battleSprite s;
  BASE_ASSIGN_OR_RETURN(s.image, image::FromRGBA(target, graphic));
  BASE_ASSIGN_OR_RETURN(s.light, image::FromRGBA(target, light));
  BASE_ASSIGN_OR_RETURN(s.dim, image::FromRGBA(target, dim));
  return s;
}

base::Result<battleSprite> battleView::reload(const kelmo::Enemy& enemy) const {
  BASE_ASSIGN_OR_RETURN(base::RGBAImage graphic, kelmo::LoadEnemyGraphic(*data, enemy, palette));
  return newBattleSprite(*surface, graphic, palette);
}

// Keeps each living enemy's index in Opponents beside its name, because positions in listed shift
// once an enemy has fallen.
void battleView::listEnemies() {
  listed.clear();
  for (size_t i = 0; i < model->Opponents.size(); i++)
    if (model->Opponents[i].HP > 0) listed.push_back({static_cast<int>(i), model->Opponents[i].Name});
}

// Number of ticks to run in this frame. With fast set it averages 7/3 by carrying the remainder:
// from surplus 0 the frames run 2, 2 and 3 steps, then surplus is 0 again. A frame without fast
// drops the remainder.
int battleView::steps(bool fast) {
  if (!fast) {
    surplus = 0;
    return 1;
  }
  const int n = (surplus + 7) / 3;
  surplus = (surplus + 7) % 3;
  return n;
}

void battleView::startRound(const std::vector<kelmo::BattleMove>& orders, bool trapped) {
  if (trapped) {
    model->BeginPursuit();
  } else {
    model->BeginRound(orders);
  }
  phase = battleResolving;
  ticks = 0;
  haveTurn = false;
  // Page 1 tells stepRound() to hold the first turn back until trappedTicks; page 0 lets the first
  // step fetch it at once.
  page = trapped ? 1 : 0;
}

void battleView::stepRound() {
  ticks++;
  // Without a turn, page 0 is due immediately and page 1 waits. With a turn, the shown one must
  // first reach turnEnd().
  const bool due = haveTurn ? ticks >= turnEnd() : page != 1 || ticks >= trappedTicks;
  if (due) {
    auto [next, there] = model->NextTurn();
    turn = std::move(next);
    haveTurn = there;
    ticks = 0;
    page = 0;
    if (!there) {
      if (model->Result == kelmo::BattleActive) {
        phase = auto_ ? battleAuto : battleMain;
        cursor = root;
      } else {
        finish();
      }
    }
    // The step that fetches a turn leaves ticks at 0 and plays no cue; the turn's tick 1 is the
    // next step.
    return;
  }
  if (!haveTurn) return;
  const bool aimed = !turn.Target.empty();
  if (ticks == battleAnnounce && aimed) effect = turn.Enemy ? enemyAnnounceEffect : announceEffect;
  if (ticks == battleMagicSound && turn.Magic) effect = turn.Magic->Sound();
  if (ticks == impactTick() && aimed) effect = turn.Miss ? missEffect : impactEffect;
}

// The tick at which the turn takes effect. A flashing spell is tested first, so it keeps its own
// timing even if the turn is also critical.
int battleView::impactTick() const {
  if (turn.Magic && turn.Magic->Flash().a != 0) return battleMagicImpact;
  if (turn.Critical) return criticalImpact;
  return battleImpact;
}

const kelmo::Fighter* battleView::fighter(const kelmo::BattleImpact& impact) const {
  const std::vector<kelmo::Fighter>& side = impact.Enemy ? model->Opponents : model->Party;
  if (impact.Index < 0 || static_cast<size_t>(impact.Index) >= side.size()) return nullptr;
  return &side[static_cast<size_t>(impact.Index)];
}

// Uses the fighter's present HP in the model, not a value stored with the turn. One that was
// already at 0 before the impact does not count.
bool battleView::defeated(const kelmo::BattleImpact& impact) const {
  const kelmo::Fighter* f = fighter(impact);
  return impact.BeforeHP > 0 && f && f->HP == 0;
}

// A defeat outranks the other cases and holds the turn for 90 ticks after the impact: 128 for a
// plain blow at tick 38. A plain hit ends at 38 + 67 = 105, a miss at 60.
int battleView::turnEnd() const {
  const int at = impactTick();
  for (const kelmo::BattleImpact& impact : turn.Impacts)
    if (defeated(impact)) return at + 90;
  if (turn.Guard || turn.Charge) return 55;
  if (!turn.Target.empty()) return turn.Miss ? 60 : at + 67;
  return at + 50;
}

// Must run after every single step, since it acts just on the tick that equals impactTick(). A
// failed load returns before that sprite is touched, so the old pictures remain.
base::Status battleView::transform() {
  if (phase != battleResolving || !haveTurn || ticks != impactTick()) return {};
  for (const kelmo::BattleImpact& impact : turn.Impacts) {
    if (impact.Former.empty()) continue;
    const auto i = static_cast<size_t>(impact.Index);
    if (impact.Index < 0 || i >= model->Enemies.size() || i >= enemies.size()) continue;
    BASE_ASSIGN_OR_RETURN(battleSprite made, reload(model->Enemies[i]));
    // The textures are moved one by one instead of assigning the whole sprite, which would
    // overwrite the x given by start().
    battleSprite& sprite = enemies[i];
    sprite.image = std::move(made.image);
    sprite.light = std::move(made.light);
    sprite.dim = std::move(made.dim);
    reloads++;
  }
  return {};
}

void battleView::finish() {
  phase = battleFinished;
  ticks = 0;
  page = 0;
}

void battleView::stepResult(bool acknowledged) {
  ticks++;
  bool leave = false;
  switch (model->Result) {
    case kelmo::BattleEscaped:
      leave = acknowledged && ticks >= escapedTicks;
      break;
    case kelmo::BattleWon:
      // Page 0 is the victory line. Pages from 1 on stand for rewards()[page - 1]; without
      // rewards, page 1 is empty but still has to be acknowledged.
      if (page == 0) {
        if (acknowledged) {
          page = 1;
          ticks = 0;
        }
        return;
      }
      if (ticks < rewardDelay || !acknowledged) return;
      if (page < static_cast<int>(rewards().size())) {
        page++;
        // Later pages start with the delay already served, so the very next step can acknowledge
        // them.
        ticks = rewardDelay;
        return;
      }
      leave = true;
      break;
    default:
      leave = acknowledged;
  }
  if (leave) {
    phase = battleLeaving;
    ticks = 0;
  }
}

void battleView::updateAuto(Buttons state, bool fast) {
  ticks++;
  const int period = fast ? fastRefreshes : waitRefreshes;
  // Buttons are looked at on period steps alone, and as held state, so a short tap between two of
  // them goes unnoticed.
  if (ticks % period != 0) return;
  if (state & (Cancel | Menu)) {
    auto_ = false;
    phase = battleMain;
    cursor = root;
  } else if (ticks >= autoChecks * period) {
    startRound({}, false);
  }
}

std::vector<std::vector<std::string>> battleView::rewards() const {
  std::vector<std::vector<std::string>> pages;
  std::vector<std::string> spoils;
  if (model->Experience != 0) spoils.push_back(fmt::format("それぞれ{}の経験値を獲得！", model->Experience));
  if (model->Money != 0) spoils.push_back(fmt::format("お金を{}{}手に入れた！", model->Money, menu.Currency));
  if (std::string drop = model->DropName(); !drop.empty()) spoils.push_back(drop + "を手に入れた！");
  if (!spoils.empty()) pages.push_back(std::move(spoils));
  // One page each: the window holds three lines, and a whole party can level up together.
  for (const kelmo::BattlePromotion& p : model->Promotions())
    pages.push_back({fmt::format("{}はレベル{}になった！", p.Name, p.Level)});
  return pages;
}

base::Status battleScreen::start(const kelmo::Encounter& encounter) {
  playSession& s = s_;
  kelmo::Scenario& scenario = *s.scenario();
  BASE_ASSIGN_OR_RETURN(kelmo::Battle * model, kelmo::StartBattle(*s.work().data, scenario, encounter));
  BASE_ASSIGN_OR_RETURN(base::PalettedImage backdrop,
                        kelmo::LoadBattleBackground(*s.work().data, encounter.Background));
  auto v = std::make_unique<battleView>();
  BASE_ASSIGN_OR_RETURN(v->background, image::FromPaletted(*s.drawing().frame, backdrop));
  v->model = model;
  v->encounter = encounter;
  // Indexes past the end of a short palette give a default colour instead of reading out of
  // bounds.
  auto colour = [&](size_t i) { return i < backdrop.palette.size() ? backdrop.palette[i] : base::Color{}; };
  v->colors = menuColors{colour(14), colour(0), colour(15)};
  v->menu = kelmo::LoadMenuWords(s.work().data.get());
  v->words = kelmo::LoadBattleWords(*s.work().data);
  v->conditions = kelmo::LoadConditionWords(*s.work().data);
  v->moves.assign(model->Party.size(), kelmo::BattleMove{});
  v->canEscape = scenario.CanEscapeBattle();
  v->cursors = &s.cursors().lists;
  v->party = scenario.Party;
  v->data = s.work().data;
  v->palette = backdrop.palette;
  v->surface = s.drawing().frame;

  // Starts at -24 because the slots are wider than the row they are centred as. One small enemy:
  // 104 - 24 = 80, so x = 280. One large: 144 gives 248, and its own shift of 8 puts it at 240.
  int width = -24;
  for (const kelmo::Enemy& enemy : model->Enemies) {
    BASE_ASSIGN_OR_RETURN(battleSprite sprite, v->reload(enemy));
    v->enemies.push_back(std::move(sprite));
    width += enemy.Large ? largeWidth : smallWidth;
  }
  // Rounded down to a multiple of 8, also below 0: four large enemies start at -8.
  int x = (640 - width) / 2;
  x -= (x % 8 + 8) % 8;
  for (size_t i = 0; i < model->Enemies.size(); i++) {
    const bool large = model->Enemies[i].Large;
    v->enemies[i].x = large ? x - 8 : x;
    x += large ? largeWidth : smallWidth;
  }
  v->listEnemies();
  // Only once everything loaded: a battle that cannot start leaves the cursors alone.
  s.cursors().lists.restartLists();
  show(std::move(v));
  return {};
}

base::Status battleScreen::update(const frameInput& input) {
  playSession& s = s_;
  const Buttons held = input.held, pressed = input.pressed;
  battleView& v = *view_;
  const bool fast = (held & Shift) != 0;
  switch (v.phase) {
    case battleEntering:
      if (++v.ticks >= battleEntryEnd) v.phase = battleMain;
      break;
    case battleResolving:
      // The phase is tested before each step, so steps left over when a round ends are not spent
      // on the next phase.
      for (int n = v.steps(fast); n > 0 && v.phase == battleResolving; n--) {
        v.stepRound();
        if (v.phase == battleMain || v.phase == battleAuto) v.listEnemies();
        if (base::Status st = v.transform(); !st.ok()) s.report().notice = st.error().Message();
      }
      break;
    case battleFinished: {
      const int n = v.steps(fast);
      for (int i = 0; i < n && v.phase == battleFinished; i++) {
        // Reward pages past the first begin with ticks at rewardDelay; subtracting it makes the
        // held-Shift wait count from the moment the page is complete.
        const int age = v.ticks - (v.model->Result == kelmo::BattleWon && v.page > 0 ? rewardDelay : 0);
        // A key press counts for the first step of the frame alone; otherwise one press under
        // Shift could turn several pages.
        const bool pressedKey = i == 0 && (pressed & textAdvance) != 0;
        v.stepResult(pressedKey || (fast && v.model->Result != kelmo::BattleLost && age >= resultWait));
      }
      break;
    }
    case battleLeaving:
      if (++v.ticks < battleExitEnd) break;
      // A defeat that the scenario does not let the player survive drops the field and returns to
      // the menu without calling FinishBattle().
      if (v.model->Result == kelmo::BattleLost && !s.scenario()->CanContinueAfterDefeat()) {
        s_.leaveField();
        s.showMenu();
      } else {
        s.scenario()->FinishBattle(*v.model);
        // v refers to the object released here, so the model has to be handed over first and v
        // must not be used afterwards.
        view_.reset();
      }
      break;
    case battleAuto:
      v.updateAuto(held, fast);
      break;
    default:
      v.menuInput(pressed);
  }
  return {};
}

}  // namespace kelplay
