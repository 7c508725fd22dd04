// The Windows program. The window and its web view are not part of this build yet: start-up
// builds the application description, finds the web view runtime through the loader, and
// then ends as a failed start-up.

#include "app_description.h"
#include "builder_thread.h"
#include "startup_failure.h"
#include "webview2_loader_win32.h"

#include <optional>
#include <stdlib.h>

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    using namespace quillorn;

    // The C runtime's abort() would otherwise ask with a message box in a GUI program; a
    // failed start writes its message to standard error and ends at once.
    _set_error_mode(_OUT_TO_STDERR);

    std::optional<AppDescription> description;
    run_on_builder_thread([&description] {
        auto built = build_app_description();
        if (!built)
            fail_startup(StartupStage::Description, built.error());
        description = std::move(*built);
    });

    auto loader = platform::WebView2Loader::load();
    if (!loader)
        fail_startup(StartupStage::Setup, loader.error());
    auto runtime = loader->installed_runtime_version();
    if (!runtime)
        fail_startup(StartupStage::Setup, runtime.error());
    fail_startup(StartupStage::Setup, "the web view runtime " + *runtime + " is installed, but the web view is not part of this build yet");
}
