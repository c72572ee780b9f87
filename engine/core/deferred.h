#pragma once
// The queue of calls run at the end of the current frame (after processing, before rendering
// of the next). Signals with the deferred flag and call_deferred() use it; the scene tree drains it.
#include <functional>

namespace eng {

void call_deferred(std::function<void()> fn);
// Runs every queued call, including those queued while draining. Returns how many ran.
int flush_deferred_calls();

}  // namespace eng
