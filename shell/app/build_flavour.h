#pragma once

// What distinguishes the executables built from the same program: the release app and the
// start-up measurement build. Whether WebDriver may drive the app is no setting here: only
// the test build links the platform code for it.

#include "web_view_settings.h"

#include <string>
#include <vector>

namespace quillorn {

enum class HostCallLog {
    Off,
    ToStandardError, // test builds: one line per host call
};

struct BuildFlavour {
    platform::ConsoleMessages console_messages { platform::ConsoleMessages::Discarded };
    std::vector<std::string> extra_document_start_scripts;
    HostCallLog host_calls { HostCallLog::Off };
};

// Runs the whole program: start-up, the event loop, exit. Returns the exit status.
int run_quillorn(const BuildFlavour&);

} // namespace quillorn
