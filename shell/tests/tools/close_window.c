// Test helper: asks the top-level window with a given title to close, the way a window
// manager's close button does (a WM_DELETE_WINDOW message). Before that it prints the
// window's size and then the sizes of the icons it offers the desktop, one line each.
// usage: close-window TITLE [--size-only]   Waits up to 20 s for the window to appear.
// Exit status: 0 done, 1 no such window, 2 usage or display error.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "find_window.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

// _NET_WM_ICON holds the icons one after another: width, height, then the pixels.
static void print_icon_sizes(Display* display, Window window)
{
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* value = NULL;
    Atom net_wm_icon = XInternAtom(display, "_NET_WM_ICON", False);
    if (XGetWindowProperty(display, window, net_wm_icon, 0, 1L << 24, False, XA_CARDINAL, &type, &format, &count, &remaining, &value) != Success || !value)
        return;
    const long* data = (const long*)value; // format 32 arrives as longs
    for (unsigned long at = 0; at + 2 <= count;) {
        long width = data[at], height = data[at + 1];
        printf("icon %ldx%ld\n", width, height);
        at += 2 + (unsigned long)(width * height);
    }
    XFree(value);
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: close-window TITLE [--size-only]\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "close-window: cannot open the display\n");
        return 2;
    }
    Window window = wait_for_window(display, argv[1]);
    if (!window) {
        fprintf(stderr, "close-window: no window titled \"%s\"\n", argv[1]);
        return 1;
    }

    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) {
        fprintf(stderr, "close-window: the window \"%s\" went away\n", argv[1]);
        return 1;
    }
    printf("%dx%d\n", attributes.width, attributes.height);
    print_icon_sizes(display, window);
    fflush(stdout);
    if (argc > 2 && strcmp(argv[2], "--size-only") == 0)
        return 0;

    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return 0;
}
