/*
 * Answers draws from a script in order through the function AsRand returns, which shares its State
 * with the KelmoDice so that Problems and used can report on those draws afterwards.
 */
#include "internal/testkit/kelmo_draws.h"

#include <string>

namespace testkit {

KelmoDice::KelmoDice(std::vector<std::pair<int, int>> script) : state_(std::make_shared<State>()) {
  state_->script = std::move(script);
}

base::Rand KelmoDice::AsRand() const {
  std::shared_ptr<State> st = state_;
  return [st](int n) -> int {
    // Extra draws count too, so next can pass the end of the script.
    const size_t i = st->next++;
    if (i >= st->script.size()) {
      st->problems.push_back("extra draw " + std::to_string(i) + " with bound " + std::to_string(n));
      return 0;
    }
    auto [bound, value] = st->script[i];
    // A wrong bound still uses up its entry and gets the scripted value, which keeps the later
    // draws in step.
    if (bound != n) {
      st->problems.push_back("draw " + std::to_string(i) + " has bound " + std::to_string(n) + ", want " +
                             std::to_string(bound));
    }
    return value;
  };
}

std::vector<std::string> KelmoDice::Problems() const {
  std::vector<std::string> out = state_->problems;
  for (size_t i = state_->next; i < state_->script.size(); i++) {
    out.push_back("draw " + std::to_string(i) + " (bound " + std::to_string(state_->script[i].first) +
                  ") never made");
  }
  return out;
}

size_t KelmoDice::used() const { return state_->next; }

}  // namespace testkit
