// A small program for the pulsed run's end-to-end test: the program as the real one is
// built, with the frequency list given as arguments (frequency, duration, ...) loaded as
// a stored set would be, starting at the pulsed run instead of the menu. After the run's
// restart it goes on as the program does, at the top and the menu.

#include <cstdlib>
#include <string>
#include <vector>

#include "program_assembly.h"
#include "shell/main_menu.h"

namespace {

using namespace zolt;

bool started = false;

// The first top of the program leads to the pulsed run; every later one is the program's.
Point start_at_pulsed_run(Point point, Program& p) {
  if (point != Point::top || started) return run_point(point, p);
  started = true;
  top_of_program(p);
  return Point::pulsed_run;
}

}  // namespace

int main(int argc, char** argv) {
  ProgramAssembly assembly;
  assembly.arguments.assign(argv + 1, argv + argc);
  assembly.prepare_state = [&assembly](ProgramState& state) {
    const std::vector<std::string>& list = assembly.arguments;
    for (std::size_t k = 0; k + 1 < list.size(); k += 2) {
      state.list.append(std::strtof(list[k].c_str(), nullptr),
                        std::strtof(list[k + 1].c_str(), nullptr));
    }
  };
  assembly.runner = start_at_pulsed_run;
  return run_assembled_program(assembly);
}
