#include "engine/core/deferred.h"

#include <deque>

namespace eng {

namespace {
std::deque<std::function<void()>>& queue() {
    static std::deque<std::function<void()>> q;
    return q;
}
}  // namespace

void call_deferred(std::function<void()> fn) { queue().push_back(std::move(fn)); }

int flush_deferred_calls() {
    int count = 0;
    // Calls queued while draining run in the same flush, bounded so a call that requeues itself
    // every time cannot hang the frame.
    constexpr int kMaxCallsPerFlush = 1000000;
    while (!queue().empty() && count < kMaxCallsPerFlush) {
        auto fn = std::move(queue().front());
        queue().pop_front();
        if (fn) fn();
        ++count;
    }
    return count;
}

}  // namespace eng
