// Whole runs of the real viewer under an X server (PELAGON_TEST_DISPLAY, else
// DISPLAY): the time from exec to the preview window on screen (its mapping),
// and from Esc, pressed once the viewer has settled, to the end of the process.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const char* DisplayName() {
    const char* test = std::getenv("PELAGON_TEST_DISPLAY");
    return test != nullptr && *test != '\0' ? test : std::getenv("DISPLAY");
}

std::vector<std::string> ViewerEnvironment(const char* display) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0) {
            env.emplace_back(*e);
        }
    }
    env.push_back(std::string("DISPLAY=") + display);
    env.push_back("QT_QPA_PLATFORM=xcb");
    return env;
}

pid_t StartViewer(const std::vector<std::string>& env) {
    std::vector<char*> envp;
    for (const std::string& e : env) {
        envp.push_back(const_cast<char*>(e.c_str()));
    }
    envp.push_back(nullptr);
    char program[] = PELAGON_VIEWER_BINARY;
    char* argv[] = {program, nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, envp.data()) != 0) {
        return -1;
    }
    return pid;
}

bool HasTitle(Display* display, Window window, const char* title) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) == 0 || name == nullptr) {
        return false;
    }
    const bool same = std::strcmp(name, title) == 0;
    XFree(name);
    return same;
}

// Top-level windows are children of the root window (Xvfb runs no window
// manager): their mapping shows on the root's substructure.
Window WaitForMappedWindow(Display* display, const char* title) {
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && HasTitle(display, event.xmap.window, title)) {
            return event.xmap.window;
        }
    }
}

void SendKey(Display* display, Window window, KeySym key) {
    XKeyEvent event{};
    event.display = display;
    event.window = window;
    event.root = DefaultRootWindow(display);
    event.subwindow = None;
    event.time = CurrentTime;
    event.same_screen = True;
    event.keycode = XKeysymToKeycode(display, key);
    event.type = KeyPress;
    XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&event));
    event.type = KeyRelease;
    XSendEvent(display, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
    XFlush(display);
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_ViewerStartAndEsc(benchmark::State& state) {
    const char* name = DisplayName();
    Display* display = name != nullptr ? XOpenDisplay(name) : nullptr;
    if (display == nullptr) {
        state.SkipWithError("no X server: set PELAGON_TEST_DISPLAY or DISPLAY");
        return;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    const std::vector<std::string> env = ViewerEnvironment(name);
    double exitSeconds = 0;
    int failures = 0;
    int lastStatus = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const pid_t pid = StartViewer(env);
        if (pid < 0) {
            state.SkipWithError("cannot start the viewer");
            break;
        }
        const Window window = WaitForMappedWindow(display, "Visualizar");
        const Clock::time_point shown = Clock::now();
        state.SetIterationTime(Seconds(shown - start));
        // Esc on a viewer that has settled into its preview, as a user presses it.
        usleep(300 * 1000);
        SendKey(display, window, XK_Escape);
        const Clock::time_point esc = Clock::now();
        int status = 0;
        waitpid(pid, &status, 0);
        exitSeconds += Seconds(Clock::now() - esc);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ++failures;
            lastStatus = status;
        }
        // The main window maps for a moment before the end; drop its events.
        XSync(display, True);
    }
    state.counters["exit_after_esc_ms"] =
        benchmark::Counter(exitSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["failed_exits"] = failures;
    if (failures > 0) {
        state.SetLabel("last failed wait status " + std::to_string(lastStatus));
    }
    XCloseDisplay(display);
}

BENCHMARK(BM_ViewerStartAndEsc)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
