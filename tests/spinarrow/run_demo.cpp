/*
 * Writes the script into a new temporary directory, then forks. The child sends its standard
 * output to a file there, sets the QUIB_ variables and executes the demo, while the parent waits
 * and then reads the output and trace files into the result.
 */
#include "run_demo.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/platform_test.h"

namespace spintest {
namespace {

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

}  // namespace

DemoResult RunDemo(const std::string& script, unsigned tick_ms) {
  DemoResult r;
  r.dir = quibtest::MakeTempDir();
  std::string script_path = r.dir + "/script.txt";
  std::string out_path = r.dir + "/stdout.txt";
  std::string trace_path = r.dir + "/trace.txt";
  std::string windir = r.dir + "/windir";
  { std::ofstream(script_path) << script; }
  // The script's stream was a temporary, so the text is written out before the child can open it.
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(r.dir.c_str()) != 0) _exit(126);
    int fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) _exit(126);
    dup2(fd, 1);
    close(fd);
    mkdir(windir.c_str(), 0755);
    setenv("QUIB_BACKEND", "headless", 1);
    setenv("QUIB_SCRIPT", script_path.c_str(), 1);
    setenv("QUIB_TRACE", trace_path.c_str(), 1);
    setenv("QUIB_WINDIR", windir.c_str(), 1);
    setenv("QUIB_SCREEN", "320x200", 1);
    setenv("QUIB_LIMIT_MS", "20000", 1);
    setenv("QUIB_TICK_MS", std::to_string(tick_ms).c_str(), 1);
    char* argv[] = {const_cast<char*>(SPINARROW_DEMO_EXE), nullptr};
    execv(SPINARROW_DEMO_EXE, argv);
    _exit(127);
  }
  int status = 0;
  // exit_code keeps its -1 when the fork fails or a signal ends the child; 126 means the setup
  // failed, 127 that execv did.
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    r.exit_code = WEXITSTATUS(status);
  r.lines = ReadLines(out_path);
  r.trace = ReadLines(trace_path);
  return r;
}

}  // namespace spintest
