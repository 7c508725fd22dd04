#pragma once

// What the student sees when the web view's runtime is not installed for them.

namespace quillorn::platform::win32 {

// The task dialog titled "Error" that says so, links to the runtime's download page
// (opened in the system's browser) and returns once the student has closed it. Needs the
// common controls of version 6, which the executable's manifest asks for.
void show_runtime_missing_dialog();

} // namespace quillorn::platform::win32
