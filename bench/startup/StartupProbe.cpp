// Starts a program and reports, on one line, the milliseconds from exec until
// X maps its first top-level window, the CPU milliseconds its threads had used
// by then (steadier than wall time on a busy machine), the milliseconds from
// exec until the program first draws into that window, and its resident
// memory once the window has settled:
// "<ms to map> <cpu ms to map> <ms to first drawing> <VmRSS kB>".
// The program is then terminated.
//
//   startup_probe <settle-ms> <program> [arguments...]
//
// Needs an X server with the DAMAGE extension and without a window manager
// (Xvfb), so that top-level windows are children of the root window and
// their CreateNotify and MapNotify reach us.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

struct ConnectionCloser {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The _NET_WM_PID of `window`, or 0 when it has none.
pid_t WindowPid(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t pidAtom) {
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1),
        nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) != 4)
        return 0;
    return static_cast<pid_t>(*static_cast<const uint32_t*>(xcb_get_property_value(reply.get())));
}

long ResidentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// CPU time of all threads of `pid` so far, from the scheduler's own account.
double CpuMilliseconds(pid_t pid) {
    double nanoseconds = 0;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double onCpu = 0;
        if (schedstat >> onCpu)
            nanoseconds += onCpu;
    }
    return nanoseconds / 1e6;
}

// What happened to the program's window, as X reported it.
struct TWindowEvents {
    std::optional<Clock::time_point> mapped;
    double cpuAtMap = 0;
    std::optional<Clock::time_point> firstDrawn;
};

// Follows every new top-level window: watches it for drawing from its
// creation on, and records when the program's window is mapped and first
// drawn into. Gives up after 20 s.
TWindowEvents WatchWindow(xcb_connection_t* connection, pid_t pid, xcb_atom_t pidAtom,
                          uint8_t damageEvents) {
    TWindowEvents seen;
    xcb_window_t target = XCB_NONE;
    std::map<xcb_window_t, Clock::time_point> firstDrawn;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
    while (Clock::now() < deadline && !seen.firstDrawn) {
        while (const Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection)}) {
            const auto now = Clock::now();
            const int type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto* created =
                    reinterpret_cast<const xcb_create_notify_event_t*>(event.get());
                xcb_damage_create(connection, xcb_generate_id(connection), created->window,
                                  XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(connection);
            } else if (type == XCB_MAP_NOTIFY && target == XCB_NONE) {
                const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
                if (WindowPid(connection, map->window, pidAtom) == pid) {
                    target = map->window;
                    seen.mapped = now;
                    seen.cpuAtMap = CpuMilliseconds(pid);
                }
            } else if (type == damageEvents + XCB_DAMAGE_NOTIFY) {
                const auto* drawn = reinterpret_cast<const xcb_damage_notify_event_t*>(event.get());
                firstDrawn.emplace(drawn->drawable, now);
            }
            if (target != XCB_NONE && firstDrawn.count(target))
                seen.firstDrawn = firstDrawn[target];
        }
        if (xcb_connection_has_error(connection))
            break;
        poll(&descriptor, 1, 100);
    }
    return seen;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <settle-ms> <program> [arguments...]\n", argv[0]);
        return 2;
    }
    const int settleMs = std::atoi(argv[1]);

    const Connection connection(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(connection.get())) {
        std::fprintf(stderr, "cannot connect to the X server\n");
        return 2;
    }
    const xcb_query_extension_reply_t* damage =
        xcb_get_extension_data(connection.get(), &xcb_damage_id);
    if (!damage || !damage->present) {
        std::fprintf(stderr, "the X server lacks the DAMAGE extension\n");
        return 2;
    }
    std::free(xcb_damage_query_version_reply(
        connection.get(), xcb_damage_query_version(connection.get(), 1, 1), nullptr));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection.get(), screen->root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t pidAtom = Atom(connection.get(), "_NET_WM_PID");
    xcb_flush(connection.get());

    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    if (child < 0)
        return 2;

    const TWindowEvents seen = WatchWindow(connection.get(), child, pidAtom, damage->first_event);
    if (seen.firstDrawn)
        std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    const long rss = ResidentKilobytes(child);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    if (!seen.firstDrawn) {
        std::fprintf(stderr, "%s: no window appeared and was drawn\n", argv[2]);
        return 1;
    }
    const auto since = [start](Clock::time_point moment) {
        return std::chrono::duration<double, std::milli>(moment - start).count();
    };
    std::printf("%.3f %.3f %.3f %ld\n", since(*seen.mapped), seen.cpuAtMap, since(*seen.firstDrawn),
                rss);
    return 0;
}
