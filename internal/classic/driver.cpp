#include <algorithm>
#include <exception>

#include <fmt/format.h>

#include "internal/classic/game.h"

namespace classic {

std::optional<Direction> Input::direction() const {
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

base::Result<std::unique_ptr<Game>> New(base::ViewPtr data, std::shared_ptr<Saves> saves, base::Rand random) {
  if (!data) return base::Error::New("no data");
  BASE_ASSIGN_OR_RETURN(auto fresh, newState(*data));
  BASE_ASSIGN_OR_RETURN(auto palette, LoadPalette(*data, "PALET.DAT"));
  BASE_ASSIGN_OR_RETURN(auto tiles, LoadTiles(*data, palette));

  auto g = std::make_unique<Game>();
  g->State = fresh.state;
  g->tables = fresh.tables;
  g->data = std::move(data);
  g->tiles = std::make_shared<const Tiles>(std::move(tiles));
  g->saves = std::move(saves);
  g->titled = true;
  g->bank = bankOf(g->State.Screen);
  g->alive = true;
  if (random) g->randomSource = std::move(random);

  object& player = g->objects[0];
  player = object{};
  player.x = fresh.start.X;
  player.y = fresh.start.Y;
  player.dir = South;

  BASE_RETURN_IF_ERROR(g->loadBank());
  g->copyScreen();
  BASE_RETURN_IF_ERROR(g->loadPlayer(g->playerFigure()));
  for (int i = 1; i < objectCount; ++i) g->objects[static_cast<size_t>(i)].x = removed;

  Game* game = g.get();
  g->start([game] { game->run(); });
  return g;
}

Game::~Game() { Close(); }

void Game::start(std::function<void()> body) {
  lockStep.start([this, body = std::move(body)] {
    try {
      body();
    } catch (const quit&) {
      // The normal way out of a failed or closed play.
    } catch (const std::exception& e) {
      // A fault ends this play, never the program.
      failure = base::Error::New(fmt::format("internal error: {}", e.what()));
    } catch (...) {
      failure = base::Error::New("internal error");
    }
  });
}

bool Game::Update(const classic::Input& in) {
  if (finished) return false;
  input = in;
  ++clock;
  noteHistoryButton();
  if (!lockStep.step()) {
    finished = true;
    return false;
  }
  return true;
}

void Game::noteHistoryButton() {
  if (historyState.keepHistory && input.History && !historyState.historyHeld) {
    historyState.historyAsked = true;
    historyState.askedAt = clock;
  }
  historyState.historyHeld = input.History;
}

std::vector<classic::Sound> Game::TakeSounds() {
  std::vector<classic::Sound> out;
  out.swap(sounds);
  return out;
}

void Game::Close() {
  lockStep.close();
  finished = true;
}

std::pair<EventTrace, bool> Game::TracedEvent() const {
  EventTrace t = traced;
  t.Running = historyState.inEvent;
  return {t, tracing};
}

void Game::OverlayMenu(double opacity) { menuOpacity = std::clamp(opacity, 0.0, 1.0); }

void Game::SetSaveSlots(int slots) { extraSlots = std::clamp(slots, 4, 8) - 4; }

void Game::run() {
  // The title menu, the start of play and the field loop come first here once they exist.
  for (int level = 1; level <= 16; ++level) {
    wait(2);
    fade = level;
  }
  sounds.push_back(classic::Sound{StopSound, 0});
}

void Game::frame() { lockStep.pause(); }

void Game::wait(int updates) {
  for (int i = 0; i < updates; ++i) frame();
}

void Game::delay(int milliseconds) { wait(delayUpdates(milliseconds)); }

int Game::delayUpdates(int milliseconds) {
  std::int64_t total = debt + std::int64_t{milliseconds} * UpdatesPerSecond;
  std::int64_t updates = total / 1000;
  debt = static_cast<int>(total - updates * 1000);
  return static_cast<int>(updates);
}

void Game::fail(base::Error err) {
  failure = std::move(err);
  throw quit{};
}

void Game::effect(int number) { sounds.push_back(classic::Sound{EffectSound, number}); }
void Game::song(int number) { sounds.push_back(classic::Sound{SongSound, number}); }
void Game::playSong() { song(State.Song); }

int Game::random() { return randomSource(32768); }

void Game::waitRelease() {
  while (input.any()) frame();
}

void Game::waitReleaseAnswers() {
  while (input.Confirm || input.Cancel || (!input.Controller && input.direction())) frame();
}

void Game::waitPress() {
  if (input.Shift) {
    wait(shiftPause);
    return;
  }
  while (!input.any()) frame();
}

int Game::waitReleaseOrPress(bool immediately) {
  classic::Input previous = input;
  bool confirmHeld = input.Confirm, cancelHeld = input.Cancel;
  int pending = 0;
  while (input.any()) {
    confirmHeld = confirmHeld && input.Confirm;
    cancelHeld = cancelHeld && input.Cancel;
    // Only a gamepad press made after the keys held at the start were let go counts.
    if (pending == 0 && input.Controller && !confirmHeld && !cancelHeld) {
      if (input.Confirm && !previous.Confirm)
        pending = confirmKey;
      else if (input.Cancel && !previous.Cancel)
        pending = cancelKey;
    }
    if (pending != 0 && (immediately || !input.direction())) return pending;
    previous = input;
    frame();
  }
  return pending;
}

menuKeys Game::openMenuKeys() { return menuKeys{*this, waitReleaseOrPress(true)}; }

int menuKeys::next() {
  if (pending != 0) return std::exchange(pending, 0);
  return game.input.key();
}

void menuKeys::moved() { pending = game.waitReleaseOrPress(false); }

}  // namespace classic
