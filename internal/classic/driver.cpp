/*
 * Builds a play from a work's files and lets the host and the logic take turns. New loads the
 * start state into the logic task and readies run() as the lock step's body; each Update then
 * stores the input, moves the clock and lets the logic go on until it waits again or ends. Between
 * updates the host reads pictures, colours, sounds and errors through Game, which passes the calls
 * on to the task.
 */
#include <algorithm>
#include <exception>

#include <fmt/format.h>

#include "internal/classic/game.h"
#include "internal/classic/logic_task.h"

namespace classic {

std::optional<Direction> Input::direction() const {
  // The order decides when several are held: Left, Right and Down together give East.
  if (Up) return North;
  if (Right) return East;
  if (Down) return South;
  if (Left) return West;
  return std::nullopt;
}

int Input::key() const {
  if (Confirm) return confirmKey;
  if (Cancel) return cancelKey;
  return 0;
}

base::Status logicTask::setUp(base::ViewPtr data, const newGame& fresh, std::shared_ptr<const Tiles> tiles) {
  State = fresh.state;
  partyRules = partyRoom(fresh.tables);
  // The parameter is empty after this move, so the loads below must read through the member. State
  // has to be set before them too, since it names the bank and the player's figure.
  this->data = std::move(data);
  field.start(std::move(tiles), point{fresh.start.X, fresh.start.Y});
  titled = true;
  alive = true;
  BASE_RETURN_IF_ERROR(field.loadBank(*this->data, bankOf(State.Screen)));
  copyScreen();
  BASE_RETURN_IF_ERROR(loadPlayer(playerFigure()));
  return base::Ok();
}

base::Status prepare(logicTask& t, base::ViewPtr data) {
  if (!data) return base::Error::New("no data");
  BASE_ASSIGN_OR_RETURN(auto fresh, newState(*data));
  BASE_ASSIGN_OR_RETURN(auto palette, LoadPalette(*data, "PALET.DAT"));
  BASE_ASSIGN_OR_RETURN(auto tiles, LoadTiles(*data, palette));
  return t.setUp(std::move(data), fresh, std::make_shared<const Tiles>(std::move(tiles)));
}

base::Status prepare(logicTask& t, base::ViewPtr data, std::shared_ptr<const Tiles> tiles) {
  if (!data) return base::Error::New("no data");
  BASE_ASSIGN_OR_RETURN(auto fresh, newState(*data));
  return t.setUp(std::move(data), fresh, std::move(tiles));
}

void logicTask::run() {
  if (titled) titleMenu();
  begin();
  fieldLoop();
  fadeTo(1, 16);
  sounds.push_back(classic::Sound{StopSound, 0});
}

void logicTask::begin() {
  // Hides the screen while it is rebuilt; the closing fade then starts one level lighter, at 14.
  showing.cutTo(15);
  // The bank is loaded again for the screen State names now. fail() leaves by an exception, so
  // nothing below runs without the bank.
  if (auto status = field.loadBank(*data, bankOf(State.Screen)); !status.ok()) fail(status.error());
  copyScreen();
  showing.showField();
  redrawScreen();
  windowing.messageGone();
  field.standAlone();
  setPlayer(playerFigure());
  playSong();
  if (comforts.placeFirst) showObjects();
  fadeTo(14, 0);
}

base::Result<std::unique_ptr<Game>> New(base::ViewPtr data, std::shared_ptr<Saves> saves, base::Rand random) {
  auto g = std::make_unique<Game>();
  logicTask& t = engineSide::task(*g);
  BASE_RETURN_IF_ERROR(prepare(t, std::move(data)));
  t.saves = std::move(saves);
  // An empty random keeps the source the task already has.
  if (random) t.randomSource = std::move(random);
  BASE_RETURN_IF_ERROR(engineSide::start(*g, [](logicTask& task) { task.run(); }));
  return g;
}

// The task reads the Game's own comforts, so a setter called after New still reaches it.
Game::Game() : task(std::make_unique<logicTask>(lockStep, comforts)) {}

Game::~Game() { Close(); }

base::Status Game::start(std::function<void()> body) {
  return lockStep.start([body = std::move(body)] {
    try {
      body();
    } catch (const quit&) {
      // The normal way out of a failed or closed play.
    }
  });
}

namespace {

base::Error faultError(std::exception_ptr fault) {
  try {
    // An exception_ptr can be told apart by type only by throwing it again.
    std::rethrow_exception(std::move(fault));
  } catch (const std::exception& e) {
    return base::Error::New(fmt::format("internal error: {}", e.what()));
  } catch (...) {
    return base::Error::New("internal error");
  }
}

}  // namespace

void Game::ended() {
  // Without a fault, failure is left alone, so an error that fail() recorded stays. Close may
  // therefore come here a second time.
  finished = true;
  // A fault ends this play, never the program.
  if (std::exception_ptr fault = lockStep.escaped()) task->failure = faultError(fault);
}

bool Game::Update(const classic::Input& in) {
  if (finished) return false;
  task->input = in;
  // Clock and history button go before the step, so the logic sees both in the same update; the
  // first one runs with clock 1.
  ++task->clock;
  noteHistoryButton();
  if (!lockStep.step()) {
    ended();
    return false;
  }
  return true;
}

void Game::noteHistoryButton() { task->noteHistoryButton(); }

void logicTask::noteHistoryButton() { history.noteButton(input.History, comforts.keepHistory, clock); }

std::vector<classic::Sound> Game::TakeSounds() {
  std::vector<classic::Sound> out;
  out.swap(task->sounds);
  return out;
}

const base::Error& Game::Problem() const { return task->problem; }

const base::Error& Game::Err() const { return task->failure; }

void Game::Close() {
  // Closing unwinds the waiting logic, and a clean-up may throw meanwhile, so ended() has to look
  // for a fault afterwards.
  lockStep.close();
  ended();
}

std::pair<EventTrace, bool> Game::TracedEvent() const { return task->tracedEvent(); }

std::pair<EventTrace, bool> logicTask::tracedEvent() const {
  EventTrace t = traced;
  t.Running = history.inEvent();
  return {t, tracing};
}

int Game::Map() const { return task->mapBank(); }

std::vector<Text> Game::VisibleText() const { return task->VisibleText(); }
void Game::Compose(base::PalettedImage& dst) const { task->Compose(dst); }
Composition Game::Composed() const { return task->composed(); }
std::vector<base::Color> Game::Palette() const { return task->Palette(); }
base::Color Game::Ink() const { return task->Palette()[15]; }
base::Color Game::Paper() const { return task->Palette()[0]; }
int Game::Shake() const { return -task->shakeOffset(); }
int Game::ScreenLine(int y) const { return task->ScreenLine(y); }

void Game::OverlayMenu(double opacity) { comforts.menuOpacity = std::clamp(opacity, 0.0, 1.0); }

// Takes the total number of slots and stores those beyond four: 6 gives 2, and 2 gives 0.
void Game::SetSaveSlots(int slots) { comforts.extraSlots = std::clamp(slots, 4, 8) - 4; }

void Game::SetComforts(const Comforts& c) {
  comforts = c;
  // The copy above took the values as they came, so the two with a range are clamped here.
  // extraSlots already counts from the fourth slot, unlike the argument of SetSaveSlots.
  OverlayMenu(c.menuOpacity);
  comforts.extraSlots = std::clamp(c.extraSlots, 0, 4);
}

}  // namespace classic
