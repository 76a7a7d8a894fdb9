// The console backend on ncurses (wide-character build).
#define NCURSES_WIDECHAR 1
#include "platform/bios/console.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/bios/attributes.h"
#include "platform/bios/keydecoder.h"
#include "platform/bios/keys.h"
#include "platform/bios/pcglyphs.h"
#include "platform/bios/programend.h"

namespace bios {

namespace {

constexpr char tooSmallNotice[] = "Terminal too small: 80x25 needed";
constexpr char tooSmallChoice[] = "Make it larger, or press q or Ctrl-C to quit.";
constexpr char tooSmallLoss[] = "Quitting here writes nothing: changes not written are lost.";
constexpr char keyboardEndedNotice[] = "Keyboard input ended";

// PC colour numbers to curses colours.
constexpr short pcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                 COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Sends a string capability of the terminal's description, when it has one: "BE" and "BD"
// switch bracketed paste on and off. Written at once, past curses' output buffer; used where
// that buffer is empty or holds nothing the mode affects, and from signal handlers.
void sendCapability(const char* name) {
    const char* text = tigetstr(name);
    if (text == nullptr || text == reinterpret_cast<const char*>(-1)) return;
    for (std::size_t left = std::strlen(text); left > 0;) {
        const ssize_t n = write(STDOUT_FILENO, text, left);
        if (n <= 0) return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

// The terminal as the shell had it: curses mode ended, or, while the terminal is handed back
// (and keys may be being read raw), the modes curses saved at the start put back.
void restoreTerminal() {
    if (stdscr == nullptr) return;
    sendCapability("BD");
    if (!isendwin())
        endwin();
    else
        reset_shell_mode();
}

void restoreTerminalAndDie(int signal) {
    restoreTerminal();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void restoreTerminalAtExit() { restoreTerminal(); }

// The stop handler curses installs (it gives the shell its modes, stops, and takes the terminal
// back on SIGCONT). The console's own handler runs it between bracketed paste off and on; being
// a signal handler, it can reach no object, hence this one record outside one.
struct sigaction cursesStop {};

void stopWithoutPaste(int signal) {
    sendCapability("BD");
    cursesStop.sa_handler(signal);
    sendCapability("BE");
}

// Chains stopWithoutPaste before the stop handler of curses, if curses installed one.
void guardStopHandler() {
    struct sigaction current {};
    if (sigaction(SIGTSTP, nullptr, &current) != 0) return;
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler == SIG_DFL ||
        current.sa_handler == SIG_IGN || current.sa_handler == stopWithoutPaste) {
        return;
    }
    cursesStop = current;
    struct sigaction mine = current;
    mine.sa_handler = stopWithoutPaste;
    sigaction(SIGTSTP, &mine, nullptr);
}

// Whether the keyboard has gone for good: the terminal hung up, or standard input is at its end
// (readable with nothing to read). A read that merely found nothing yet is not the end.
bool keyboardEnded() {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (poll(&in, 1, 0) <= 0) return false;
    if ((in.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return true;
    // Devices that cannot count their input (the null device) are at their end when readable.
    int waiting = 0;
    return (in.revents & POLLIN) != 0 &&
           (ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0 || waiting == 0);
}

// The glyphs need a UTF-8 character type; a host without a UTF-8 locale gets C.UTF-8.
void useUtf8Locale() {
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

// The size of the terminal, as "80x24".
std::string terminalSize() { return std::to_string(COLS) + "x" + std::to_string(LINES); }

// The keys that end the program at the too-small notice: q and Ctrl-C.
bool quitsAtNotice(KeyWord key) {
    const std::uint8_t ch = keyCharacter(key);
    return ch == 'q' || ch == 'Q' || ch == 3;
}

std::uint32_t cellValue(std::uint8_t ch, std::uint8_t pcAttribute) {
    return static_cast<std::uint32_t>(ch | (pcAttribute << 8));
}

}  // namespace

ConsoleBackend::ConsoleBackend() {
    useUtf8Locale();
    terminal_ = newterm(nullptr, stdout, stdin);
    if (terminal_ == nullptr) {
        const char* term = std::getenv("TERM");
        std::fprintf(stderr, "Cannot use the terminal (TERM=%s)\n", term != nullptr ? term : "");
        throw ProgramEnd{1};
    }
    std::atexit(restoreTerminalAtExit);
    for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT})
        std::signal(signal, restoreTerminalAndDie);

    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    set_escdelay(escapeDelayMs);
    intrflush(stdscr, FALSE);
    idlok(stdscr, TRUE);
    scrollok(stdscr, FALSE);
    if (has_colors()) {
        start_color();
        colours_ = true;
        brightColours_ = COLORS >= 16;
        // Blank cells the terminal makes (erasing, scrolling) look like PC blanks of attribute 07h.
        short pair = 0;
        int attrs = cellAttributes(0x07, pair);
        cchar_t blank;
        wchar_t text[2] = {L' ', 0};
        setcchar(&blank, text, static_cast<attr_t>(attrs), pair, nullptr);
        wbkgrndset(stdscr, &blank);
    }
    werase(stdscr);
    forgetShown();
    guardStopHandler();
    sendCapability("BE");
}

ConsoleBackend::~ConsoleBackend() {
    if (released_) shellTerminal();
    if (!isendwin()) endwin();
    if (!released_ && !finished_) sendCapability("BD");
    delscreen(terminal_);
}

short ConsoleBackend::pairFor(int foreground, int background) {
    short& pair = pairs_[background * 16 + foreground];
    if (pair == 0 && nextPair_ < COLOR_PAIRS) {
        short fg = static_cast<short>(pcToCurses[foreground & 7] + (foreground & 8));
        init_pair(nextPair_, fg, pcToCurses[background]);
        pair = nextPair_++;
    }
    return pair;
}

// The curses attributes and colour pair that show PC attribute `pcAttribute`.
int ConsoleBackend::cellAttributes(std::uint8_t pcAttribute, short& pair) {
    int foreground = pcAttribute & 0x07;
    int background = (pcAttribute >> 4) & 0x07;
    bool intense = (pcAttribute & 0x08) != 0;
    int attrs = A_NORMAL;
    if (!colours_) {
        pair = 0;
        if (intense) attrs |= A_BOLD;
        if (background != 0) attrs |= A_REVERSE;
        return attrs;
    }
    if (intense && brightColours_) {
        foreground += 8;
    } else if (intense) {
        attrs |= A_BOLD;
    }
    pair = pairFor(foreground, background);
    return attrs;
}

bool ConsoleBackend::tooSmall() const {
    return LINES < TextScreen::rows || COLS < TextScreen::columns;
}

void ConsoleBackend::showNotice() {
    werase(stdscr);
    const std::string lines[] = {tooSmallNotice, "This terminal is " + terminalSize() + ".",
                                 tooSmallChoice, keysDelivered_ ? tooSmallLoss : ""};
    for (int row = 0; row < 4 && row < LINES; ++row)
        mvwaddnstr(stdscr, row, 0, lines[row].c_str(), COLS);
    wmove(stdscr, 0, 0);
    wrefresh(stdscr);
    forgetShown();
    noticeShown_ = true;
}

void ConsoleBackend::flush(const TextScreen& screen) {
    if (tooSmall()) {
        showNotice();
        return;
    }
    if (noticeShown_ || LINES != shownLines_ || COLS != shownColumns_) {
        // After the notice or a resize: everything again.
        werase(stdscr);
        clearok(curscr, TRUE);
        forgetShown();
        noticeShown_ = false;
        shownLines_ = LINES;
        shownColumns_ = COLS;
    }
    for (int i = 0; i < cells; ++i) {
        std::uint8_t attribute = displayAttribute(screen, i);
        std::uint32_t value = cellValue(screen.chars[i], attribute);
        if (shown_[i] == value) continue;
        shown_[i] = value;
        short pair = 0;
        int attrs = cellAttributes(attribute, pair);
        wchar_t text[2] = {static_cast<wchar_t>(pcGlyph(screen.chars[i])), 0};
        cchar_t cell;
        setcchar(&cell, text, static_cast<attr_t>(attrs), pair, nullptr);
        // The bottom right cell cannot move the cursor on; curses reports that, the cell is set.
        mvwadd_wch(stdscr, i / TextScreen::columns, i % TextScreen::columns, &cell);
    }
    wmove(stdscr, std::clamp(screen.cursorRow, 0, TextScreen::rows - 1),
          std::clamp(screen.cursorColumn, 0, TextScreen::columns - 1));
    wrefresh(stdscr);
}

void ConsoleBackend::rowsScrolled(const TextScreen& screen, int top, int bottom, int count) {
    (void)screen;
    int height = bottom - top + 1;
    if (released_ || noticeShown_ || tooSmall() || count == 0 || height <= 0 ||
        std::abs(count) >= height) {
        return;  // the next flush sends the changed cells
    }
    scrollok(stdscr, TRUE);
    wsetscrreg(stdscr, top, bottom);
    wscrl(stdscr, count);
    wsetscrreg(stdscr, 0, LINES - 1);
    scrollok(stdscr, FALSE);
    // The curses screen moved with it; the rows it opened are blanks of unknown colour.
    constexpr int columns = TextScreen::columns;
    auto rowAt = [this](int row) { return shown_.begin() + row * columns; };
    if (count > 0) {
        std::copy(rowAt(top + count), rowAt(bottom + 1), rowAt(top));
        std::fill(rowAt(bottom + 1 - count), rowAt(bottom + 1), unknownCell);
    } else {
        std::copy_backward(rowAt(top), rowAt(bottom + 1 + count), rowAt(bottom + 1));
        std::fill(rowAt(top), rowAt(top - count), unknownCell);
    }
}

std::optional<KeyWord> ConsoleBackend::readCursesKey(bool wait) {
    wint_t ch = 0;
    wtimeout(stdscr, wait ? -1 : 0);
    int kind = wget_wch(stdscr, &ch);
    if (kind == ERR) return std::nullopt;
    if (kind == KEY_CODE_YES) {
        switch (ch) {
        case KEY_UP: return key::up;
        case KEY_DOWN: return key::down;
        case KEY_LEFT: return key::left;
        case KEY_RIGHT: return key::right;
        case KEY_IC: return key::ins;
        case KEY_DC: return key::del;
        case KEY_HOME: return key::home;
        case KEY_END: return key::end;
        case KEY_PPAGE: return key::pageUp;
        case KEY_NPAGE: return key::pageDown;
        case KEY_BACKSPACE: return key::backspace;
        case KEY_ENTER: return key::enter;
        case KEY_F(1): return key::f1;
        case KEY_F(2): return key::f2;
        case KEY_F(3): return key::f3;
        case KEY_F(4): return key::f4;
        default: return std::nullopt;  // KEY_RESIZE and keys the PC keyboard lacks
        }
    }
    if (ch == 27) return notePasteMark(afterCursesEscape());
    if (ch == 127) return key::backspace;
    if (ch < 128) return keyForCharacter(static_cast<std::uint8_t>(ch));
    // An 8-bit meta "c" arrives as U+00E3 (or U+00C3 with Shift) in a UTF-8 terminal.
    if (ch == 0xE3 || ch == 0xC3) return key::altC;
    std::optional<std::uint8_t> code = pcCodeFor(static_cast<char32_t>(ch));
    if (!code) return std::nullopt;
    return keyForCharacter(*code);
}

// An ESC that curses did not take as the start of a key it knows: ESC then "c" is Alt-C, and
// ESC [200~ and ESC [201~ are the paste marks (the first byte after the ESC is not waited for:
// curses has waited out the escape delay already). Anything else is Esc, and what followed it
// is read again.
std::optional<KeyWord> ConsoleBackend::afterCursesEscape() {
    struct Read {
        int kind;
        wint_t ch;
    };
    std::vector<Read> taken;
    ByteSource next = [&taken](int timeoutMs) {
        wint_t ch = 0;
        wtimeout(stdscr, taken.empty() ? 0 : timeoutMs);
        const int kind = wget_wch(stdscr, &ch);
        if (kind == ERR) return -1;
        taken.push_back({kind, ch});
        return kind == OK && ch < 128 ? static_cast<int>(ch) : -1;
    };
    const std::optional<KeyWord> key = decodeAfterEscape(next);
    if (key && *key != key::escape) return key;
    for (auto read = taken.rbegin(); read != taken.rend(); ++read) {
        if (read->kind == KEY_CODE_YES)
            ungetch(static_cast<int>(read->ch));
        else
            unget_wch(static_cast<wchar_t>(read->ch));
    }
    return key::escape;
}

// A paste mark is no key: it says whether the keys after it are pasted.
std::optional<KeyWord> ConsoleBackend::notePasteMark(std::optional<KeyWord> key) {
    if (!key || (*key != pasteStart && *key != pasteEnd)) return key;
    pasting_ = *key == pasteStart;
    return std::nullopt;
}

// A key read goes to the queue with whether it was pasted.
void ConsoleBackend::takeKey(std::optional<KeyWord> key) {
    if (key) queued_.push_back({*key, pasting_});
}

KeyWord ConsoleBackend::nextQueued() {
    const QueuedKey next = queued_.front();
    queued_.pop_front();
    lastPasted_ = next.pasted;
    return next.key;
}

KeyWord ConsoleBackend::waitKey(const TextScreen& screen) {
    if (released_) {
        printChangedRows(screen);
        while (queued_.empty()) {
            std::optional<KeyWord> key = readReleasedKey(true);
            if (!key && keyboardEnded()) endForLostKeyboard();
            takeKey(key);
        }
        return nextQueued();
    }
    flush(screen);
    for (;;) {
        if (!queued_.empty() && !noticeShown_) break;
        queued_.clear();  // keys typed at the notice
        std::optional<KeyWord> key = readCursesKey(true);
        if (!key && keyboardEnded()) endForLostKeyboard();
        if (tooSmall() || noticeShown_ || LINES != shownLines_ || COLS != shownColumns_) {
            if (noticeShown_ && key && quitsAtNotice(*key)) quitAtNotice();
            flush(screen);  // after a resize: the notice again, or the screen once it fits
            continue;
        }
        takeKey(key);
    }
    keysDelivered_ = true;
    return nextQueued();
}

bool ConsoleBackend::keyWaiting() {
    if (!queued_.empty()) return true;
    if (released_) {
        takeKey(readReleasedKey(false));
    } else if (std::optional<KeyWord> key = readCursesKey(false); !tooSmall() && !noticeShown_) {
        takeKey(key);
    }
    return !queued_.empty();
}

void ConsoleBackend::present(const TextScreen& screen) {
    if (released_ || finished_) return;
    flush(screen);
}

void ConsoleBackend::endForLostKeyboard() {
    if (released_)
        shellTerminal();
    else
        endwin();
    std::fprintf(stderr, "%s\n", keyboardEndedNotice);
    throw ProgramEnd{1};
}

void ConsoleBackend::quitAtNotice() {
    const std::string size = terminalSize();
    endwin();
    std::fprintf(stderr, "%s (this one is %s)\n", tooSmallNotice, size.c_str());
    throw ProgramEnd{1};
}

void ConsoleBackend::releaseConsole(const TextScreen& screen) {
    if (released_ || finished_) return;
    flush(screen);
    printed_ = screen;
    def_prog_mode();
    endwin();
    sendCapability("BD");
    tcgetattr(STDIN_FILENO, &shellModes_);
    released_ = true;
}

void ConsoleBackend::reclaimConsole() {
    if (!released_) return;
    shellTerminal();
    released_ = false;
    reset_prog_mode();
    sendCapability("BE");
    clearok(curscr, TRUE);
    werase(stdscr);
    forgetShown();
}

int ConsoleBackend::typeAheadHandle() { return released_ || finished_ ? -1 : STDIN_FILENO; }

bool ConsoleBackend::takeTypeAhead() {
    bool interrupted = false;
    // Until nothing is waiting: a paste mark or a character the PC set lacks gives no key, and
    // what follows it is read as well (a Ctrl-C after a paste interrupts at once).
    for (;;) {
        wtimeout(stdscr, 0);
        wint_t ch = 0;
        const int kind = wget_wch(stdscr, &ch);
        if (kind == ERR) break;
        if (kind == KEY_CODE_YES)
            ungetch(static_cast<int>(ch));
        else
            unget_wch(static_cast<wchar_t>(ch));
        const std::optional<KeyWord> key = readCursesKey(false);
        if (key && keyCharacter(*key) == 3)
            interrupted = true;
        else
            takeKey(key);
    }
    return interrupted;
}

void ConsoleBackend::retakeTerminal(bool continued) {
    if (finished_) return;
    if (released_) {
        rawNow_ = false;  // the next key read sets the raw modes again
        return;
    }
    reset_prog_mode();
    if (continued) {
        clearok(curscr, TRUE);
        forgetShown();
    }
}

void ConsoleBackend::finish(const TextScreen& screen) {
    if (finished_) return;
    finished_ = true;
    if (released_) {
        shellTerminal();
        return;
    }
    flush(screen);
    endwin();
    sendCapability("BD");
}

// Rows that changed since the terminal was handed back (or since they were last printed), as
// plain lines after whatever the child wrote; the cursor stays after the last of them.
void ConsoleBackend::printChangedRows(const TextScreen& screen) {
    std::string out;
    for (int row = 0; row < TextScreen::rows; ++row) {
        const auto* now = &screen.chars[row * TextScreen::columns];
        const auto* before = &printed_.chars[row * TextScreen::columns];
        if (std::equal(now, now + TextScreen::columns, before)) continue;
        int end = TextScreen::columns;
        while (end > 0 && (now[end - 1] == ' ' || now[end - 1] == 0)) --end;
        if (end == 0) continue;
        if (out.empty()) {
            // Onto a line of its own without an empty line between: blanks to the right margin
            // carry a cursor that is inside a line over to the next one, and leave a cursor at
            // the start of a line where it was.
            out.assign(static_cast<std::size_t>(std::max(COLS, 1)), ' ');
            out += '\r';
        } else {
            out += "\r\n";
        }
        for (int column = 0; column < end; ++column) appendUtf8(out, pcGlyph(now[column]));
    }
    printed_ = screen;
    if (out.empty()) return;
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

void ConsoleBackend::rawTerminal() {
    if (rawNow_) return;
    termios modes = shellModes_;
    modes.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    rawNow_ = true;
}

void ConsoleBackend::shellTerminal() {
    if (!rawNow_) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &shellModes_);
    rawNow_ = false;
}

std::optional<KeyWord> ConsoleBackend::readReleasedKey(bool wait) {
    rawTerminal();
    ByteSource next = [](int timeoutMs) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (poll(&in, 1, timeoutMs) <= 0) return -1;
        unsigned char byte = 0;
        if (read(STDIN_FILENO, &byte, 1) != 1) return -1;
        return static_cast<int>(byte);
    };
    return notePasteMark(decodeKey(next, wait ? -1 : 0));
}

}  // namespace bios
