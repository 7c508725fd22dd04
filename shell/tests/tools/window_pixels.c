// Test helper: reads what the top-level window with a given title shows on the screen and
// prints its size, then its colours, most frequent first, one line each: "#rrggbb COUNT"
// (at most 8). Lets a test see the release app, which has no automation, from outside.
// usage: window-pixels TITLE   Waits up to 20 s for the window to appear.
// Exit status: 0 done, 1 no such window, 2 usage or display error.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>

#include "find_window.h"

struct Colour {
    unsigned long pixel;
    unsigned long count;
};

static int by_pixel(const void* a, const void* b)
{
    unsigned long x = *(const unsigned long*)a, y = *(const unsigned long*)b;
    return (x > y) - (x < y);
}

static int by_count_descending(const void* a, const void* b)
{
    unsigned long x = ((const struct Colour*)a)->count, y = ((const struct Colour*)b)->count;
    return (x < y) - (x > y);
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: window-pixels TITLE\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "window-pixels: cannot open the display\n");
        return 2;
    }
    Window window = wait_for_window(display, argv[1]);
    if (!window) {
        fprintf(stderr, "window-pixels: no window titled \"%s\"\n", argv[1]);
        return 1;
    }
    XWindowAttributes attributes;
    XImage* image = NULL;
    if (XGetWindowAttributes(display, window, &attributes))
        image = XGetImage(display, window, 0, 0, (unsigned)attributes.width, (unsigned)attributes.height, AllPlanes, ZPixmap);
    if (!image) {
        fprintf(stderr, "window-pixels: the window's pixels cannot be read\n");
        return 2;
    }
    size_t total = (size_t)attributes.width * (size_t)attributes.height;
    unsigned long* pixels = malloc(total * sizeof *pixels);
    struct Colour* colours = malloc(total * sizeof *colours);
    size_t at = 0;
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x)
            pixels[at++] = XGetPixel(image, x, y) & 0xffffff;
    }
    qsort(pixels, total, sizeof *pixels, by_pixel);
    size_t distinct = 0;
    for (size_t i = 0; i < total; ++i) {
        if (distinct && colours[distinct - 1].pixel == pixels[i])
            ++colours[distinct - 1].count;
        else
            colours[distinct++] = (struct Colour) { pixels[i], 1 };
    }
    qsort(colours, distinct, sizeof *colours, by_count_descending);
    printf("%dx%d\n", attributes.width, attributes.height);
    for (size_t i = 0; i < distinct && i < 8; ++i)
        printf("#%06lx %lu\n", colours[i].pixel, colours[i].count);
    free(pixels);
    free(colours);
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}
