#pragma once

// Hands a web or mail address to the desktop's program for it.

#include <string>
#include <vector>
#include <sys/types.h>

namespace quillorn::platform::gtk {

// The program starts with the desktop's own environment and file creation mask: the
// variables the app set for itself are removed, and files the program writes get the
// mask the app was started with, not the app's private one.
void launch_default_program(const std::string& address, mode_t file_creation_mask, const std::vector<std::string>& environment_not_inherited);

} // namespace quillorn::platform::gtk
