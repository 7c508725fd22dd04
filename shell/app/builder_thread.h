#pragma once

#include <functional>

namespace quillorn {

// Runs work on a thread named "builder" with an 8 MiB stack and waits for it. Start-up
// builds the application description there: the window settings, the origin, the asset
// server over the compiled-in catalogue with a security policy per document, and the
// trusted certificate. None of that is large or recursive, so the stack is headroom,
// not a need of the work.
// A thread that cannot be made is a fatal start-up failure.
void run_on_builder_thread(std::function<void()> work);

} // namespace quillorn
