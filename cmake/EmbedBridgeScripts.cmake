# Writes the host bridge's page scripts into a header as raw string literals.
# usage: cmake -DPAGE_BRIDGE=... -DCHANNEL_RELAY=... -DOUTPUT=... -P EmbedBridgeScripts.cmake
file(READ ${PAGE_BRIDGE} page_bridge)
file(READ ${CHANNEL_RELAY} channel_relay)
foreach(script IN ITEMS page_bridge channel_relay)
  string(FIND "${${script}}" ")quillorn-js\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${script}.js contains the literal's closing delimiter")
  endif()
endforeach()
file(WRITE ${OUTPUT} "// Generated from shell/app/host/*.js by EmbedBridgeScripts.cmake. Do not edit.
#pragma once

namespace quillorn {

inline constexpr char page_bridge_script[] = R\"quillorn-js(${page_bridge})quillorn-js\";
inline constexpr char channel_relay_script[] = R\"quillorn-js(${channel_relay})quillorn-js\";

} // namespace quillorn
")
