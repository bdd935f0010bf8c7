#pragma once
// Every program-wide variable. Numbers are single-precision reals (counts and indices
// included), texts byte strings. restart sets them all to 0 or empty.

#include <string>
#include <vector>

#include "program/frequency_list.h"

namespace zolt {

struct ProgramState {
  float choice = 0;
  // The frequency list: its count() is the list's count, entry k its freq and dur.
  FrequencyList list;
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
};

}  // namespace zolt
