// What the pointer looks like on the X display now, for the window tests: prints "blank"
// where its image has no pixel that shows (a hidden pointer), else "shown".
//   cursor_probe   (on $DISPLAY; exit status 2 without the display or its XFIXES extension)
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    int event_base = 0, error_base = 0;
    XFixesCursorImage* image = XFixesQueryExtension(display, &event_base, &error_base)
                                   ? XFixesGetCursorImage(display)
                                   : nullptr;
    if (!image) {
        XCloseDisplay(display);
        return 2;
    }
    bool shows = false;
    for (int i = 0; i < image->width * image->height && !shows; ++i)
        shows = (image->pixels[i] >> 24) != 0;  // alpha
    std::puts(shows ? "shown" : "blank");
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
