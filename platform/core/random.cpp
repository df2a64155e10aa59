/*
 * Seeds the shared engine and keeps a queue of scripted results, handed out in order. Each change
 * to the queue also updates the source's scripted flag, which tells whether values remain.
 */
#include "platform/core/random.hpp"

#include <deque>

namespace platform {
namespace {

std::deque<double>& TheScript() {
    static std::deque<double> script;
    return script;
}

}  // namespace

void Random::Seed(std::uint64_t seed) { TheSource().engine.seed(seed); }

// Needs a non-empty queue, as front() on an empty deque is undefined.
double Random::NextScripted() {
    auto& script = TheScript();
    const double v = script.front();
    script.pop_front();
    TheSource().scripted = !script.empty();
    return v;
}

void Random::Script(std::vector<double> results) {
    auto& script = TheScript();
    script.assign(results.begin(), results.end());
    TheSource().scripted = !script.empty();
}

void Random::ClearScript() {
    TheScript().clear();
    TheSource().scripted = false;
}

}  // namespace platform
