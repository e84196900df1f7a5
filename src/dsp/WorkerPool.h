#pragma once
// Helper threads that live as long as the program, for work that a caller
// splits into pieces claimed one by one (the whole-device curve build). A
// build starts no thread: it wakes the helpers it wants and works itself.
// A helper the system has not run yet when the caller has claimed every
// piece joins no more, so the caller never waits for a helper that has not
// begun; on a busy machine the caller simply does the work alone.

#include <functional>

namespace olvo {

// Runs `work` on the calling thread and on up to `helpers` pool threads at
// once, and returns when every call of it that began has returned. `work`
// must claim its pieces itself (an atomic counter) and return when none is
// left. A second caller while one runs works alone.
void RunOnWorkers(const std::function<void()>& work, int helpers);

} // namespace olvo
