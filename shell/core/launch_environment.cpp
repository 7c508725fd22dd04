/*
 * Works out which environment variables still have to be set for the web view, and gives their
 * names as a separate list.
 */
#include "launch_environment.h"

namespace quillorn {

std::vector<EnvironmentSetting> settings_for_web_view(const EnvironmentLookup& lookup)
{
    const EnvironmentSetting wanted[] = {
        { std::string(cpu_rasterisation_variable), "1" },
    };
    std::vector<EnvironmentSetting> settings;
    for (const auto& setting : wanted) {
        // A variable the lookup already finds is left out, so a value given from outside stays in
        // force.
        if (!lookup(setting.name))
            settings.push_back(setting);
    }
    return settings;
}

std::vector<std::string> names_of(const std::vector<EnvironmentSetting>& settings)
{
    std::vector<std::string> names;
    names.reserve(settings.size());
    for (const auto& setting : settings)
        names.push_back(setting.name);
    return names;
}

} // namespace quillorn
