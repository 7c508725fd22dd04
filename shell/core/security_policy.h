#pragma once

#include "asset_catalogue.h"

#include <span>
#include <string>
#include <string_view>

namespace quillorn {

// The Content-Security-Policy header value for an HTML answer: the configured policy
// with the script hashes added to "script-src" (and style hashes to "style-src"),
// each of those directives gaining "'self'" if it lacked it.
[[nodiscard]] std::string build_security_policy(std::string_view configured_policy, std::span<const HashSource> global_hashes,
    std::span<const HashSource> document_hashes);

} // namespace quillorn
