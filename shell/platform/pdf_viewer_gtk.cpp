#include "pdf_viewer_gtk.h"

namespace quillorn::platform::gtk {

// Workaround: WebKitGTK's built-in PDF viewer (2.50) ignores the open parameters
// "#toolbar=0&navpanes=0" the document viewer asks for, and its frame keeps its own key
// handling (Ctrl+S saves, Ctrl+P prints, Ctrl+O opens a file) out of reach of the
// portal's listeners. User content for all frames does reach that frame, so the shell
// hides the viewer's controls and swallows those keys there itself. It can go once the
// viewer honours the open parameters; until then, check it after each WebKitGTK update
// (tests/app/pdf-viewer.test.mjs fails when the toolbar shows again).
namespace pdf_viewer_workaround {

// The viewer's own element ids, scoped by its outer container so no page of the portal
// can be affected by them.
constexpr char style_sheet[] = R"CSS(
#outerContainer #toolbarContainer,
#outerContainer #sidebarContainer,
#outerContainer #secondaryToolbar,
#outerContainer #editorModeButtons,
#outerContainer .doorHanger,
#outerContainer .editorParamsToolbar { display: none !important; }
#outerContainer #viewerContainer { top: 0 !important; inset-block-start: 0 !important; }
)CSS";

// Runs in every frame; acts only in a frame that holds the viewer. Capture listeners on
// the window run before any of the viewer's own handlers.
constexpr char guard_script[] = R"JS((() => {
  const inViewer = () => document.getElementById('outerContainer') !== null && document.getElementById('viewerContainer') !== null;
  const refused = (event) => (event.ctrlKey || event.metaKey) && ['s', 'p', 'o'].includes(String(event.key).toLowerCase());
  const swallow = (event) => {
    event.preventDefault();
    event.stopImmediatePropagation();
  };
  window.addEventListener('keydown', (event) => { if (inViewer() && refused(event)) swallow(event); }, true);
  window.addEventListener('keyup', (event) => { if (inViewer() && refused(event)) swallow(event); }, true);
  window.addEventListener('contextmenu', (event) => { if (inViewer()) swallow(event); }, true);
})();)JS";

} // namespace pdf_viewer_workaround

void restrict_built_in_pdf_viewer(WebKitUserContentManager* content_manager)
{
    WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(pdf_viewer_workaround::style_sheet, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(content_manager, sheet);
    webkit_user_style_sheet_unref(sheet);

    WebKitUserScript* script = webkit_user_script_new(pdf_viewer_workaround::guard_script, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_manager, script);
    webkit_user_script_unref(script);
}

} // namespace quillorn::platform::gtk
