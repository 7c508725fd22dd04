#include "build_flavour.h"

// The test build: the same program linked with the platform build that WebDriver may
// drive (see shell/app/CMakeLists.txt). Never shipped.
int main()
{
    return quillorn::run_quillorn({
        .host_calls = quillorn::HostCallLog::ToStandardError,
    });
}
