#include "launch_environment.h"

#include <gtest/gtest.h>

#include <map>

using namespace quillorn;

namespace {

EnvironmentLookup environment(std::map<std::string, std::string> variables)
{
    return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
        auto found = variables.find(std::string(name));
        return found == variables.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
}

} // namespace

TEST(LaunchEnvironment, RasterisesOnTheCpuUnlessTheUserChoseOtherwise)
{
    struct Case {
        const char* what;
        std::map<std::string, std::string> user;
        std::vector<std::string> set_by_app;
    };
    const std::string variable(cpu_rasterisation_variable);
    const Case cases[] = {
        { "nothing set", {}, { variable } },
        { "other variables only", { { "HOME", "/home/student" } }, { variable } },
        { "the user turned it off", { { variable, "0" } }, {} },
        { "the user set it empty", { { variable, "" } }, {} },
        { "the user turned it on", { { variable, "1" } }, {} },
    };
    for (const auto& c : cases) {
        auto settings = settings_for_web_view(environment(c.user));
        EXPECT_EQ(names_of(settings), c.set_by_app) << c.what;
        for (const auto& setting : settings)
            EXPECT_EQ(setting.value, "1") << c.what;
    }
}
