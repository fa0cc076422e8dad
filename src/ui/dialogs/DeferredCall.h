#pragma once

#include <functional>

// Runs _Call on the UI thread after the current event handler has returned. Dialog answers
// go this way: the callback may open another dialog, which must not reuse or free the one
// whose handler is still on the stack.
void RunDeferred(std::function<void()> _Call);
