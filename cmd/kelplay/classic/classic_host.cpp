/*
 * Runs one classic work as a small state machine: a title screen, a map viewer, and the engine's
 * game while play is set. Each update turns the buttons into a change of state, and most errors
 * become the failure text on screen instead of ending the work. A frame is first composed into
 * next, as values, and may be compared with drawn, the last one painted; draw then swaps the two
 * and paints from drawn. Palette colours are premultiplied and blended over the frame either in
 * place or through a temporary picture, with the same rounding in both.
 */
#include "cmd/kelplay/classic/classic_host.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>

#include "cmd/kelplay/debug/debug_lines.h"
#include "cmd/kelplay/ground/endings.h"
#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/text/debug_text.h"
#include "cmd/kelplay/text/menu_window.h"

namespace kelplay {

namespace {

// The remainder of a negative number is negative in C++, so count is added before a second
// remainder: wrapped(-1, 16) goes -1, 15, 15. The count must be positive.
int wrapped(int n, int count) { return ((n % count) + count) % count; }

// Inverse is tested first, so an inverted run takes the paper colour whatever its mark.
base::Color markColour(const classic::Text& t, base::Color ink, base::Color paper) {
  if (t.Inverse) return paper;
  switch (t.Mark) {
    case classic::Better:
      return betterColour;
    case classic::Worse:
      return worseColour;
    case classic::Worn:
      return wornColour;
    case classic::Barred:
      return barredColour;
    default:
      return ink;
  }
}

}  // namespace

// Every step that can fail comes before the host is made, so a caller gets either a complete host
// or the error. The target must outlive the host, which keeps its address for later map pictures.
base::Result<std::unique_ptr<classicGame>> openClassic(base::ViewPtr data, frameSurface& target) {
  BASE_ASSIGN_OR_RETURN(classic::Picture picture, classic::LoadTitle(*data));
  BASE_ASSIGN_OR_RETURN(auto palette, classic::LoadPalette(*data, "PALET.DAT"));
  BASE_ASSIGN_OR_RETURN(classic::Tiles tiles, classic::LoadTiles(*data, palette));
  BASE_ASSIGN_OR_RETURN(std::optional<messageFont> font, loadGameFont(*data));
  BASE_ASSIGN_OR_RETURN(image title, image::FromPaletted(target, picture));

  auto host = std::make_unique<classicGame>();
  host->data = std::move(data);
  host->tiles = std::move(tiles);
  host->title = std::move(title);
  host->surface = &target;
  // An empty font is not an error: the host then keeps its default font, set to bold.
  if (font) {
    host->font = std::move(*font);
  } else {
    host->font.bold = true;
  }
  return host;
}

// Either may be missing: no game runs on the title, and the audio is not opened before the first
// start.
void classicGame::close() {
  if (play) play->Close();
  if (audio) audio->close();
}

// A running game takes the whole update. Otherwise the presses steer the title or the viewer,
// where Cancel is looked at first. The only error returned from those two is errLeaveWork; failed
// starts and maps are put in failure and the update still succeeds.
base::Status classicGame::update(controls::Buttons held, controls::Buttons pressed) {
  // A frame composed for an earlier state must not be drawn after this update.
  composed = false;
  if (play) return updatePlay(presses.feed(held, pressed));
  if (!viewing) {
    if (pressed & controls::Cancel) return errLeaveWork;
    if (pressed & controls::Confirm) {
      failure.clear();
      if (base::Status st = start(); !st.ok()) failure = st.error().Message();
    } else if (pressed & controls::Menu) {
      failure.clear();
      if (base::Status st = show(0, 0); !st.ok()) {
        failure = st.error().Message();
      } else {
        viewing = true;
      }
    }
    return {};
  }
  if (pressed & controls::Cancel) {
    viewing = false;
    return {};
  }
  // These may run past either end, such as level 16 or screen -5; show wraps them before use.
  int nextLevel = level, nextScreen = screen;
  if (pressed & controls::Confirm) {
    nextLevel++, nextScreen = 0;
  } else if (pressed & controls::Menu) {
    nextLevel--, nextScreen = 0;
  } else if (pressed & controls::Left) {
    nextScreen--;
  } else if (pressed & controls::Right) {
    nextScreen++;
  } else if (pressed & controls::Up) {
    nextScreen -= classic::ScreensPerRow;
  } else if (pressed & controls::Down) {
    nextScreen += classic::ScreensPerRow;
  } else {
    return {};
  }
  failure.clear();
  if (base::Status st = show(nextLevel, nextScreen); !st.ok()) failure = st.error().Message();
  return {};
}

// Works on locals until nothing more can fail. A failed move therefore leaves level and screen
// where they were, and the same key tries the same map again.
base::Status classicGame::show(int toLevel, int toScreen) {
  toLevel = wrapped(toLevel, 16);
  toScreen = wrapped(toScreen, classic::ScreenCount);
  std::optional<classic::Map> loaded;
  // Moving between screens of one map reuses the loaded terrain; a file is read for the first map
  // shown and when the level changes.
  if (!terrain || toLevel != level) {
    BASE_ASSIGN_OR_RETURN(classic::Map m, classic::LoadMap(*data, toLevel));
    loaded = std::move(m);
  }
  BASE_ASSIGN_OR_RETURN(classic::Picture shown, tiles.Render(loaded ? *loaded : *terrain, toScreen));
  if (surface == nullptr) return base::Error::New("no screen to draw the map on");
  BASE_ASSIGN_OR_RETURN(image made, image::FromPaletted(*surface, shown));
  if (loaded) terrain = std::move(loaded);
  level = toLevel;
  screen = toScreen;
  picture = std::move(made);
  return {};
}

// Switches pass straight through except two values: the opacity is 0.75 or 0, and extraSlots
// counts just the slots beyond the original number.
classic::Comforts classicComforts(const settings::Extensions& x) {
  return {
      .menuOpacity = x.OverlayMenu ? 0.75 : 0,
      .smoothWalk = x.SmoothCharacterWalk,
      .placeFirst = x.PlaceEventsFirst,
      .extraSlots = x.SaveSlots - settings::OriginalSaveSlots,
      .previewSaves = x.SavePreview,
      .shopComfort = x.ShopComfort,
      .equipComfort = x.EquipComfort,
      .levelUpHeal = x.LevelUpHeal,
      .retryDefeat = x.RetryDefeat,
      .battleComfort = x.BattleComfort,
      .itemHelp = x.ItemHelp,
      .magicHelp = x.MagicHelp,
      .cancelIsNo = x.CancelIsNo,
      .waitMark = x.MessageWaitMark,
      .walkFacing = x.WalkFacing,
      .turnToPlayer = x.TurnToPlayer,
      .keepHistory = x.MessageHistory,
  };
}

// With three updates to a tick, earlier has two places. A tap in update 1 is returned in updates
// 1, 2 and 3, and has dropped out by update 4.
controls::Buttons pressHold::feed(controls::Buttons held, controls::Buttons pressed) {
  for (controls::Buttons b : earlier) held |= b;
  // Source and destination overlap, so the copy runs from the back; this makes room at the front
  // and lets the oldest press fall out.
  std::copy_backward(earlier.begin(), earlier.end() - 1, earlier.end());
  earlier.front() = pressed;
  return held | pressed;
}

// Menu and Cancel reach the engine as the same input. Dash needs Shift held and the shiftDash
// setting together.
classic::Input classicInput(controls::Buttons held, bool shiftDash, bool controller) {
  classic::Input in;
  in.Up = held & controls::Up;
  in.Right = held & controls::Right;
  in.Down = held & controls::Down;
  in.Left = held & controls::Left;
  in.Confirm = held & controls::Confirm;
  in.Shift = held & controls::Shift;
  in.Cancel = held & (controls::Cancel | controls::Menu);
  in.Dash = in.Shift && shiftDash;
  in.Controller = controller;
  in.History = held & controls::History;
  return in;
}

// If the game cannot be made, the macro returns before play is touched and the host stays on its
// title.
base::Status classicGame::start() {
  BASE_ASSIGN_OR_RETURN(std::unique_ptr<classic::Game> g,
                        classic::New(data, std::make_shared<classicSaves>(*saves)));
  g->SetComforts(comforts);
  play = std::move(g);
  // The press that started the game is the title screen's.
  presses = {};
  // The audio outlives a single game, so a later start reuses it. A failed opening leaves it null:
  // the game runs silent with the message shown, and the next start tries again.
  if (!audio) {
    auto opened = openAudio(data, "BGM", output);
    if (opened) {
      audio = std::move(*opened);
    } else {
      failure = opened.error().Message();
    }
  }
  if (audio) audio->setVolume(bgmVolume, seVolume);
  return {};
}

// Advances the game by one step and carries out what it asked for. When the game has stopped, the
// host returns to the title if it ended with an error, or leaves the work if it ended normally.
base::Status classicGame::updatePlay(controls::Buttons held) {
  if (audio) {
    if (base::Status st = audio->startOutput(); !st.ok()) failure = st.error().Message();
  }
  const bool running = play->Update(classicInput(held, shiftDash, controller));
  // Sounds are taken before the end is handled, so those of the last step are still carried out,
  // and the music stop below comes after them.
  playSounds(play->TakeSounds());
  // The problem is written to failure on every update while it lasts, but goes to the error stream
  // only when it is not the one printed last.
  if (const base::Error& problem = play->Problem(); !problem.ok()) {
    failure = problem.Message();
    if (errors && !problem.SameIdentity(printed)) *errors << failure << '\n';
    printed = problem;
  }
  if (running) return {};
  failure.clear();
  // The error is copied out here because the game that holds it is destroyed two lines further on.
  const base::Error err = play->Err();
  play->Close();
  play.reset();
  if (audio) (void)audio->play("");
  if (err.ok()) return errLeaveWork;
  failure = err.Message();
  return {};
}

// Without audio the requests are dropped. An unplayable song sets failure and the remaining sounds
// are still handled.
void classicGame::playSounds(const std::vector<classic::Sound>& sounds) {
  if (!audio) return;
  for (const classic::Sound& s : sounds) {
    switch (s.Kind) {
      case classic::SongSound:
        // The number is padded to two digits: song 3 asks for BGM03.
        if (base::Status st = audio->play(fmt::format("BGM{:02}", s.Number)); !st.ok())
          failure = st.error().Message();
        break;
      case classic::EffectSound:
        if (audio->synth) audio->synth->Effect(s.Number);
        break;
      case classic::StopSound:
        (void)audio->play("");
        break;
    }
  }
}

namespace {

// Shared canvases are settled by the pointer alone; the pixels are compared only when two separate
// canvases agree in size. Two nulls are equal, a null and a canvas are not.
bool sameCanvas(const std::shared_ptr<base::PalettedImage>& a,
                const std::shared_ptr<base::PalettedImage>& b) {
  if (a == b) return true;
  return a && b && a->width == b->width && a->height == b->height && a->pixels == b->pixels &&
         a->palette == b->palette;
}

}  // namespace

// The composition state takes no part: two different states that give the same pixels, texts and
// positions count as one frame, which unchanged relies on.
bool classicGame::frameKey::operator==(const frameKey& o) const {
  return kind == o.kind && level == o.level && screen == o.screen && failure == o.failure &&
         inPlace == o.inPlace && sameCanvas(canvas, o.canvas) && texts == o.texts && badges == o.badges &&
         lines == o.lines && ink == o.ink && paper == o.paper && shake == o.shake;
}

// Fills next from the host's present state and marks it composed, so that a following draw does
// not repeat the work.
void classicGame::compose() {
  next.failure = failure;
  next.inPlace = framesInPlace;
  if (!play) {
    next.kind = viewing ? frameKey::viewerScreen : frameKey::titleScreen;
    next.level = viewing ? level : 0;
    next.screen = viewing ? screen : 0;
    next.texts.clear();
    composed = true;
    return;
  }
  next.kind = frameKey::playScreen;
  next.level = next.screen = 0;
  next.state = play->Composed();
  // An unchanged state lets the new frame share the drawn canvas, which saves the composition and
  // makes the later comparison a pointer test.
  if (composeOnChange && drawn.kind == frameKey::playScreen && drawn.canvas && next.state == drawn.state) {
    next.canvas = drawn.canvas;
  } else {
    // Not the picture on screen, which may be this one's too.
    if (!next.canvas || next.canvas == drawn.canvas) next.canvas = std::make_shared<base::PalettedImage>();
    play->Compose(*next.canvas);
  }
  next.texts = next.state.Texts;
  // A badge is compared by its bits: the same place may hold another picture later.
  next.badges.clear();
  next.lines.clear();
  // The screen line of each text is stored as a number, so a text that moves without changing
  // otherwise still makes the frame differ.
  for (const classic::Text& t : next.texts) {
    if (t.Badge != nullptr) next.badges.push_back(*t.Badge);
    next.lines.push_back(play->ScreenLine(t.Line * classic::LineHeight + t.Dy));
  }
  next.ink = play->Ink();
  next.paper = play->Paper();
  next.shake = play->Shake();
  composed = true;
}

bool classicGame::unchanged() {
  // The traces change with the play's every step.
  if (debugMode) return false;
  compose();
  // Until a first draw, drawn has kind none and nothing can count as unchanged. On a false result
  // next stays composed, ready for draw.
  if (drawn.kind == frameKey::none || !(next == drawn)) return false;
  // The same picture from another composition: later passes compare with this one and need not compose.
  drawn.state = next.state;
  return true;
}

// Takes the frame unchanged prepared, or composes one now. Clearing composed makes a second draw
// without an update compose anew.
void classicGame::draw(frameSurface& target) {
  if (!composed) compose();
  composed = false;
  // The swap comes before painting because drawPlay reads drawn. The older frame lands in next,
  // where its canvas can serve as the buffer of a later composition.
  std::swap(next, drawn);
  if (play) {
    drawPlay(target);
  } else if (viewing) {
    if (picture) target.DrawImage(*picture, 0, 0);
    debugText(target, viewerHelp(level, screen, failure), 8, 384);
  } else {
    target.DrawImage(title, 0, 0);
    debugText(target, titleHelp + failure, 8, 4);
  }
}

std::string viewerHelp(int level, int screen, const std::string& failure) {
  return fmt::format("MAP{:02} SCREEN {:02}  arrows: screen  Enter/Tab: map  Esc: title  {}", level, screen,
                     failure);
}

// The table covers all 256 values of a pixel byte and starts at zero, so no index can fall outside
// it however short the palette is.
void paletteBytes(base::Bytes& bytes, const base::PalettedImage& picture) {
  std::array<std::array<std::uint8_t, 4>, 256> colours{};
  const size_t entries = std::min<size_t>(picture.palette.size(), colours.size());
  for (size_t i = 0; i < entries; i++) {
    const base::Color c = picture.palette[i];
    // Adding 127 rounds to the nearest value: 100 at alpha 127 gives 12827 / 255 = 50, where a
    // plain division would give 49.
    auto pre = [&](std::uint8_t v) { return static_cast<std::uint8_t>((v * c.a + 127) / 255); };
    colours[i] = {pre(c.r), pre(c.g), pre(c.b), c.a};
  }
  bytes.resize(picture.pixels.size() * 4);
  for (size_t i = 0; i < picture.pixels.size(); i++)
    std::copy_n(colours[picture.pixels[i]].begin(), 4, bytes.begin() + static_cast<std::ptrdiff_t>(4 * i));
}

namespace {

// The premultiplied colours composed over the frame (colour + frame × (1 − alpha)), written into the
// frame's pixels in one pass.
void composeInPlace(frameSurface& screen, const base::PalettedImage& canvas) {
  struct entry {
    std::uint32_t xrgb = 0;  // the premultiplied colour
    unsigned keep = 255;     // what is left of the frame below
  };
  std::array<entry, 256> colours{};
  const size_t entries = std::min<size_t>(canvas.palette.size(), colours.size());
  for (size_t i = 0; i < entries; i++) {
    const base::Color c = canvas.palette[i];
    auto pre = [&](std::uint8_t v) { return static_cast<std::uint32_t>((v * c.a + 127) / 255); };
    colours[i] = {pre(c.r) << 16 | pre(c.g) << 8 | pre(c.b), 255u - c.a};
  }
  std::uint32_t* frame = screen.MutablePixels();
  // The pitch is in bytes and a pixel takes four, so the stride counts pixels.
  const size_t stride = static_cast<size_t>(screen.Pitch()) / 4;
  // A larger canvas is cut at the screen's edge, and a smaller one leaves the rest of the frame
  // untouched.
  const int w = std::min(canvas.width, screenWidth), h = std::min(canvas.height, screenHeight);
  for (int y = 0; y < h; y++) {
    std::uint32_t* row = frame + static_cast<size_t>(y) * stride;
    const std::uint8_t* from = canvas.pixels.data() + static_cast<size_t>(y) * canvas.width;
    for (int x = 0; x < w; x++) {
      const entry& e = colours[from[x]];
      // An opaque colour needs no blending; the formula below would give the same value, as (0 +
      // 127) / 255 is 0.
      if (e.keep == 0) {
        row[x] = e.xrgb;
        continue;
      }
      std::uint32_t out = 0;
      // Shifts 0, 8 and 16 visit blue, green and red. Red 191 at alpha 191 over a red of 10 keeps
      // 64 parts: (640 + 127) / 255 = 3, giving 194.
      for (unsigned shift = 0; shift < 24; shift += 8) {
        const unsigned c = (e.xrgb >> shift) & 0xFF, d = (row[x] >> shift) & 0xFF;
        out |= std::min(255u, c + (d * e.keep + 127) / 255) << shift;
      }
      row[x] = out;
    }
  }
}

base::Status composeThroughPicture(frameSurface& screen, const base::PalettedImage& canvas,
                                   base::Bytes& pixels) {
  paletteBytes(pixels, canvas);
  // The renderer blends straight alpha only, so the premultiplied colours are composed over the frame
  // here (colour + frame × (1 − alpha)) and drawn opaque.
  base::RGBAImage composed(canvas.width, canvas.height);
  const auto* below = static_cast<const std::uint8_t*>(screen.Pixels());
  const int pitch = screen.Pitch();
  const int w = std::min(canvas.width, screenWidth), h = std::min(canvas.height, screenHeight);
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      const size_t i = (static_cast<size_t>(y) * canvas.width + x) * 4;
      std::uint32_t xrgb = 0;
      // The frame is read as bytes, so memcpy assembles the pixel without relying on its
      // alignment.
      std::memcpy(&xrgb, below + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4, 4);
      const unsigned keep = 255u - pixels[i + 3];
      // Listed red, green, blue to match the byte order that paletteBytes writes.
      const unsigned dst[3] = {(xrgb >> 16) & 0xFF, (xrgb >> 8) & 0xFF, xrgb & 0xFF};
      for (size_t k = 0; k < 3; k++)
        composed.pixels[i + k] =
            static_cast<std::uint8_t>(std::min(255u, pixels[i + k] + (dst[k] * keep + 127) / 255));
      composed.pixels[i + 3] = 255;
    }
  }
  BASE_ASSIGN_OR_RETURN(image frame, image::FromRGBA(screen, composed));
  screen.DrawImage(frame, 0, 0);
  return {};
}

}  // namespace

// The canvas goes down first and the runs are drawn over it in list order. The canvas pointer must
// be set; an error can come only from the slower path, which has to make an image.
base::Status drawComposed(frameSurface& screen, const composedScreen& shown, messageFont& font,
                          base::Bytes& pixels) {
  if (shown.inPlace) {
    composeInPlace(screen, *shown.canvas);
  } else {
    BASE_RETURN_IF_ERROR(composeThroughPicture(screen, *shown.canvas, pixels));
  }

  for (const classic::Text& t : shown.texts) {
    const base::Color colour = markColour(t, shown.ink, shown.paper);
    const int y = shown.screenLine(t.Line * classic::LineHeight + t.Dy);
    const int x = t.Column * classic::ColumnWidth + shown.shake;
    // A badge takes precedence over a run's text. A nonzero To marks a clipped run, and any other
    // run is drawn whole.
    if (t.Badge != nullptr) {
      drawBadge(screen, *t.Badge, x, y, colour);
    } else if (t.To != 0) {
      // From may lie to the right of To, so the edges are sorted: 100 and 40 clip to columns 40
      // through 99. The shake moves the clip along with the text.
      const int a = t.From + shown.shake, b = t.To + shown.shake;
      clipTo clip(screen, screenRect{std::min(a, b), y, std::max(a, b), y + classic::LineHeight});
      font.draw(screen, t.Value, x, y, colour);
    } else {
      font.draw(screen, t.Value, x, y, colour);
    }
  }
  return {};
}

void classicGame::drawPlay(frameSurface& target) {
  composedScreen shown;
  shown.canvas = drawn.canvas.get();
  shown.texts = drawn.texts;
  shown.ink = drawn.ink;
  shown.paper = drawn.paper;
  shown.shake = drawn.shake;
  // Positions are asked of the live game, so the game must not have advanced since the frame was
  // composed.
  shown.screenLine = [this](int y) { return play->ScreenLine(y); };
  shown.inPlace = drawn.inPlace;
  // An error set here is seen by the next line, so it already shows on this frame.
  if (base::Status st = drawComposed(target, shown, font, pixels); !st.ok()) failure = st.error().Message();
  if (!failure.empty()) debugText(target, failure, 8, 384);
  drawClassicDebug(target);
}

void classicGame::drawClassicDebug(frameSurface& target) {
  if (!debugMode || !play) return;
  classicTraces traces;
  traces.map = play->Map();
  std::tie(traces.event, traces.eventTraced) = play->TracedEvent();
  traces.inBattle = play->InBattle();
  traces.turn = play->TracedTurn();
  traces.turnToPlayer = comforts.turnToPlayer;
  traces.showEvents = showEvents;
  // The event boxes are gathered only when they are to be shown.
  if (showEvents)
    for (const classic::rectangle& r : play->EventBoxes()) traces.boxes.push_back({r.x0, r.y0, r.x1, r.y1});
  drawClassicTraces(target, traces);
}

}  // namespace kelplay
