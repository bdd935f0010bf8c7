/*
 * Checks the printed device list: each name on its own line, each description line indented four
 * blanks below it, and no line at all for an empty description.
 */
#include "sound/device/pcm_device_list.h"

#include <gtest/gtest.h>

namespace zolt {
namespace {

TEST(PcmDeviceList, TextIsAplaysForm) {
  EXPECT_EQ(device_list_text({}), "");
  EXPECT_EQ(
      device_list_text({{"null", "Discard all samples"},
                        {"default:CARD=PCH", "HDA Intel PCH, ALC892 Analog\nDefault Audio Device"},
                        {"zolt_file", ""}}),
      "null\n"
      "    Discard all samples\n"
      "default:CARD=PCH\n"
      "    HDA Intel PCH, ALC892 Analog\n"
      "    Default Audio Device\n"
      "zolt_file\n");
}

}  // namespace
}  // namespace zolt
