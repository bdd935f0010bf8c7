#pragma once
// The console's text forms that the program hands the files: the written number form,
// the typed number rules and the PC character set.

#include "console/number_format.h"
#include "console/number_parse.h"
#include "system/cp437.h"
#include "system/file_text_forms.h"

namespace zolt::testing {

inline const FileTextForms& console_forms() {
  static const FileTextForms forms{format_written, number_from_text, cp437::to_unicode,
                                   cp437::from_unicode};
  return forms;
}

}  // namespace zolt::testing
