/*
 * Chooses the picture of each field object and moves the object through the stages of a step. draw
 * and drawWalk both lead to drawObject, which refreshes the ground, finds the picture and passes
 * it to fieldRoom::drawn, where the view is stored and the step advances. arrival uses the same
 * path to picture the next screen and then puts the previous one back.
 */
#include <fmt/format.h>
#include <algorithm>

#include "internal/classic/logic_task.h"

namespace classic {

void logicTask::draw(int index, bool advance) {
  drawObject(index, advance ? 1 : 0, index == 0 || facesNow(index), 0);
}

// True when this drawing completed the step. Tile figures get 0 updates to glide over, so they
// jump from stage to stage even with the smooth walk on.
bool logicTask::drawWalk(int index, int updates, int stages, bool directed) {
  bool glides = comforts.smoothWalk && field.at(index).figure < firstPiece;
  return drawObject(index, stages, directed || index == 0, glides ? updates : 0);
}

bool logicTask::drawObject(int index, int stages, bool facing, int walkUpdates) {
  const object& o = field.at(index);
  if (o.x == removed) return false;
  // Has to come before drawn, which may move the object to its next cell: the ground is worked out
  // from the cell and step it still has.
  drawGround(index, stages > 0);
  std::shared_ptr<const Picture> picture;
  if (o.figure < firstPiece) {
    auto frames = facing ? characterSet(o.figure) : sheet(standingSheet(animation()));
    if (!frames) fail(frames.error());
    // A facing figure has two frames for each direction, so direction 3 in phase 1 is frame 7. A
    // standing one uses its figure number as the frame.
    std::size_t frame = facing ? static_cast<std::size_t>(2 * (o.dir & 3) + animation()) : o.figure;
    // A standing sheet may be shorter than the figure numbers a work uses.
    if (frame < (*frames)->size()) picture = std::shared_ptr<const Picture>(*frames, &(**frames)[frame]);
  } else if (o.figure <= lastPiece) {
    picture = std::make_shared<const Picture>(
        field.tiles()->tile(pieces[static_cast<size_t>(o.figure - firstPiece)]));
  }
  return field.drawn(index, std::move(picture), stages, clock, walkUpdates);
}

bool fieldRoom::drawn(int index, std::shared_ptr<const Picture> picture, int stages, int clock,
                      int walkUpdates) {
  object& o = objects[static_cast<std::size_t>(index)];
  int stage = o.step;
  // step runs from 1 to stepCount while walking and is 0 at rest. With a stepCount of 4, a dash of
  // 2 stages from step 1 shows stage 2 and leaves step 3; the next shows stage 4 and ends the
  // step. The min keeps a dash from passing the last stage.
  if (stage > 0 && stages > 0) {
    stages = std::min(stages, stepCount + 1 - stage);
    stage += stages - 1;
  }
  if (o.figure == invisible) {
    // An invisible figure loses its view, while one without a picture keeps the view it had.
    o.view = classic::view{};
  } else if (picture) {
    // Takes the cell before the move below, so the last stage, a full tile away from the old cell,
    // shows the object on the new one.
    o.view = classic::view{.picture = std::move(picture),
                           .x = o.x,
                           .y = o.y,
                           .step = stage,
                           .dir = o.dir,
                           .walkStart = clock,
                           .walkUpdates = walkUpdates,
                           .walkStages = stages};
  }
  if (stages == 0 || stage == 0) return false;
  if (stage >= stepCount) {
    point d = directions[o.dir & 3];
    o.step = 0;
    o.dash = false;
    o.x += d.x;
    o.y += d.y;
    return true;
  }
  o.step = stage + 1;
  return false;
}

void logicTask::drawGround(int index, bool advance) {
  const object& o = field.at(index);
  const object& player = field.at(0);
  if (o.figure == invisible && (advance || (o.x == player.x && o.y == player.y))) return;
  showTile(o.x, o.y);
  if (o.step >= 1) {
    point d = directions[o.dir & 3];
    showTile(o.x + d.x, o.y + d.y);
  }
}

const std::string& fieldRoom::standingSheet(int phase, const base::FileView& work) {
  std::string& name = poseSheets[static_cast<std::size_t>(phase & 1)];
  // The files are looked up once for each phase and the name is kept. With neither file there the
  // dash name stays, so the later error names that one.
  if (name.empty()) {
    char letter = phase == 0 ? 'A' : 'B';
    name = fmt::format("CHR-{}.DAT", letter);
    std::string other = fmt::format("CHR_{}.DAT", letter);
    if (!work.Stat(name).has_value() && work.Stat(other).has_value()) name = other;
  }
  return name;
}

const std::string& logicTask::standingSheet(int phase) { return field.standingSheet(phase, *data); }

void logicTask::showObjects() {
  loadScreen(true);
  for (int i = 1; i < field.count(); ++i) draw(i, false);
}

Picture logicTask::arrival() {
  // Puts the previous screen's objects back however this is left; restoring never waits.
  struct restore {
    fieldRoom& field;
    fieldRoom::kept screen;
    ~restore() { field.restore(std::move(screen)); }
  } guard{field, field.keep()};
  field.showAll();
  showObjects();
  // The player's view is cleared for this picture alone. The picture is made before guard's
  // destructor runs, which brings the view back with the rest.
  field.forgetView(0);
  return picture();
}

}  // namespace classic
