#include "console/curses_terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/cursor_shape_codes.h"
#include "console/terminal_colors.h"
#include "console/terminal_restore.h"
#include "console/terminfo_text.h"
#include "console/word_wrap.h"
#include "system/cp437.h"
#include "system/write_all.h"

namespace zolt {

namespace {

// How long ncurses waits after an Esc for the rest of a key sequence, and how long the
// decoder waits for the byte after a lone Esc (Alt+key) or the rest of a UTF-8
// character. Terminals send a sequence in one write, so a few milliseconds suffice;
// 25 ms stays well below what a typist notices.
constexpr int escape_delay_ms = 25;
constexpr int follow_up_ms = 25;

// DECKPAM and DECKPNM: the keypad's application and numeric modes.
constexpr const char* keypad_application_mode = "\033=";
constexpr const char* keypad_numeric_mode = "\033>";

// Colour pairs for 16 foregrounds on 8 backgrounds, and on 8-colour terminals 8 on 8.
constexpr int background_count = 8;

// Makes one of ncurses' strings of the entry in use empty, in place: ncurses then sends
// nothing for it, and nothing needs to be written anywhere to change the entry.
void blank_capability(const char* name) {
  char* value = tigetstr(name);
  if (value != nullptr && value != reinterpret_cast<char*>(-1)) value[0] = '\0';
}

// Sends what ncurses holds in its output buffer to /dev/null instead of the terminal.
bool discard_pending_output(int output_fd) {
  const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const int saved = null_fd >= 0 ? dup(output_fd) : -1;
  bool discarded = false;
  if (saved >= 0 && dup2(null_fd, output_fd) >= 0) {
    doupdate();
    discarded = dup2(saved, output_fd) >= 0;
  }
  if (saved >= 0) close(saved);
  if (null_fd >= 0) close(null_fd);
  return discarded;
}

// newterm on the terminal's normal screen. ncurses sends the alternate screen's switch
// (smcup) while it starts, with no way to refuse it, and its exit (rmcup) in endwin; both
// strings are made empty in its copy of the entry, and the switch that newterm has
// already buffered is discarded with the rest of its start-up output, which is then sent
// again: the scroll region over the whole terminal, attributes off, insert mode off,
// wrapping on.
SCREEN* start_on_normal_screen(const std::string& terminal_type, FILE* output, FILE* input) {
  SCREEN* curses_screen = newterm(terminal_type.c_str(), output, input);
  if (curses_screen == nullptr) return nullptr;
  blank_capability("smcup");
  // Where the switch could not be discarded, endwin must still switch back.
  if (!discard_pending_output(fileno(output))) return curses_screen;
  blank_capability("rmcup");
  std::string again;
  if (const char* csr = capability("csr")) again = without_padding(tiparm(csr, 0, LINES - 1));
  for (const char* name : {"sgr0", "rmir", "smam"}) again += capability_text(name);
  write_all(fileno(output), again);
  return curses_screen;
}

// The keypad is in its application mode (the entry's keypad string, smkx, which the cursor
// keys' codes need, mostly switches it too; the program switches it where the entry does
// not): in its numeric mode some terminals send the keypad's Enter as a line feed, which
// the line editor ignores as Ctrl+J. ncurses is left no definition of the keypad's
// codes there, ESC O j to y, M and X, which some entries give other keys (vt100 makes
// ESC O t F5, xterm ESC O w the keypad's Home): the decoder turns each into the character
// the key bears, under every TERM.
void leave_keypad_codes_to_the_decoder() {
  std::string code = "\033O?";
  for (char last = 'j'; last <= 'y'; ++last) {
    code[2] = last;
    define_key(code.c_str(), 0);
  }
  for (char last : {'M', 'X'}) {
    code[2] = last;
    define_key(code.c_str(), 0);
  }
}

}  // namespace

std::unique_ptr<CursesTerminal> CursesTerminal::start(int output_fd, int input_fd,
                                                      const std::string& terminal_type) {
  // ncurses closes its streams' descriptors with them; it gets copies.
  const int out = dup(output_fd);
  const int in = dup(input_fd);
  FILE* output = out >= 0 ? fdopen(out, "w") : nullptr;
  FILE* input = in >= 0 ? fdopen(in, "r") : nullptr;
  if (output == nullptr || input == nullptr) {
    if (output != nullptr) fclose(output);
    if (input != nullptr) fclose(input);
    if (output == nullptr && out >= 0) close(out);
    if (input == nullptr && in >= 0) close(in);
    return nullptr;
  }
  use_extended_names(TRUE);
  SCREEN* curses_screen =
      terminal_type.empty() ? nullptr : start_on_normal_screen(terminal_type, output, input);
  if (curses_screen == nullptr) {
    fclose(output);
    fclose(input);
    return nullptr;
  }
  return std::unique_ptr<CursesTerminal>(
      new CursesTerminal(curses_screen, output, input, terminal_type));
}

CursesTerminal::CursesTerminal(SCREEN* curses_screen, FILE* output, FILE* input,
                               const std::string& terminal_type)
    : screen_(curses_screen), output_(output), input_(input), output_fd_(fileno(output)) {
  set_term(screen_);
  shape_codes_ = cursor_shape_codes(terminal_type);
  // The restore is ready before the first change to the terminal.
  getmaxyx(stdscr, lines_, columns_);
  sets_keypad_mode_ = capability_text("smkx").find(keypad_application_mode) == std::string::npos;
  prepare_restore();
  raw();
  nonl();
  noecho();
  keypad(stdscr, TRUE);
  if (sets_keypad_mode_) write_all(output_fd_, keypad_application_mode);
  leave_keypad_codes_to_the_decoder();
  set_escdelay(escape_delay_ms);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  set_up_colors();
}

CursesTerminal::~CursesTerminal() {
  stop();
}

void CursesTerminal::stop() {
  if (stopped_) return;
  stopped_ = true;
  // endwin writes through a blocking descriptor and sets the modes with TCSADRAIN, which
  // would wait for ever on a terminal whose output is stopped; it talks to /dev/null
  // instead, and terminal_restore, which never waits, puts back all it would have (the
  // modes, attributes, colours, cursor and keypad).
  if (const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC); null_fd >= 0) {
    dup2(null_fd, output_fd_);
    close(null_fd);
  }
  endwin();
  delscreen(screen_);
  fclose(output_);
  fclose(input_);
}

void CursesTerminal::set_up_colors() {
  if (!has_colors() || start_color() == ERR) return;
  // With the terminal's default colours known to ncurses, endwin leaves the last row
  // alone (otherwise it blanks it in the default colours on the way out).
  use_default_colors();
  colors_ = COLORS;
  const int foregrounds = colors_ >= 16 ? 16 : 8;
  explicit_pairs_ = COLOR_PAIRS > foregrounds * background_count;
  for (int background = 0; background < background_count; ++background) {
    for (int foreground = 0; foreground < foregrounds; ++foreground) {
      const short pair = pair_of(foreground, background);
      if (pair != 0)
        init_pair(pair, static_cast<short>(foreground), static_cast<short>(background));
    }
  }
}

// With pairs to spare every colour is explicit; with exactly 64 (8-colour terminals)
// light grey on black takes pair 0, which cannot be set: the terminal's own colours.
short CursesTerminal::pair_of(int foreground, int background) const {
  if (colors_ == 0) return 0;
  const int foregrounds = colors_ >= 16 ? 16 : 8;
  const int index = background * foregrounds + foreground;
  return static_cast<short>(explicit_pairs_ ? index + 1 : (index ^ 7));
}

void CursesTerminal::prepare_restore() const {
  // The cursor's normal shape: cnorm (also the Linux console's normal size) and the
  // cursor style's reset, Se, or where an entry names styles but not their reset, style 0,
  // the terminal's default.
  std::string normal_style = capability_text("Se");
  if (const char* set_style = capability("Ss"); set_style != nullptr && normal_style.empty()) {
    normal_style = without_padding(tiparm(set_style, 0));
  }
  std::string reset = capability_text("sgr0") + capability_text("op") + capability_text("cnorm") +
                      normal_style + capability_text("rmkx") +
                      (sets_keypad_mode_ ? keypad_numeric_mode : "");
  std::vector<std::string> moves;
  if (const char* cup = capability("cup")) {
    for (int row = 0; row < lines_; ++row) moves.push_back(without_padding(tiparm(cup, row, 0)));
  }
  terminal_restore::set_sequences(reset, moves);
}

// Takes in a size change that ncurses noticed (it handles SIGWINCH in doupdate and
// getch); true when everything must be drawn again.
bool CursesTerminal::follow_size() {
  int lines = 0;
  int columns = 0;
  getmaxyx(stdscr, lines, columns);
  if (lines == lines_ && columns == columns_ && shown_valid_) return false;
  if (lines != lines_) {
    lines_ = lines;
    prepare_restore();
  }
  columns_ = columns;
  too_small_ = lines_ < TextScreen::screen_rows || columns_ < TextScreen::screen_columns;
  werase(stdscr);
  clearok(curscr, TRUE);
  shown_valid_ = false;
  shown_cursor_ = -1;
  return true;
}

void CursesTerminal::show(const TextScreen& screen) {
  if (stopped_) return;
  last_screen_ = &screen;
  // A resize may surface only inside doupdate; then the screen is drawn once more.
  for (int attempt = 0; attempt < 2; ++attempt) {
    follow_size();
    if (too_small_) {
      draw_too_small();
    } else {
      draw_cells(screen);
      place_cursor(screen);
    }
    wnoutrefresh(stdscr);
    doupdate();
    int lines = 0;
    int columns = 0;
    getmaxyx(stdscr, lines, columns);
    if (lines == lines_ && columns == columns_) break;
  }
  if (!too_small_ && screen.cursor_visible() && shown_shape_ != screen.cursor_shape()) {
    const std::string& code = screen.cursor_shape() == CursorShape::half_block
                                  ? shape_codes_.half_block
                                  : shape_codes_.underline;
    if (!code.empty()) write_all(output_fd_, code);
    shown_shape_ = screen.cursor_shape();
  }
  terminal_restore::set_final_row(too_small_ ? std::min(too_small_rows_, lines_ - 1)
                                             : screen.row());
}

void CursesTerminal::draw_cells(const TextScreen& screen) {
  for (int row = 1; row <= TextScreen::screen_rows; ++row) {
    for (int column = 1; column <= TextScreen::screen_columns; ++column) {
      const Cell& cell = screen.cell(row, column);
      Cell& shown = shown_[row - 1][column - 1];
      if (shown_valid_ && shown == cell) continue;
      shown = cell;
      const CellLook look = look_of(cell.attribute, colors_);
      attr_t attributes = A_NORMAL;
      if (look.bold) attributes |= A_BOLD;
      if (look.blink) attributes |= A_BLINK;
      const wchar_t glyph[2] = {static_cast<wchar_t>(cp437::to_unicode(cell.code)), L'\0'};
      cchar_t shown_cell;
      setcchar(&shown_cell, glyph, attributes, pair_of(look.foreground, look.background), nullptr);
      mvwadd_wch(stdscr, row - 1, column - 1, &shown_cell);
    }
  }
  shown_valid_ = true;
}

void CursesTerminal::draw_too_small() {
  const std::string message =
      "zolt needs a terminal of at least " + std::to_string(TextScreen::screen_columns) +
      " columns and " + std::to_string(TextScreen::screen_rows) + " rows; this one has " +
      std::to_string(columns_) + " columns and " + std::to_string(lines_) + " rows.";
  werase(stdscr);
  const std::vector<std::string> rows = wrap_words(message, static_cast<std::size_t>(columns_));
  too_small_rows_ = std::min(static_cast<int>(rows.size()), lines_);
  for (int row = 0; row < too_small_rows_; ++row) {
    mvwaddstr(stdscr, row, 0, rows[static_cast<std::size_t>(row)].c_str());
  }
  if (shown_cursor_ != 0) curs_set(0);
  shown_cursor_ = 0;
  shown_valid_ = false;  // the cells are drawn afresh once the terminal is large enough
}

void CursesTerminal::place_cursor(const TextScreen& screen) {
  const int visible = screen.cursor_visible() ? 1 : 0;
  if (visible != shown_cursor_) {
    curs_set(visible);
    shown_cursor_ = visible;
    if (visible == 0) shown_shape_.reset();
  }
  // In the line-full state (column 81) the cursor shows on column 80.
  wmove(stdscr, screen.row() - 1, std::min(screen.column(), TextScreen::screen_columns) - 1);
}

std::optional<Key> CursesTerminal::read_key(bool wait) {
  for (;;) {
    if (const std::optional<Key> key = decoder_.next()) return key;
    if (stopped_) throw EndOfInput{};
    const bool follow_up = decoder_.pending();
    wtimeout(stdscr, follow_up ? follow_up_ms : wait ? -1 : 0);
    errno = 0;
    const int code = wgetch(stdscr);
    if (code == ERR) {
      if (follow_up) {
        decoder_.flush();
        continue;
      }
      if (!wait) return std::nullopt;
      if (errno == EINTR) continue;
      throw EndOfInput{};  // a blocking read failed: the terminal has gone
    }
    if (code == KEY_RESIZE) {
      if (last_screen_ != nullptr) show(*last_screen_);
      continue;
    }
    const char* name = code > 0xFF ? keyname(code) : nullptr;
    decoder_.feed(code, name != nullptr ? name : "");
  }
}

void CursesTerminal::discard_typeahead() {
  if (!stopped_) flushinp();
  decoder_ = KeyDecoder{};
}

}  // namespace zolt
