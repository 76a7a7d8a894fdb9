// The main loop, the address and range syntax, the empty-buffer rule and the two dispatch
// tables keyed by command character.
//
//   range   = address [ "," [ address ] ]  |  ","  |  (nothing)
//   address = base [ ("+" | "-") [ digits ] { "+" | "-" } ]
//   base    = "$" | "." | digits | (nothing, before "+" or "-": the current line)
#include <algorithm>
#include <array>
#include <cassert>
#include <csignal>
#include <cstdint>
#include <new>
#include <string>

#include "editor/commands.h"

namespace editor {

namespace {

using Handler = void (Editor::*)();

struct DispatchEntry {
    Handler handler = &Editor::badCommand;
    bool emptyBufferAllowed = false;  // runs when the buffer has no lines
};

using DispatchTable = std::array<DispatchEntry, 256>;

constexpr void set(DispatchTable& t, unsigned char c, Handler h, bool empty) {
    t[c] = DispatchEntry{h, empty};
}

// One entry per command character, with its empty-buffer rule; any other character is
// answered as an unknown command.
constexpr DispatchTable makeCommandTable() {
    DispatchTable t{};
    using E = Editor;
    set(t, ';', &E::gotoCommand, false);
    set(t, keys::upArrow, &E::lineUpDown, false);
    set(t, keys::downArrow, &E::lineUpDown, false);
    set(t, '<', &E::halfPage, false);
    set(t, '>', &E::halfPage, false);
    set(t, '[', &E::placeWindow, false);
    set(t, ']', &E::placeWindow, false);
    set(t, '{', &E::windowSearch, false);  // search and position
    set(t, '}', &E::windowSearch, false);
    set(t, 'a', &E::appendCommand, true);
    set(t, 'i', &E::insertCommand, true);
    set(t, 'c', &E::changeCommand, true);
    set(t, keys::rightArrow, &E::changeCommand, true);
    set(t, ' ', &E::changeCommand, false);
    set(t, 'd', &E::deleteLines, false);
    set(t, 'u', &E::putBackCommand, true);
    set(t, 'j', &E::joinCommand, false);
    set(t, 't', &E::copyCommand, false);
    set(t, 's', &E::substitute, false);
    set(t, '/', &E::search, false);
    set(t, '?', &E::search, false);
    set(t, 'n', &E::search, false);
    set(t, 'p', &E::search, false);
    set(t, 'g', &E::global, false);
    set(t, '=', &E::showNumber, false);
    set(t, 'm', &E::markCommand, false);
    set(t, 'e', &E::editCommand, true);
    set(t, 'w', &E::writeCommand, false);
    set(t, 'r', &E::readFileCommand, true);
    set(t, 'f', &E::fileCommand, true);
    set(t, 'q', &E::quitCommand, true);
    set(t, 'h', &E::helpCommand, true);  // help
    set(t, 'C', &E::compile, false);     // compile
    set(t, 'P', &E::paragraph, false);   // reformat
    set(t, 'S', &E::submit, false);      // submit
    set(t, 'L', &E::wel, false);         // wel
    set(t, 'R', &E::runProgram, false);  // run
    set(t, 'E', &E::nextError, false);   // next line with messages
    set(t, 'N', &E::nextError, false);
    set(t, 'X', &E::discardMessages, false);
    set(t, 'V', &E::showVersion, true);
    set(t, keys::ctrlR, &E::redrawCommand, true);
    set(t, keys::altC, &E::colourCommand, true);
    set(t, '#', &E::noOperation, true);
    set(t, keys::ctrlZ, &E::noOperation, true);
    set(t, 'z', &E::noOperation, true);
    set(t, 'G', &E::noOperation, false);
    set(t, 'I', &E::noOperation, false);
    set(t, 'Q', &E::noOperation, false);  // the loop ends on it
    set(t, keys::nullCommand, &E::noOperation, true);
    return t;
}

constexpr DispatchTable commandTable = makeCommandTable();

// While marking, the commands that act on the marked stretch; any other gives the marking
// error. (The movement commands are picked out before this table is consulted.)
constexpr DispatchTable makeMarkingTable() {
    DispatchTable t{};
    for (auto& entry : t) entry.handler = nullptr;
    using E = Editor;
    set(t, 'm', &E::endMarking, true);
    set(t, 'd', &E::deleteLines, true);
    set(t, 'j', &E::joinCommand, true);
    set(t, 't', &E::copyCommand, true);
    set(t, 's', &E::substitute, true);
    set(t, 'w', &E::writeMarked, true);
    set(t, 'X', &E::discardMessages, true);
    set(t, keys::nullCommand, &E::noOperation, true);
    return t;
}

constexpr DispatchTable markingTable = makeMarkingTable();

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool startsAddress(char c) { return isDigit(c) || c == '$' || c == '+' || c == '-' || c == '.'; }

bool isMarkMove(unsigned char c) {
    return c == '+' || c == '-' || c == keys::upArrow || c == keys::downArrow || c == '>' ||
           c == '<';
}

// Ctrl-C and Ctrl-Break reach the environment as keys; a signal for them only returns.
void ignoreInterrupt(int) {}

void installInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = ignoreInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace

std::string commandText(unsigned char key) { return std::string(1, static_cast<char>(key)); }

void Editor::commandLoop() {
    for (;;) {
        installInterruptHandler();
        try {
            readCommand();
            ++commandNumber;
            if (markingMode) {
                dispatchMarking();
            } else {
                parseRange();
                dispatchCommand();
            }
        } catch (const std::bad_alloc&) {
            // Memory ran out inside a command: it stops where it got to, the session goes on.
            refuseCommand("?out of space");
        }
#ifndef NDEBUG
        // Test builds check the store after every command (cheaply enough for test files).
        if (store.lineCount <= 100000) assert(store.checkInvariants().empty());
#endif
        if (commandBuffer == "Q") break;
    }
}

void Editor::parseRange() {
    const char c = commandBuffer.empty() ? '\0' : commandBuffer[0];
    if (startsAddress(c)) {
        range.given = true;
        parseAddress(range.first);
        if (commandBuffer.empty() || commandBuffer[0] != ',') {
            range.last = range.first;
            return;
        }
        commandBuffer.erase(0, 1);
        if (commandBuffer.empty()) {
            range.last = store.lineCount;
            return;
        }
        if (startsAddress(commandBuffer[0])) {
            parseAddress(range.last);
            if (range.last < range.first) {
                window.showError("?range backwards");
                range.last = range.first;
            }
        } else {
            range.last = store.lineCount;
        }
    } else if (c == ',') {
        commandBuffer.erase(0, 1);
        range.given = true;
        range.first = 1;
        range.last = store.lineCount;
    } else {
        range.given = false;
        range.first = range.last = store.currentNumber;
    }
}

void Editor::parseAddress(std::int32_t& target) {
    // Digit runs are read in 64 bits and capped, so a huge number is simply past the end.
    static constexpr std::int64_t cap = INT32_MAX;
    auto takeNumber = [this]() {
        std::int64_t value = 0;
        std::size_t i = 0;
        while (i < commandBuffer.size() && isDigit(commandBuffer[i])) {
            value = std::min(cap, value * 10 + (commandBuffer[i] - '0'));
            ++i;
        }
        commandBuffer.erase(0, i);
        return value;
    };
    std::int64_t value = store.currentNumber;
    if (!commandBuffer.empty()) {
        const char c = commandBuffer[0];
        if (c == '$') {
            value = store.lineCount;
            commandBuffer.erase(0, 1);
        } else if (c == '.') {
            commandBuffer.erase(0, 1);
        } else if (isDigit(c)) {
            value = takeNumber();
        }
    }
    if (!commandBuffer.empty() && (commandBuffer[0] == '+' || commandBuffer[0] == '-')) {
        const bool down = commandBuffer[0] == '+';
        commandBuffer.erase(0, 1);
        std::int64_t n = 1;
        if (!commandBuffer.empty() && isDigit(commandBuffer[0])) n = takeNumber();
        while (!commandBuffer.empty() && (commandBuffer[0] == '+' || commandBuffer[0] == '-')) {
            commandBuffer.erase(0, 1);
            n = std::min(cap, n + 1);
        }
        value += down ? n : -n;
    }
    if (value < 1)
        value = 1;
    else if (value > store.lineCount)
        value = store.lineCount;
    target = static_cast<std::int32_t>(value);
}

void Editor::dispatchCommand() {
    if (commandBuffer.empty()) {
        commandBuffer.assign(1, ';');
        if (!range.given && range.first < store.lineCount) {
            ++range.first;
            range.last = range.first;
        }
    }
    const auto c = static_cast<unsigned char>(commandBuffer[0]);
    const DispatchEntry& entry = commandTable[c];
    if (store.lineCount == 0 && !entry.emptyBufferAllowed) {
        refuseCommand("?no lines in file");
        return;
    }
    (this->*entry.handler)();
}

void Editor::refuseCommand(std::string_view message) {
    window.showError(message);
    commandBuffer = commandText(keys::nullCommand);
}

void Editor::dispatchMarking() {
    if (commandBuffer.empty()) commandBuffer.assign(1, '+');
    const auto c = static_cast<unsigned char>(commandBuffer[0]);
    if (isMarkMove(c)) {
        range.first = range.last = store.currentNumber;
        markMove();
        return;
    }
    range.given = true;
    range.first = std::min(markStart, store.currentNumber);
    range.last = std::max(markStart, store.currentNumber);
    const Handler handler = markingTable[c].handler;
    if (handler == nullptr) {
        refuseCommand("?marking ('m' to cancel)");
        return;
    }
    (this->*handler)();
}

}  // namespace editor
