// kronlist-startprobe: starts a program on the X display in DISPLAY and measures, from the
// outside, how long it takes until its first top-level window is mapped and until the first
// pixels of that window are painted; then ends it and reports its peak resident memory.
//
//   kronlist-startprobe [--timeout SECONDS] [--settle MS] -- PROGRAM [ARGS...]
//   prints: mapped_ms=<ms> painted_ms=<ms> maxrss_kb=<kB>
//
// Paint detection: run the X server with a black root (Xvfb -br) and no window manager. A Qt
// window has no background of its own, so it shows the black root until the program flushes
// its first frame; the first sampled pixel that is not black marks the first paint.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

// The window's _NET_WM_PID, or -1 when it has none (or vanished).
long window_pid(Display* dpy, Window w) {
    static const Atom pid_atom = XInternAtom(dpy, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(dpy, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                           &after, &data) == Success &&
        data && items == 1 && format == 32)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
}

// True when any of a 5 x 5 grid of pixels inside the window is not black.
bool painted(Display* dpy, Window w) {
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(dpy, w, &attrs) || attrs.map_state != IsViewable) return false;
    for (int gy = 1; gy <= 5; ++gy)
        for (int gx = 1; gx <= 5; ++gx) {
            const int x = attrs.width * gx / 6, y = attrs.height * gy / 6;
            XImage* image = XGetImage(dpy, w, x, y, 1, 1, AllPlanes, ZPixmap);
            if (!image) continue;
            const unsigned long pixel = XGetPixel(image, 0, 0);
            XDestroyImage(image);
            if (pixel != 0) return true;
        }
    return false;
}

int usage() {
    std::fprintf(
        stderr,
        "usage: kronlist-startprobe [--timeout SECONDS] [--settle MS] -- PROGRAM [ARGS...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    double timeout_s = 60;
    int settle_ms = 500;
    int i = 1;
    for (; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--")) {
            ++i;
            break;
        }
        if (!std::strcmp(argv[i], "--timeout") && i + 1 < argc)
            timeout_s = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--settle") && i + 1 < argc)
            settle_ms = std::atoi(argv[++i]);
        else
            return usage();
    }
    if (i >= argc) return usage();

    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "kronlist-startprobe: cannot open display %s\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(unset)");
        return 1;
    }
    XSetErrorHandler(ignore_x_error);  // windows may vanish between an event and a query
    const Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);

    const Clock::time_point t0 = Clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 1;
    }
    if (child == 0) {
        execvp(argv[i], argv + i);
        std::perror(argv[i]);
        _exit(127);
    }

    std::vector<Window> candidates;
    double mapped_ms = -1, painted_ms = -1;
    int exit_status = 0;
    bool exited = false;
    while (ms_since(t0) < timeout_s * 1000) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type != MapNotify || ev.xmap.event != root || ev.xmap.override_redirect)
                continue;
            const long pid = window_pid(dpy, ev.xmap.window);
            if (pid != -1 && pid != child) continue;  // someone else's window
            candidates.push_back(ev.xmap.window);
            if (mapped_ms < 0) mapped_ms = ms_since(t0);
        }
        for (Window w : candidates)
            if (painted(dpy, w)) {
                painted_ms = ms_since(t0);
                break;
            }
        if (painted_ms >= 0) break;
        if (waitpid(child, &exit_status, WNOHANG) == child) {
            exited = true;
            break;
        }
        pollfd pfd{ConnectionNumber(dpy), POLLIN, 0};
        poll(&pfd, 1, candidates.empty() ? 2 : 1);
    }

    struct rusage usage_info {};
    if (!exited) {
        if (painted_ms >= 0) usleep(static_cast<useconds_t>(settle_ms) * 1000);
        kill(child, SIGTERM);
        wait4(child, &exit_status, 0, &usage_info);
    } else {
        getrusage(RUSAGE_CHILDREN, &usage_info);
    }
    XCloseDisplay(dpy);
    if (painted_ms < 0) {
        std::fprintf(stderr, "kronlist-startprobe: %s\n",
                     exited ? "the program ended before painting a window"
                            : "no painted window before the time-out");
        return 1;
    }
    std::printf("mapped_ms=%.1f painted_ms=%.1f maxrss_kb=%ld\n", mapped_ms, painted_ms,
                usage_info.ru_maxrss);
    return 0;
}
