#pragma once
// Every program-wide variable. Numbers are single-precision reals (counts and indices
// included), texts byte strings. restart sets them all to 0 or empty.

#include <string>
#include <vector>

namespace zolt {

struct ProgramState {
  // The most entries the frequency list holds; it grows as entries are typed.
  static constexpr int kMaxEntries = 10000;

  float choice = 0;
  // The frequency list: entries 1 to count of freq (cycles per second) and dur
  // (seconds) are valid; entry 0 is never used. The tables grow with the list.
  float count = 0;
  std::vector<float> freq = std::vector<float>(51);
  std::vector<float> dur = std::vector<float>(51);
  float minutes = 0;
  float sweep_percent = 0;
  float run_start = 0;
  float pause_seconds = 0;
  float sweep_begin = 0;
  float sweep_end = 0;
  float sweep_step = 0;
  float step_seconds = 0;
  float pulse_ticks = 0;
  std::string set_name;
  std::string new_name;
  std::vector<std::string> set_names = std::vector<std::string>(51);
  float name_count = 0;
  std::string command;
  float command_value = 0;
  std::string scratch_text;

  // Makes entry `index` of freq and dur exist (0 until stored).
  void reserve_entry(int index);
};

}  // namespace zolt
