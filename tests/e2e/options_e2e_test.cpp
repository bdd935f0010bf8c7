// The program's own options, end to end: the texts of --help and --version, an option
// without its value, an argument zolt does not know, -D to a device of a private
// ~/.asoundrc (ALSA's file plugin writing what it is given, in front of the null device),
// -L listing that device, and the hand-over's arguments left as they were given.

#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/temp_folder.h"
#include "support/tmux_session.h"

namespace zolt {
namespace {

using testing::shell_quoted;
using testing::TmuxSession;

constexpr std::string_view menu_prompt = "Make selection and press ENTER ? ";

// A PCM of its own in front of the null device, shown by ALSA's hints with its
// description; what is played to it lands in `file`.
std::string asoundrc(const std::string& file) {
  return "pcm.zolt_file {\n"
         "  type file\n"
         "  slave.pcm \"null\"\n"
         "  file \"" +
         file +
         "\"\n"
         "  format \"raw\"\n"
         "  hint { show on description \"What zolt plays, into a file\" }\n"
         "}\n";
}

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// The program with `arguments` (quoted for sh) and HOME in `folder`, no terminal.
Outcome run_plainly(const testing::TempFolder& folder, const std::string& arguments) {
  const std::string command =
      "cd " + shell_quoted(folder.path()) + " && HOME=" + shell_quoted(folder.path()) + " " +
      shell_quoted(ZOLT_BINARY) + " " + arguments + " </dev/null >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, folder.read("out.txt"),
          folder.read("err.txt")};
}

// From the menu: 440 cps for a second, played once, the finish screen, back to the menu.
void play_one_tone(TmuxSession& tmux) {
  ASSERT_TRUE(tmux.wait_for_text(menu_prompt)) << tmux.text();
  for (const char* answer : {"1", "440", "1", "9", ".01", ""}) {
    tmux.type(answer);
    tmux.press("Enter");
  }
  ASSERT_TRUE(tmux.wait_for_text("Touch anykey to continue.")) << tmux.text();
  ASSERT_TRUE(tmux.wait_for_key_read());
  tmux.press("Enter");
  ASSERT_TRUE(tmux.wait_for_text(menu_prompt)) << tmux.text();
}

void quit(TmuxSession& tmux) {
  tmux.type("10");
  tmux.press("Enter");
  EXPECT_EQ(tmux.wait_for_exit(), 0);
}

TEST(OptionsEndToEnd, HelpAndVersionGoToStandardOutputWithoutTheScreen) {
  TmuxSession tmux(shell_quoted(ZOLT_BINARY) + " --help");
  ASSERT_TRUE(tmux.wait_for_text("Usage: zolt [OPTION]... [ARGUMENT]...")) << tmux.text();
  EXPECT_EQ(tmux.wait_for_exit(), 0);
  EXPECT_EQ(tmux.text().find(menu_prompt), std::string::npos) << tmux.text();
  EXPECT_EQ(tmux.stty_before(), tmux.stty_after());

  testing::TempFolder folder;
  for (const char* option : {"-h", "--help"}) {
    const Outcome help = run_plainly(folder, option);
    EXPECT_EQ(help.status, 0) << option;
    EXPECT_NE(help.out.find("-D, --device=NAME"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "") << option;
  }
  for (const char* option : {"-V", "--version", "--version --help"}) {
    const Outcome version = run_plainly(folder, option);
    EXPECT_EQ(version.status, 0) << option;
    EXPECT_EQ(version.out, std::string("zolt ") + ZOLT_VERSION + "\n") << option;
    EXPECT_EQ(version.err, "") << option;
  }
}

TEST(OptionsEndToEnd, AnOptionWithoutItsValueIsOneLineAndStatus2) {
  testing::TempFolder folder;
  for (const char* arguments : {"-D", "--device", "-L -D"}) {
    const Outcome outcome = run_plainly(folder, arguments);
    EXPECT_EQ(outcome.status, 2) << arguments;
    EXPECT_EQ(outcome.out, "") << arguments;
    EXPECT_EQ(outcome.err, "zolt: -D/--device needs a value; see zolt --help\n") << arguments;
  }
}

TEST(OptionsEndToEnd, ListedDevicesIncludeOneOfTheUsersOwn) {
  testing::TempFolder folder;
  folder.write(".asoundrc", asoundrc(folder / "heard.raw"));
  const Outcome list = run_plainly(folder, "--list-devices");
  EXPECT_EQ(list.status, 0);
  EXPECT_NE(list.out.find("\nzolt_file\n    What zolt plays, into a file\n"), std::string::npos)
      << list.out;
  EXPECT_NE(list.out.find("null\n    "), std::string::npos) << list.out;
}

// The program in tmux with HOME its own folder, holding the .asoundrc of zolt_file.
TmuxSession with_own_device(const std::string& arguments) {
  testing::TmuxOptions options;
  options.files[".asoundrc"] = asoundrc("heard.raw");
  return TmuxSession("HOME=\"$PWD\" " + shell_quoted(ZOLT_BINARY) + " " + arguments, options);
}

TEST(OptionsEndToEnd, TheDeviceNamedIsTheOnePlayedTo) {
  TmuxSession tmux = with_own_device("-D zolt_file");
  play_one_tone(tmux);
  quit(tmux);
  // A second of 440 cps at 48 kHz in 16-bit samples, at least one channel of it.
  std::FILE* heard = std::fopen((tmux.folder() + "/heard.raw").c_str(), "rb");
  ASSERT_NE(heard, nullptr) << "nothing was played to zolt_file";
  std::string bytes(1 << 20, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), heard));
  std::fclose(heard);
  EXPECT_GT(bytes.size(), 90'000u);
  EXPECT_NE(bytes.find_first_not_of('\0'), std::string::npos) << "only silence was played";
  // The device worked: no notice after the end.
  EXPECT_EQ(tmux.text().find("No sound could be played"), std::string::npos) << tmux.text();
}

TEST(OptionsEndToEnd, ADeviceThatCannotBeOpenedEndsTheProgramBeforeItsScreen) {
  testing::TempFolder folder;
  folder.write(".asoundrc", asoundrc(folder / "heard.raw"));
  const Outcome outcome = run_plainly(folder, "--device=zolt_missing");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err,
            "zolt: cannot open the sound device zolt_missing: No such file or directory\n");
}

TEST(OptionsEndToEnd, AnEmptyValueIsAUsageError) {
  testing::TempFolder folder;
  const std::pair<const char*, const char*> cases[] = {
      {"--device=", "zolt: -D/--device needs a value; see zolt --help\n"},
      {"-D ''", "zolt: -D/--device needs a value; see zolt --help\n"},
      {"--wav=", "zolt: --wav needs a value; see zolt --help\n"},
  };
  for (const auto& [arguments, message] : cases) {
    const Outcome outcome = run_plainly(folder, arguments);
    EXPECT_EQ(outcome.status, 2) << arguments;
    EXPECT_EQ(outcome.out, "") << arguments;
    EXPECT_EQ(outcome.err, message) << arguments;
  }
}

// Options zolt knows, one it does not and the rest: C.EXE is given them all, unchanged.
TEST(OptionsEndToEnd, UnknownArgumentsStartTheProgramAndEveryArgumentGoesOnUnchanged) {
  testing::TmuxOptions options;
  options.files["c.exe"] =
      "#!/bin/sh\n"
      "# What the tone generator hands over to: it shows what it was given.\n"
      "printf 'C.EXE:'; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; echo\n";
  TmuxSession tmux(shell_quoted(ZOLT_BINARY) + " --frobnicate -D none 'two words' -V", options);
  ASSERT_EQ(chmod((tmux.folder() + "/c.exe").c_str(), 0755), 0);
  ASSERT_TRUE(tmux.wait_for_text(menu_prompt)) << tmux.text();
  tmux.type("88");
  tmux.press("Enter");
  ASSERT_TRUE(tmux.wait_for_text("C.EXE: [--frobnicate] [-D] [none] [two words] [-V]"))
      << tmux.text();
  EXPECT_EQ(tmux.wait_for_exit(), 0);
}

}  // namespace
}  // namespace zolt
