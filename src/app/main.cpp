// The game's executable; see ApplicationMain for the command line.

#include <iostream>
#include <string>
#include <vector>

#include "app/ApplicationMain.h"

// Read only under the leak checker (clang defines no macro that says so): SDL's D-Bus connection
// lives until the process ends, by the library's design.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return orv::app::ApplicationMain::run(args, std::cerr);
}
