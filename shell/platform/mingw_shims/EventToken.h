// WebView2.h includes "EventToken.h" as the Windows SDK spells it; MinGW-w64 ships the
// same header as eventtoken.h, and its file system is case-sensitive. This folder can go
// once MinGW-w64 installs the mixed-case name as well.
#include <eventtoken.h>
