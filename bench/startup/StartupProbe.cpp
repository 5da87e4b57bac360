// Starts a program and reports, on one line, the milliseconds from exec until
// X maps its first top-level window, the CPU milliseconds its threads had used
// by then (steadier than wall time on a busy machine), and its resident memory
// once the window has settled: "<ms> <cpu ms> <VmRSS kB>". The program is then
// terminated.
//
//   startup_probe <settle-ms> <program> [arguments...]
//
// Needs an X server without a window manager (Xvfb), so that top-level
// windows are children of the root window and their MapNotify reaches us.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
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

// Waits for the MapNotify of a top-level window of `pid`; false on time-out.
bool WaitForMappedWindow(xcb_connection_t* connection, pid_t pid, xcb_atom_t pidAtom) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
    while (Clock::now() < deadline) {
        while (const Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection)}) {
            if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
                continue;
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
            if (WindowPid(connection, map->window, pidAtom) == pid)
                return true;
        }
        if (xcb_connection_has_error(connection))
            return false;
        poll(&descriptor, 1, 100);
    }
    return false;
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

    const bool mapped = WaitForMappedWindow(connection.get(), child, pidAtom);
    const auto visible = Clock::now();
    const double cpu = CpuMilliseconds(child);
    if (mapped)
        std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    const long rss = ResidentKilobytes(child);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    if (!mapped) {
        std::fprintf(stderr, "%s: no window appeared\n", argv[2]);
        return 1;
    }
    std::printf("%.3f %.3f %ld\n",
                std::chrono::duration<double, std::milli>(visible - start).count(), cpu, rss);
    return 0;
}
