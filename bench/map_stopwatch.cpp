// Times programs from process start until their first window is mapped on
// the X server, the moment a user can see it. Run under a window manager:
// the frame it maps for the new window is what this waits for. The programs
// run in turn, A B C A B C ..., so the machine's drift hits all alike; each
// is ended once its window is up. Prints one median in milliseconds a line.
//
//   map_stopwatch ROUNDS PROGRAM...

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Connection {
    xcb_connection_t *c;
    ~Connection() { xcb_disconnect(c); }
};

void drain(xcb_connection_t *c)
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(c))
        std::free(event);
}

// Milliseconds from fork to the first MapNotify of a child of the root, or a
// negative number when the program ended first or the connection broke.
double timeOne(xcb_connection_t *c, const char *program)
{
    drain(c);
    const Clock::time_point start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(program, program, static_cast<char *>(nullptr));
        ::_exit(127);
    }
    double elapsed = -1;
    for (;;) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_wait_for_event(c), &std::free);
        if (!event)
            break;
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
    }
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    // The window manager takes the frame down after the program is gone.
    ::usleep(50 * 1000);
    xcb_flush(c);
    drain(c);
    return elapsed;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: map_stopwatch ROUNDS PROGRAM...\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const Connection connection{xcb_connect(nullptr, nullptr)};
    xcb_connection_t *c = connection.c;
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "map_stopwatch: no X server\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    const int programs = argc - 2;
    std::vector<std::vector<double>> times(static_cast<std::size_t>(programs));
    for (int round = -3; round < rounds; ++round) { // three rounds of warm-up
        for (int p = 0; p < programs; ++p) {
            const double ms = timeOne(c, argv[p + 2]);
            if (ms < 0) {
                std::fprintf(stderr, "map_stopwatch: %s showed no window\n", argv[p + 2]);
                return 1;
            }
            if (round >= 0)
                times[std::size_t(p)].push_back(ms);
        }
    }
    for (const std::vector<double> &t : times)
        std::printf("%.1f\n", median(t));
    return 0;
}
