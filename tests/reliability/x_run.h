// Processes on a private Xvfb display for the reliability tests: the server,
// a program whose standard error is kept, waiting with a deadline. Every
// process started here is stopped by its own id.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace xrun {

// Xvfb on a free display number (found with -displayfd).
struct Server {
  pid_t pid = -1;
  std::string display;  // ":N"
};
// Empty string on success, else why not.
std::string startXvfb(Server* server);

// A program on `display` with argv as given (argv[0] is what it sees);
// its standard error goes to a pipe read with readAll, standard output to
// /dev/null. pid -1 on failure.
struct Child {
  pid_t pid = -1;
  int stderrFd = -1;
};
Child spawn(const std::string& path, const std::vector<std::string>& argv,
            const std::string& display);
// Everything written to the pipe until its writer closes it (or 5 s pass).
std::string readAll(int fd);

// Waits up to timeoutMs for the process to end; true when it did, with its
// wait status in *status.
bool waitExit(pid_t pid, int timeoutMs, int* status);
// SIGKILL and reap, unless it has ended already.
void kill(pid_t pid);

// Whether a window titled `title` exists on the display within timeoutMs.
bool waitForWindow(const std::string& display, const std::string& title, int timeoutMs);

// The pixels (0xRRGGBB, rows top first) of the window titled `title`; empty
// when there is none.
std::vector<unsigned> windowImage(const std::string& display, const std::string& title);

// Runs a program (xdotool) on the display to its end; true when it exited 0.
bool run(const std::vector<std::string>& argv, const std::string& display);

}  // namespace xrun
