#pragma once

#include <webkit2/webkit2.h>

namespace quillorn::platform::gtk {

// Makes the web view's built-in PDF viewer show only the document's pages: no toolbar,
// no navigation panes, and no key or context menu inside it that saves or prints.
void restrict_built_in_pdf_viewer(WebKitUserContentManager*);

} // namespace quillorn::platform::gtk
