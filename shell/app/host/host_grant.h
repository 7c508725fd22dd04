#pragma once

// The permission grant: which windows and origins may call the host, and which commands.
// It is data, below in host_grant.cpp; everything not listed there is refused.

#include <span>
#include <string_view>

namespace quillorn {

// A named set of commands. "service.*" stands for every command of a service.
struct PermissionSet {
    std::string_view identifier;
    std::span<const std::string_view> commands;
};

struct Capability {
    std::string_view identifier;
    std::span<const std::string_view> windows;     // window labels
    std::span<const std::string_view> origins;     // documents' origins
    std::span<const std::string_view> permissions; // identifiers of permission sets
};

[[nodiscard]] const Capability& main_window_capability();
[[nodiscard]] std::span<const PermissionSet> permission_sets();

// True when a document of origin in the window labelled window_label may call command.
[[nodiscard]] bool grant_allows(std::string_view window_label, std::string_view origin, std::string_view command);

} // namespace quillorn
