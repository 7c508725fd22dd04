#include "build_flavour.h"

// The test build: the same program, but WebDriver may drive its window. Never shipped.
int main()
{
    return quillorn::run_quillorn({
        .automation = quillorn::platform::Automation::Allowed,
        .host_calls = quillorn::HostCallLog::ToStandardError,
    });
}
