#pragma once

#include <string_view>

namespace quillorn {

// The type of a served body: what its leading bytes say it is, unless that is nothing
// or plain text (then the path's extension decides). Paths ending in ".svg" always go
// by extension, since an SVG file looks like generic XML.
[[nodiscard]] std::string_view content_type_for(std::string_view request_path, std::string_view body);

// Recognises a body by its leading bytes; empty when it is not a known type.
[[nodiscard]] std::string_view sniff_content_type(std::string_view body);

// The extension table alone; anything unknown is served as "text/html".
[[nodiscard]] std::string_view content_type_for_extension(std::string_view request_path);

} // namespace quillorn
