/*
 * Checks which variables are set for the web view, given the user's environment as a lookup over a
 * map.
 */
#include "launch_environment.h"
#include "lookup_table.h"

#include <gtest/gtest.h>

#include <map>

using namespace quillorn;
using test_fixtures::lookup_table;

TEST(LaunchEnvironment, RasterisesOnTheCpuUnlessTheUserChoseOtherwise)
{
    struct Case {
        const char* what;
        std::map<std::string, std::string> user;
        std::vector<std::string> set_by_app;
    };
    const std::string variable(cpu_rasterisation_variable);
    // Presence decides, not the value: a variable set to "" is still the user's choice. The lookup
    // therefore returns an optional, which tells "set but empty" from "not set".
    const Case cases[] = {
        { "nothing set", {}, { variable } },
        { "other variables only", { { "HOME", "/home/student" } }, { variable } },
        { "the user turned it off", { { variable, "0" } }, {} },
        { "the user set it empty", { { variable, "" } }, {} },
        { "the user turned it on", { { variable, "1" } }, {} },
    };
    for (const auto& c : cases) {
        auto settings = settings_for_web_view(lookup_table(c.user));
        EXPECT_EQ(names_of(settings), c.set_by_app) << c.what;
        // Where the user has chosen, there are no settings and this loop checks nothing; the name
        // comparison above covers those cases.
        for (const auto& setting : settings)
            EXPECT_EQ(setting.value, "1") << c.what;
    }
}
