// The line store: the whole edited text as a doubly linked chain of LineRecords hanging from a
// header line (line 0), the current line ("dot"), the saved lines of the last delete or copy,
// and the two change flags. These are the only routines that link, unlink and free lines.
//
// Invariants (checkInvariants verifies them):
//   - following `next` from the header line meets lines 1..lineCount; `prev` points back along
//     the same chain (the prev of line 1 is the header line, the header's prev is null);
//   - currentNumber is the position of currentLine (0: the header line);
//   - the savedLines chain is linked by `next` only: its first line has prev null, its last next
//     null, none of it is reachable from the header; its lines have no errors and are unmarked;
//   - no text is longer than maxLineText characters.
//
// Records and texts come from the store's own pools: a line costs its characters, a length
// byte and a record of four words. Every allocation can fail: newLine returns null, setText
// false, newError null, and outOfSpace is set; nothing aborts. A test can cap the number of
// allocations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

constexpr std::size_t maxLineText = 100;   // characters in one line
constexpr std::size_t maxErrorText = 140;  // characters in one message
constexpr std::int32_t windowHeight = 21;  // rows of the text window

// One compiler or run-time message attached to a line.
struct ErrorRecord {
    std::string text;  // at most maxErrorText characters
    ErrorRecord* next = nullptr;
};

// The characters of one line, at most maxLineText, stored in the store's text pool as a length
// byte followed by the characters. Read it freely; change it only through LineStore::setText.
//
// The block's address is kept in 48 bits, the width of user-space addresses on the 64-bit hosts
// (Linux hands out no higher ones unless asked to): with the two flags after it, a LineRecord
// takes four words instead of five. The store refuses a block whose address does not fit.
class LineText {
public:
    std::size_t size() const {
        const char* d = data();
        return d ? static_cast<unsigned char>(d[0]) : 0;
    }
    bool empty() const { return size() == 0; }
    const char* begin() const {
        const char* d = data();
        return d ? d + 1 : d;
    }
    const char* end() const { return begin() + size(); }
    std::string_view view() const { return {begin(), size()}; }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }
    char operator[](std::size_t i) const { return data()[1 + i]; }

private:
    friend class LineStore;
    static constexpr int addressParts = 3;  // 16 bits each

    // The block, or null for an empty text.
    char* data() const {
        std::uintptr_t address = 0;
        for (int i = addressParts - 1; i >= 0; --i) address = (address << 16) | address_[i];
        return reinterpret_cast<char*>(address);
    }
    // False, changing nothing, when the block's address does not fit.
    bool setData(char* block) {
        std::uintptr_t address = reinterpret_cast<std::uintptr_t>(block);
        std::uint16_t parts[addressParts];
        for (std::uint16_t& part : parts) {
            part = static_cast<std::uint16_t>(address & 0xFFFF);
            address >>= 16;
        }
        if (address != 0) return false;
        for (int i = 0; i < addressParts; ++i) address_[i] = parts[i];
        return true;
    }

    std::uint16_t address_[addressParts] = {};
};

// One line of the edited text.
struct LineRecord {
    LineRecord* next = nullptr;     // following line; null on the last line
    LineRecord* prev = nullptr;     // preceding line; the header line for line 1
    ErrorRecord* errors = nullptr;  // first message attached to the line
    LineText text;                  // without any line end
    bool marked = false;            // part of the marked range of the marking mode
    bool needsRedraw = false;       // the line's window row must be redrawn
};
static_assert(sizeof(void*) != 8 || sizeof(LineRecord) == 32, "a line record is four words");

class LineStore {
public:
    LineStore();
    ~LineStore();
    LineStore(const LineStore&) = delete;
    LineStore& operator=(const LineStore&) = delete;

    // Store state; read freely, changed by the operations below (the flags also by commands).
    LineRecord header;           // line 0
    std::int32_t lineCount = 0;  // the address "$"
    LineRecord* currentLine = &header;
    std::int32_t currentNumber = 0;
    LineRecord* savedLines = nullptr;  // last deleted or copied lines
    bool textModified = false;
    bool programCurrent = false;
    bool outOfSpace = false;  // the last allocation failed

    // Makes line n current, clamped: beyond the last line the last line, 0 or less the header.
    void gotoLine(std::int32_t n);

    // A fresh record with needsRedraw true and empty text, or null with outOfSpace set.
    LineRecord* newLine();
    // Releases a record that is in no chain (its text and messages too); clears outOfSpace.
    void freeLine(LineRecord* r);
    // Links `line` directly after `where`; lineCount + 1. currentLine is left alone.
    void insertAfter(LineRecord* where, LineRecord* line);
    // Moves lines first..last (1 <= first <= last <= lineCount) into savedLines, freeing the
    // previous saved lines. The line after the range becomes current as line `first`.
    void cutLines(std::int32_t first, std::int32_t last);
    // Splices savedLines back in front of line `before`; the first restored line is current.
    void putSavedLines(std::int32_t before);
    // Frees every ErrorRecord of the line.
    void releaseErrors(LineRecord* line);
    // Sets needsRedraw on currentLine and up to windowHeight - 1 lines after it.
    void markWindowForRedraw();

    // Replaces a line's text (at most maxLineText characters; longer is a programming error)
    // and sets its needsRedraw.
    // False with outOfSpace set when no room is left; the old text then stays.
    bool setText(LineRecord* line, std::string_view text);

    // A fresh message record, or null with outOfSpace set. Attach it to a line's errors chain;
    // releaseErrors frees it.
    ErrorRecord* newError();

    // Frees every line and saved line; the store is as at start-up except the two flags.
    void clear();
    // Frees every line of the text (messages too) but keeps savedLines: the header line is
    // current, lineCount and currentNumber 0.
    void emptyText();

    // A saved chain built by the copy command: the store takes `first` (linked by next only)
    // as savedLines, freeing the previous saved lines.
    void replaceSavedLines(LineRecord* first);

    // Empty when the invariants hold, else a description of the first one broken.
    std::string checkInvariants() const;

    // The store's records and texts take at most `bytes` of memory from now on (slabs already
    // taken stay); allocations past it fail as when the heap is exhausted.
    void limitMemory(std::size_t bytes);

    // Test seam: after `count` more successful allocations (lines, texts, messages) every
    // allocation fails; a negative count removes the limit.
    void limitAllocations(long count) { allocationsLeft_ = count; }

private:
    struct Pools;
    std::unique_ptr<Pools> pools_;
    long allocationsLeft_ = -1;
    std::size_t errorRecords_ = 0;  // ErrorRecords allocated and not yet freed

    bool allowAllocation();
    void freeChain(LineRecord* first);
};

}  // namespace editor
