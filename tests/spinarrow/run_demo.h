// Runs the spin arrow demo program headless with a script, in a fresh
// directory, and hands back its exit code, standard output and trace.
#pragma once

#include <string>
#include <vector>

namespace spintest {

struct DemoResult {
  int exit_code = -1;
  std::string dir;                 // snapshots land here
  std::vector<std::string> lines;  // standard output, line by line
  std::vector<std::string> trace;  // trace lines
};

DemoResult RunDemo(const std::string& script, unsigned tick_ms = 1);

}  // namespace spintest
