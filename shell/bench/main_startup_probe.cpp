#include "build_flavour.h"
#include "startup_probe.h"

// The release app plus the start-up probe, for scripts/bench-startup.sh only.
int main()
{
    return quillorn::run_quillorn({
        .console_messages = quillorn::platform::ConsoleMessages::ToStandardError,
        .extra_document_start_scripts = { quillorn::bench::startup_probe_script },
    });
}
