// Finds a viewable top-level window by its title; shared by the real-app test tools.
#pragma once

#include <X11/Xlib.h>

#include <string.h>
#include <unistd.h>

static int has_title(Display* display, Window window, const char* title)
{
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* value = NULL;
    int match = 0;
    if (XGetWindowProperty(display, window, net_wm_name, 0, 1024, False, utf8, &type, &format, &count, &remaining, &value) == Success && value) {
        match = strcmp((const char*)value, title) == 0;
        XFree(value);
    }
    return match;
}

static Window find_window(Display* display, Window parent, const char* title)
{
    Window root, parent_of, *children = NULL;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &parent_of, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (has_title(display, children[i], title) && XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
            found = children[i];
        else
            found = find_window(display, children[i], title);
    }
    if (children)
        XFree(children);
    return found;
}

// A starting app makes and drops short-lived windows while the tree is walked; Xlib's own
// handler would end the tool on the first one gone. Every call here checks its result
// instead, so such a window is simply passed over.
static int pass_over_x_error(Display* display, XErrorEvent* error)
{
    (void)display;
    (void)error;
    return 0;
}

// Waits up to 20 s for the window to appear; 0 if it does not.
static Window wait_for_window(Display* display, const char* title)
{
    XSetErrorHandler(pass_over_x_error);
    Window window = 0;
    for (int tries = 0; tries < 200 && !window; ++tries) {
        window = find_window(display, DefaultRootWindow(display), title);
        if (!window)
            usleep(100 * 1000);
    }
    return window;
}
