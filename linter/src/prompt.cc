// The single-choice prompt, drawn with a few ANSI sequences on standard
// error while standard input is in raw mode. No packaged library gives the
// exact look and the Escape/interrupt outcomes the fixes need, and the
// terminal part is small: raw mode, one redraw routine and a key decoder.
#include "prompt.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "style.h"

namespace belvik {

std::string RenderConfig::help(const std::string& text) const { return paint("[" + text + "]", {Color::grey, false}); }

// The four row prefixes are each two columns wide, so option text lines up whether a row is plain,
// highlighted or marks hidden rows.
RenderConfig render_config() {
  RenderConfig config;
  config.asking_prefix = paint("✓", {Color::grey, false});
  config.answered_prefix = paint("✓", {Color::bright_green, false});
  config.highlighted_prefix = paint(" →", {Color::bright_cyan, false});
  config.plain_prefix = "  ";
  config.cancelled = paint("✗", {Color::bright_red, false});
  config.more_above = " " + paint("↑", {Color::grey, false});
  config.more_below = " " + paint("↓", {Color::grey, false});
  return config;
}

// Removes CSI sequences, from an Escape and '[' through the final byte in 0x40–0x7e, so
// "\x1b[1mhi\x1b[0m" becomes "hi"; an Escape without '[' is kept.
std::string strip_styles(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      // After the inner loop stops on the final byte, the for loop's increment steps past it; an
      // unterminated sequence runs i to the end and ends the outer loop.
      i += 2;
      while (i < text.size() && !(text[i] >= 0x40 && text[i] <= 0x7e)) ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

// Each filter character is searched for only after the previous match, so "rct" matches "react"
// (at 0, 3 and 4) but "tc" does not; only ASCII letters are case-folded, and an empty filter
// matches anything.
bool fuzzy_matches(std::string_view filter, std::string_view text) {
  const std::string plain = strip_styles(text);
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  size_t at = 0;
  for (char c : filter) {
    while (at < plain.size() && lower(plain[at]) != lower(c)) ++at;
    if (at == plain.size()) return false;
    ++at;
  }
  return true;
}

bool prompt_available() { return ::isatty(STDIN_FILENO) == 1; }

namespace {

// The terminal as it was before the prompt, for the signal handlers.
struct termios g_saved;
// Set only while raw mode is on, so the restore work runs once whether the destructor or a signal
// handler reaches it first.
volatile sig_atomic_t g_raw = 0;

constexpr const char kShowCursor[] = "\x1b[?25h";
constexpr const char kHideCursor[] = "\x1b[?25l";
constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void restore_terminal() {
  if (!g_raw) return;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
  (void)!::write(STDERR_FILENO, kShowCursor, sizeof kShowCursor - 1);
  g_raw = 0;
}

// Puts the terminal back, then dies of the signal as if never caught.
void on_fatal_signal(int sig) {
  // With the default action back, the raised signal ends the process, and its parent sees the exit
  // status of that signal.
  restore_terminal();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// Raw mode and the signal handlers, undone on every way out of the prompt.
class RawMode {
 public:
  // The settings are saved before any handler is installed, because the handlers restore from
  // g_saved; the replaced handlers go into previous_ for the destructor.
  bool enter() {
    if (::tcgetattr(STDIN_FILENO, &g_saved) != 0) return false;
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) ::sigaction(kFatalSignals[i], &action, &previous_[i]);
    struct termios raw = g_saved;
    // ISIG off makes Ctrl-C arrive as byte 0x03 for read_key, so the handlers serve only signals
    // sent from elsewhere; ICANON and ECHO off give one unechoed key at a time.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Raised before tcsetattr, so even a failed switch leads the destructor to write the saved
    // settings back.
    g_raw = 1;
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return false;
    return true;
  }
  ~RawMode() {
    restore_terminal();
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) ::sigaction(kFatalSignals[i], &previous_[i], nullptr);
  }

 private:
  struct sigaction previous_[std::size(kFatalSignals)]{};
};

// Loops over partial writes and retries after EINTR; any other failure or a zero-byte write ends
// it without reporting.
void write_terminal(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

// Read on every draw, so a resized window is followed; 80 when the size cannot be read or is zero.
size_t terminal_columns() {
  struct winsize size {};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

// Code points shown, which is the width for the texts prompts carry.
size_t visible_width(std::string_view text) {
  // Counts bytes that are not UTF-8 continuation bytes (10xxxxxx): "→ a" is 5 bytes but 3 wide,
  // and a double-width character still counts as one.
  size_t width = 0;
  for (char c : strip_styles(text))
    if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) ++width;
  return width;
}

enum class Key { none, up, down, page_up, page_down, home, end, enter, escape, interrupt, backspace, clear, text };

struct KeyPress {
  Key key = Key::none;
  char byte = 0;
};

bool input_pending(int timeout_ms) {
  struct pollfd fd {
    STDIN_FILENO, POLLIN, 0
  };
  return ::poll(&fd, 1, timeout_ms) > 0;
}

// One byte of input; 0 bytes read means the input was closed.
Result<std::optional<char>> read_byte() {
  char c;
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n == 1) return std::optional<char>(c);
    if (n == 0) return std::optional<char>();
    if (errno != EINTR) return fail(os_error_text(errno));
  }
}

Result<KeyPress> read_key() {
  auto first = read_byte();
  if (!first) return tl::unexpected(first.error());
  // Closed input fails the prompt as an interrupt instead of leaving it waiting.
  if (!*first) return KeyPress{Key::interrupt};
  const char c = **first;
  switch (c) {
    case '\x03':
      return KeyPress{Key::interrupt};
    case '\r':
    case '\n':
      return KeyPress{Key::enter};
    case '\x7f':
    case '\x08':
      return KeyPress{Key::backspace};
    case '\x15':
      return KeyPress{Key::clear};
    case '\x10':
      return KeyPress{Key::up};
    case '\x0e':
      return KeyPress{Key::down};
    default:
      break;
  }
  if (c != '\x1b') {
    // Other control bytes are ignored; each byte of a multi-byte character reaches the filter on
    // its own.
    if (static_cast<unsigned char>(c) < 0x20) return KeyPress{Key::none};
    return KeyPress{Key::text, c};
  }
  // A lone Escape is a key of its own; an arrow key is Escape followed at
  // once by the rest of its sequence.
  if (!input_pending(50)) return KeyPress{Key::escape};
  auto second = read_byte();
  if (!second) return tl::unexpected(second.error());
  if (!*second || (**second != '[' && **second != 'O')) return KeyPress{Key::escape};
  std::string params;
  for (;;) {
    auto next = read_byte();
    if (!next) return tl::unexpected(next.error());
    if (!*next) return KeyPress{Key::interrupt};
    const char b = **next;
    // A byte in 0x40–0x7e ends the sequence and earlier bytes are params: "\x1b[A" is up, "\x1bOH"
    // home, "\x1b[5~" page up; other sequences, such as left arrow, are read fully and dropped.
    if (b >= 0x40 && b <= 0x7e) {
      if (b == 'A') return KeyPress{Key::up};
      if (b == 'B') return KeyPress{Key::down};
      if (b == 'H') return KeyPress{Key::home};
      if (b == 'F') return KeyPress{Key::end};
      if (b == '~') {
        if (params == "5") return KeyPress{Key::page_up};
        if (params == "6") return KeyPress{Key::page_down};
        if (params == "1" || params == "7") return KeyPress{Key::home};
        if (params == "4" || params == "8") return KeyPress{Key::end};
      }
      return KeyPress{Key::none};
    }
    params += b;
  }
}

// The options that pass the filter, the cursor among them and the first
// one shown.
class Selection {
 public:
  Selection(const SelectPrompt& prompt) : prompt_(prompt) { refilter(); }

  // Called after every filter change; the cursor returns to the first match, so a filter edit
  // never leaves it past the end of visible_.
  void refilter() {
    visible_.clear();
    for (size_t i = 0; i < prompt_.options.size(); ++i)
      if (fuzzy_matches(filter_, prompt_.options[i])) visible_.push_back(i);
    cursor_ = 0;
    top_ = 0;
  }

  // position indexes visible_; the window scrolls just enough to show it, so with a page of 7 and
  // top 0, moving to 8 sets top to 8 + 1 - 7 = 2.
  void move_to(size_t position) {
    if (visible_.empty()) return;
    cursor_ = position;
    if (cursor_ < top_) top_ = cursor_;
    if (cursor_ >= top_ + page()) top_ = cursor_ + 1 - page();
  }

  void apply(const KeyPress& press) {
    const size_t n = visible_.size();
    switch (press.key) {
      case Key::up:
        move_to(n == 0 ? 0 : (cursor_ + n - 1) % n);
        break;
      case Key::down:
        move_to(n == 0 ? 0 : (cursor_ + 1) % n);
        break;
      case Key::page_up:
        move_to(cursor_ > page() ? cursor_ - page() : 0);
        break;
      case Key::page_down:
        move_to(n == 0 ? 0 : std::min(cursor_ + page(), n - 1));
        break;
      case Key::home:
        move_to(0);
        break;
      case Key::end:
        move_to(n == 0 ? 0 : n - 1);
        break;
      case Key::backspace:
        if (!filter_.empty()) {
          // Drop a whole UTF-8 character.
          while (filter_.size() > 1 && (static_cast<unsigned char>(filter_.back()) & 0xc0) == 0x80) filter_.pop_back();
          filter_.pop_back();
          refilter();
        }
        break;
      case Key::clear:
        filter_.clear();
        refilter();
        break;
      case Key::text:
        filter_ += press.byte;
        refilter();
        break;
      default:
        break;
    }
  }

  std::vector<std::string> lines(const RenderConfig& look) const {
    std::vector<std::string> out;
    out.push_back(look.asking_prefix + " " + prompt_.message + " " + filter_);
    const size_t end = std::min(top_ + page(), visible_.size());
    for (size_t row = top_; row < end; ++row) {
      std::string prefix = look.plain_prefix;
      // The cursor's arrow takes the place of a hidden-row mark on the same row.
      if (row == cursor_)
        prefix = look.highlighted_prefix;
      else if (row == top_ && top_ > 0)
        prefix = look.more_above;
      else if (row + 1 == end && end < visible_.size())
        prefix = look.more_below;
      out.push_back(prefix + " " + prompt_.options[visible_[row]]);
    }
    if (visible_.empty()) out.push_back(look.plain_prefix + " No matching option");
    out.push_back(look.help(prompt_.help));
    return out;
  }

  std::optional<size_t> chosen() const {
    if (visible_.empty()) return std::nullopt;
    return visible_[cursor_];
  }

 private:
  // A page_size of 0 counts as 1, which keeps the cursor row inside the window move_to computes.
  size_t page() const { return std::max<size_t>(prompt_.page_size, 1); }

  const SelectPrompt& prompt_;
  std::string filter_;
  std::vector<size_t> visible_;
  size_t cursor_ = 0;
  size_t top_ = 0;
};

// Redraws the prompt over what it drew before.
class Screen {
 public:
  // Moves up to the first row of the last drawing, back to column one, and clears to the end of
  // the screen before writing.
  void draw(const std::vector<std::string>& lines) {
    std::string out;
    if (rows_above_ > 0) out += "\x1b[" + std::to_string(rows_above_) + "A";
    out += "\r\x1b[J";
    const size_t columns = terminal_columns();
    rows_above_ = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i != 0) {
        out += "\r\n";
        ++rows_above_;
      }
      out += lines[i];
      // A line wider than the terminal wraps onto further rows.
      const size_t width = visible_width(lines[i]);
      if (width > 0) rows_above_ += (width - 1) / columns;
    }
    write_terminal(out);
  }

  // The line break and the reset leave later output below the final line, with nothing for a later
  // draw to erase.
  void finish(const std::string& line) {
    draw({line});
    write_terminal("\r\n");
    rows_above_ = 0;
  }

 private:
  size_t rows_above_ = 0;
};

}  // namespace

// RawMode's destructor runs on every return below, putting back the terminal, the cursor and the
// signal handlers whether the prompt is answered, cancelled or fails.
Result<std::optional<size_t>> select_prompt(const SelectPrompt& prompt) {
  if (!prompt_available()) return fail(kNotATerminal);
  const RenderConfig look = render_config();
  RawMode raw;
  if (!raw.enter()) return fail(kNotATerminal);
  write_terminal(kHideCursor);

  Selection selection(prompt);
  Screen screen;
  const std::string asked = look.asking_prefix + " " + prompt.message + " ";
  for (;;) {
    screen.draw(selection.lines(look));
    auto press = read_key();
    if (!press) {
      screen.finish(asked + look.cancelled);
      return tl::unexpected(press.error());
    }
    switch (press->key) {
      case Key::interrupt:
        screen.finish(asked + look.cancelled);
        return fail(kInterrupted);
      case Key::escape:
        screen.finish(asked + look.cancelled);
        return std::optional<size_t>();
      case Key::enter:
        // Enter with no matching option is ignored and the prompt stays open.
        if (auto chosen = selection.chosen()) {
          screen.finish(look.answered_prefix + " " + prompt.message + " " +
                        paint(strip_styles(prompt.options[*chosen]), {Color::cyan, false}));
          return std::optional<size_t>(*chosen);
        }
        break;
      default:
        selection.apply(*press);
        break;
    }
  }
}

}  // namespace belvik
