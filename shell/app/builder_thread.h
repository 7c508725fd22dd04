#pragma once

#include <functional>

namespace quillorn {

// Runs work on a thread with an 8 MiB stack and waits for it. The built-in tables the
// work builds are large enough that a default-sized stack is not a safe assumption.
// A thread that cannot be made is a fatal start-up failure.
void run_on_builder_thread(std::function<void()> work);

} // namespace quillorn
