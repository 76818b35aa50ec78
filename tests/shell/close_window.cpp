// Asks the X window with the given name (or id, as xdotool gives it) to close, as a window
// manager's close button does: a WM_DELETE_WINDOW message. Exit 1 when there is no display or
// no such window.
//   close_window NAME | close_window --id ID
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

Window find(Display* display, Window root, const char* name) {
    char* title = nullptr;
    if (XFetchName(display, root, &title) && title) {
        const bool match = std::strcmp(title, name) == 0;
        XFree(title);
        if (match) return root;
    }
    Window parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) found = find(display, children[i], name);
        if (children) XFree(children);
    }
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    const bool by_id = argc == 3 && std::strcmp(argv[1], "--id") == 0;
    if (argc != 2 && !by_id) {
        std::fprintf(stderr, "usage: close_window NAME | close_window --id ID\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    const Window window = by_id ? Window(std::strtoul(argv[2], nullptr, 0))
                                : find(display, DefaultRootWindow(display), argv[1]);
    if (!window) return 1;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XCloseDisplay(display);
    return 0;
}
