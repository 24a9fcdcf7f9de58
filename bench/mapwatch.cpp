// mapwatch: starts a program on an X server that runs no window manager and
// measures, from the server's own notifications, how long the program takes to
// map its first window; optionally clicks that window and measures how long the
// click takes to map the next one; then reads what the program costs in memory
// and in CPU time while it idles with its last window open.
//
//   mapwatch [--click X,Y] [--click-settle-ms N] [--settle-ms N] [--idle-s N]
//            -- PROGRAM [ARGUMENT...]
//
// With no window manager, every top-level window's map reaches the root window
// as a MapNotify, so selecting SubstructureNotify on the root is enough to see
// each window appear without asking the program anything.
//
// Results go to stdout as key=value lines; progress and errors to stderr.
//   pid          the program's process, as soon as it has started
//   startup_ms   just before fork to the first window mapped
//   startup_cpu_ms  CPU time of the program's threads up to that map
//   click_ms     (--click) just before the button press to the next window mapped
//   rss_kib      VmRSS of the program, --settle-ms after its last window mapped
//                (rss_anon_kib, rss_file_kib, rss_shmem_kib: its parts)
//   peak_rss_kib VmHWM at the same moment: the most it was ever resident,
//                the splash's time included
//   idle_cpu_ms  CPU time of all its threads over --idle-s seconds after that
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// CLOCK_MONOTONIC on Linux.
using Clock = std::chrono::steady_clock;

pid_t child = -1;
int childFd = -1; // a pidfd: readable once the child has ended

double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void endChild()
{
    if (child <= 0)
        return;
    ::kill(child, SIGTERM);
    pollfd ended {childFd, POLLIN, 0};
    if (::poll(&ended, 1, 3000) <= 0)
        ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    child = -1;
}

[[noreturn]] void fail(const std::string &message)
{
    std::fprintf(stderr, "mapwatch: %s\n", message.c_str());
    endChild();
    std::exit(1);
}

[[noreturn]] void usage()
{
    std::fprintf(stderr,
                 "usage: mapwatch [--click X,Y] [--click-settle-ms N] [--settle-ms N] [--idle-s N]"
                 " -- PROGRAM [ARGUMENT...]\n");
    std::exit(2);
}

void failIfChildEnded()
{
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child) {
        child = -1;
        if (WIFSIGNALED(status))
            fail("the program was ended by signal " + std::to_string(WTERMSIG(status)));
        fail("the program exited with status " + std::to_string(WEXITSTATUS(status)));
    }
}

// Waits for `duration` while watching the child, so that a program that ends
// early is reported at once rather than measured as if it were idle.
void pauseWatchingChild(std::chrono::milliseconds duration)
{
    const Clock::time_point until = Clock::now() + duration;
    for (;;) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0)
            return;
        pollfd ended {childFd, POLLIN, 0};
        if (::poll(&ended, 1, int(left.count())) > 0)
            failIfChildEnded();
    }
}

struct Mapped
{
    xcb_window_t window;
    Clock::time_point when;
};

// The next top-level window mapped other than `except`, taken from the root's
// MapNotify events as they come: poll() sleeps on the X connection and on the
// child, so nothing is asked of the server while waiting.
Mapped waitForMap(xcb_connection_t *connection, xcb_window_t root, xcb_window_t except,
                  std::chrono::milliseconds timeout, const char *what)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            const Clock::time_point now = Clock::now();
            const auto type = std::uint8_t(event->response_type & 0x7f);
            if (type == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
                const Mapped mapped {map->window, now};
                const bool wanted = map->event == root && map->window != except;
                std::free(event);
                if (wanted)
                    return mapped;
                continue;
            }
            if (type == 0) {
                const auto *error = reinterpret_cast<const xcb_generic_error_t *>(event);
                std::fprintf(stderr, "mapwatch: X error %u\n", unsigned(error->error_code));
            }
            std::free(event);
        }
        if (xcb_connection_has_error(connection))
            fail("lost the connection to the X server");
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            fail(std::string("no window mapped in time (") + what + ")");
        pollfd watched[2]
            = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {childFd, POLLIN, 0}};
        if (::poll(watched, 2, int(left.count())) < 0 && errno != EINTR)
            fail(std::string("poll: ") + std::strerror(errno));
        if (watched[1].revents & POLLIN)
            failIfChildEnded();
    }
}

// Waits until the server has handled every request sent so far.
void sync(xcb_connection_t *connection)
{
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// Says on stderr which window was seen, so that a run can be checked to have
// measured the window it meant to; asked only after the time was taken.
void describe(xcb_connection_t *connection, const Mapped &mapped, const char *what)
{
    xcb_get_geometry_reply_t *geometry
        = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, mapped.window), nullptr);
    if (!geometry)
        return;
    std::fprintf(stderr, "mapwatch: %s: window 0x%x mapped, %ux%u\n", what, mapped.window,
                 unsigned(geometry->width), unsigned(geometry->height));
    std::free(geometry);
}

// Discards what has queued up, so that the next MapNotify seen is one that
// follows whatever is sent next.
void drainEvents(xcb_connection_t *connection, xcb_window_t root)
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
            if (map->event == root)
                std::fprintf(stderr, "mapwatch: window 0x%x mapped before the click\n",
                             map->window);
        }
        std::free(event);
    }
}

// A left click at (x, y) inside `window`, sent through XTEST as if from the
// pointer. Returns the moment just before the button press went out.
Clock::time_point click(xcb_connection_t *connection, xcb_window_t root, xcb_window_t window,
                        std::int16_t x, std::int16_t y)
{
    xcb_get_geometry_reply_t *geometry
        = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!geometry)
        fail("could not read the geometry of the window to click");
    std::fprintf(stderr, "mapwatch: clicking window 0x%x (%ux%u at %d,%d) at %d,%d\n", window,
                 unsigned(geometry->width), unsigned(geometry->height), int(geometry->x),
                 int(geometry->y), int(x), int(y));
    const bool inside = x >= 0 && y >= 0 && x < geometry->width && y < geometry->height;
    std::free(geometry);
    if (!inside)
        fail("the click point lies outside the window");

    xcb_translate_coordinates_reply_t *onRoot = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, x, y), nullptr);
    if (!onRoot)
        fail("could not translate the click point to the screen");
    const std::int16_t rootX = onRoot->dst_x;
    const std::int16_t rootY = onRoot->dst_y;
    std::free(onRoot);

    xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, rootX, rootY, 0);
    sync(connection);
    drainEvents(connection, root);
    const Clock::time_point pressed = Clock::now();
    xcb_test_fake_input(connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root, rootX, rootY, 0);
    xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root, rootX, rootY, 0);
    xcb_flush(connection);
    return pressed;
}

// The resident-memory lines of /proc/PID/status: VmRSS and its anonymous,
// file-backed and shared-memory parts, and the high-water mark VmHWM, in KiB.
struct Resident
{
    long total = -1;
    long anonymous = -1;
    long file = -1;
    long shared = -1;
    long peak = -1;
};

Resident residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    Resident resident;
    const std::pair<const char *, long Resident::*> fields[] = {
        {"VmRSS:", &Resident::total},  {"RssAnon:", &Resident::anonymous},
        {"RssFile:", &Resident::file}, {"RssShmem:", &Resident::shared},
        {"VmHWM:", &Resident::peak},
    };
    std::string line;
    while (std::getline(status, line)) {
        for (const auto &[name, field] : fields) {
            const std::size_t length = std::strlen(name);
            if (line.compare(0, length, name) == 0)
                resident.*field = std::strtol(line.c_str() + length, nullptr, 10);
        }
    }
    if (resident.total < 0 || resident.peak < 0)
        fail("no VmRSS or VmHWM in /proc/" + std::to_string(pid) + "/status");
    return resident;
}

// Nanoseconds on CPU of every thread the process has now: the first field of
// each thread's schedstat.
unsigned long long cpuNanoseconds(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR *directory = ::opendir(tasks.c_str());
    if (!directory)
        fail("cannot read " + tasks);
    unsigned long long total = 0;
    while (const dirent *entry = ::readdir(directory)) {
        if (entry->d_name[0] == '.')
            continue;
        // A thread may end between the listing and the read; it then counts nothing.
        std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
        unsigned long long onCpu = 0;
        if (schedstat >> onCpu)
            total += onCpu;
    }
    ::closedir(directory);
    return total;
}

long numberArgument(const char *text, const char *option)
{
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0)
        fail(std::string("bad value for ") + option + ": " + text);
    return value;
}

} // namespace

int main(int argc, char *argv[])
{
    std::optional<std::pair<std::int16_t, std::int16_t>> clickAt;
    long clickSettleMs = 500;
    long settleMs = 1000;
    long idleSeconds = 10;

    int first = 1;
    for (; first < argc; ++first) {
        const std::string option = argv[first];
        if (option == "--") {
            ++first;
            break;
        }
        if (first + 1 >= argc)
            usage();
        const char *value = argv[++first];
        if (option == "--click") {
            int x = 0;
            int y = 0;
            if (std::sscanf(value, "%d,%d", &x, &y) != 2)
                usage();
            clickAt.emplace(std::int16_t(x), std::int16_t(y));
        } else if (option == "--click-settle-ms") {
            clickSettleMs = numberArgument(value, "--click-settle-ms");
        } else if (option == "--settle-ms") {
            settleMs = numberArgument(value, "--settle-ms");
        } else if (option == "--idle-s") {
            idleSeconds = numberArgument(value, "--idle-s");
        } else {
            usage();
        }
    }
    if (first >= argc)
        usage();

    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection))
        fail("cannot connect to the X server; is DISPLAY set?");
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int skip = 0; skip < screenNumber; ++skip)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    if (clickAt && !xcb_get_extension_data(connection, &xcb_test_id)->present)
        fail("the X server has no XTEST extension");

    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t selected
        = xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask);
    if (xcb_generic_error_t *error = xcb_request_check(connection, selected)) {
        std::free(error);
        fail("cannot watch the root window");
    }
    // The program must not inherit the watcher's X connection.
    ::fcntl(xcb_get_file_descriptor(connection), F_SETFD, FD_CLOEXEC);

    const Clock::time_point started = Clock::now();
    child = ::fork();
    if (child < 0)
        fail(std::string("fork: ") + std::strerror(errno));
    if (child == 0) {
        ::execvp(argv[first], argv + first);
        std::fprintf(stderr, "mapwatch: cannot start %s: %s\n", argv[first], std::strerror(errno));
        std::_Exit(127);
    }
    childFd = int(::syscall(SYS_pidfd_open, child, 0));
    if (childFd < 0)
        fail(std::string("pidfd_open: ") + std::strerror(errno));
    // For a caller that talks to the program itself, callgrind_control for one.
    std::printf("pid=%d\n", int(child));
    std::fflush(stdout);

    const Mapped firstWindow
        = waitForMap(connection, root, XCB_NONE, std::chrono::seconds(30), "start-up");
    // The CPU time the start-up took, read right after the map: it varies far
    // less with the machine's load than the wall-clock time does.
    const unsigned long long startupCpu = cpuNanoseconds(child);
    std::printf("startup_ms=%.2f\nstartup_cpu_ms=%.3f\n",
                millisecondsBetween(started, firstWindow.when), double(startupCpu) / 1e6);
    std::fflush(stdout);
    describe(connection, firstWindow, "start-up");

    if (clickAt) {
        // Let the first window finish its first paint, as it has by the time a
        // user sees it and clicks.
        pauseWatchingChild(std::chrono::milliseconds(clickSettleMs));
        const Clock::time_point pressed
            = click(connection, root, firstWindow.window, clickAt->first, clickAt->second);
        const Mapped next
            = waitForMap(connection, root, firstWindow.window, std::chrono::seconds(10), "click");
        std::printf("click_ms=%.2f\n", millisecondsBetween(pressed, next.when));
        std::fflush(stdout);
        describe(connection, next, "click");
    }

    pauseWatchingChild(std::chrono::milliseconds(settleMs));
    const Resident resident = residentKiB(child);
    std::printf("rss_kib=%ld\nrss_anon_kib=%ld\nrss_file_kib=%ld\nrss_shmem_kib=%ld\n"
                "peak_rss_kib=%ld\n",
                resident.total, resident.anonymous, resident.file, resident.shared, resident.peak);
    std::fflush(stdout);

    const unsigned long long before = cpuNanoseconds(child);
    pauseWatchingChild(std::chrono::seconds(idleSeconds));
    const unsigned long long after = cpuNanoseconds(child);
    failIfChildEnded();
    std::printf("idle_s=%ld\nidle_cpu_ms=%.3f\n", idleSeconds,
                (double(after) - double(before)) / 1e6);
    std::fflush(stdout);

    endChild();
    xcb_disconnect(connection);
    return 0;
}
