// The line store's operations and its record and text pools.
//
// Records come from slabs of lineSlabSize records and are recycled through a free list linked
// by `next`. Texts are blocks of (length byte + characters), at least textBlockMinimum bytes so
// a free block can hold the free-list link, cut from large text slabs and recycled through one
// free list per block size. Slabs are only returned when the store is destroyed.
#include "editor/linestore.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>

namespace editor {

namespace {

constexpr std::size_t lineSlabSize = 4096;
constexpr std::size_t textSlabBytes = 1 << 20;
// Free blocks store their link in their own first bytes, so a block must never be smaller than a
// pointer.
constexpr std::size_t textBlockMinimum = sizeof(void*);
constexpr std::size_t textBlockLargest = maxLineText + 1;
static_assert(maxLineText <= 255, "the length byte of a text block holds the length");

// The block size follows from the text length alone, so blocks need no size field. With 8-byte
// pointers, lengths 0 to 7 all give 8 bytes, length 8 gives 9, and length 100 gives 101, the
// highest index of freeTexts.
std::size_t blockSize(std::size_t length) {
    return length + 1 < textBlockMinimum ? textBlockMinimum : length + 1;
}

}  // namespace

struct LineStore::Pools {
    std::vector<void*> slabs;                             // every slab, freed with the store
    std::size_t slabBytes = 0;                            // their size together
    std::size_t memoryLimit = SIZE_MAX;                   // slabBytes never grows past it
    LineRecord* freeLines = nullptr;                      // linked by next
    std::array<char*, textBlockLargest + 1> freeTexts{};  // by block size; link in the block
    char* textCursor = nullptr;                           // bump allocation in the newest text slab
    std::size_t textLeft = 0;

    ~Pools() {
        for (void* slab : slabs) std::free(slab);
    }

    void* newSlab(std::size_t bytes) {
        // Written as a subtraction so that a large request cannot overflow a sum. It relies on
        // slabBytes never exceeding memoryLimit, which limitMemory keeps true.
        if (bytes > memoryLimit - slabBytes) return nullptr;
        void* slab = std::malloc(bytes);
        if (slab == nullptr) return nullptr;
        try {
            slabs.push_back(slab);
        } catch (const std::bad_alloc&) {
            // A slab missing from `slabs` would never be freed by the destructor, so it goes back
            // at once and the request fails like an exhausted heap.
            std::free(slab);
            return nullptr;
        }
        slabBytes += bytes;
        return slab;
    }

    // The record comes back with whatever its last use left in it, including the free-list link in
    // `next`; newLine resets it.
    LineRecord* takeLine() {
        if (freeLines == nullptr) {
            auto* slab = static_cast<LineRecord*>(newSlab(lineSlabSize * sizeof(LineRecord)));
            if (slab == nullptr) return nullptr;
            for (std::size_t i = 0; i < lineSlabSize; ++i) {
                LineRecord* r = new (&slab[i]) LineRecord;
                r->next = freeLines;
                freeLines = r;
            }
        }
        LineRecord* r = freeLines;
        freeLines = r->next;
        return r;
    }

    void giveLine(LineRecord* r) {
        r->next = freeLines;
        freeLines = r;
    }

    // `bytes` must be a blockSize result, because it indexes freeTexts directly. A recycled block
    // of exactly that size is preferred; otherwise the block is cut from the newest slab.
    char* takeText(std::size_t bytes) {
        if (char* block = freeTexts[bytes]) {
            char* link;
            // Blocks are cut at odd sizes and may be unaligned for a pointer, so the link is
            // copied bytewise.
            std::memcpy(&link, block, sizeof link);
            freeTexts[bytes] = link;
            return block;
        }
        // The tail of the previous slab, at most 100 bytes, is given up here.
        if (textLeft < bytes) {
            auto* slab = static_cast<char*>(newSlab(textSlabBytes));
            if (slab == nullptr) return nullptr;
            textCursor = slab;
            textLeft = textSlabBytes;
        }
        char* block = textCursor;
        textCursor += bytes;
        textLeft -= bytes;
        return block;
    }

    // `bytes` must be the size the block was taken with; under a larger size it would later be
    // handed out again and written past its end.
    void giveText(char* block, std::size_t bytes) {
        std::memcpy(block, &freeTexts[bytes], sizeof(char*));
        freeTexts[bytes] = block;
    }
};

LineStore::LineStore() : pools_(std::make_unique<Pools>()) {}

LineStore::~LineStore() {
    // Messages live on the general heap; texts and records go with the slabs.
    if (errorRecords_ == 0) return;
    // This body runs before pools_ is destroyed, so the records are still readable.
    for (LineRecord* r = header.next; r != nullptr; r = r->next) releaseErrors(r);
    for (LineRecord* r = savedLines; r != nullptr; r = r->next) releaseErrors(r);
}

void LineStore::limitMemory(std::size_t bytes) {
    // A limit below what is already taken is raised to that amount, which keeps the subtraction in
    // newSlab from wrapping.
    pools_->memoryLimit = std::max(bytes, pools_->slabBytes);
}

// A negative count means no limit and is never decremented. With a count of 2, two calls succeed
// and the third is refused.
bool LineStore::allowAllocation() {
    if (allocationsLeft_ == 0) return false;
    if (allocationsLeft_ > 0) --allocationsLeft_;
    return true;
}

void LineStore::gotoLine(std::int32_t n) {
    if (n < 10 && n != currentNumber) {
        currentLine = &header;
        currentNumber = 0;
    }
    if (n > currentNumber) {
        while (currentNumber != n && currentLine->next != nullptr) {
            currentLine = currentLine->next;
            ++currentNumber;
        }
    } else if (n < currentNumber) {
        while (currentNumber != n && currentLine != &header) {
            currentLine = currentLine->prev;
            --currentNumber;
        }
    }
}

LineRecord* LineStore::newLine() {
    LineRecord* r = allowAllocation() ? pools_->takeLine() : nullptr;
    if (r == nullptr) {
        outOfSpace = true;
        return nullptr;
    }
    *r = LineRecord{};
    r->needsRedraw = true;
    return r;
}

void LineStore::freeLine(LineRecord* r) {
    releaseErrors(r);
    // The size is read from the block's length byte, so it has to be taken before giveText
    // overwrites that byte with the link.
    if (char* block = r->text.data()) pools_->giveText(block, blockSize(r->text.size()));
    r->text.setData(nullptr);
    pools_->giveLine(r);
    outOfSpace = false;
}

void LineStore::insertAfter(LineRecord* where, LineRecord* line) {
    line->next = where->next;
    line->prev = where;
    // The pointer is dropped without freeing anything, so the line must arrive without messages.
    line->errors = nullptr;
    line->marked = false;
    where->next = line;
    if (line->next != nullptr) line->next->prev = line;
    ++lineCount;
}

void LineStore::freeChain(LineRecord* first) {
    while (first != nullptr) {
        // freeLine reuses `next` for the free list, so the successor is read first.
        LineRecord* next = first->next;
        freeLine(first);
        first = next;
    }
}

void LineStore::cutLines(std::int32_t first, std::int32_t last) {
    freeChain(savedLines);
    savedLines = nullptr;
    gotoLine(first);
    LineRecord* start = currentLine;
    LineRecord* end = nullptr;
    // When `first` lies past the end, gotoLine stops at a lower number and the loop takes nothing.
    while (currentLine != nullptr && currentLine != &header && currentNumber >= first &&
           currentNumber <= last) {
        releaseErrors(currentLine);
        currentLine->marked = false;
        end = currentLine;
        --lineCount;
        currentLine = currentLine->next;
        ++currentNumber;
    }
    if (end == nullptr) return;  // nothing taken
    LineRecord* p = start->prev;
    start->prev = nullptr;
    p->next = currentLine;
    if (currentLine != nullptr) currentLine->prev = p;
    end->next = nullptr;
    savedLines = start;
    // currentLine may be null after a cut to the end of the text, so the position is set to the
    // line before the cut before gotoLine walks on.
    currentLine = p;
    currentNumber = first - 1;
    gotoLine(first);
}

void LineStore::putSavedLines(std::int32_t before) {
    if (savedLines == nullptr) return;
    gotoLine(before);
    // In an empty text the header is current and has no predecessor; the lines then go directly
    // after it.
    if (currentLine != &header) {
        currentLine = currentLine->prev;
        --currentNumber;
    }
    LineRecord* p = currentLine;
    const std::int32_t k = currentNumber;
    LineRecord* q = p->next;
    p->next = savedLines;
    savedLines->prev = p;
    LineRecord* last = savedLines;
    ++lineCount;
    while (last->next != nullptr) {
        // Saved lines are linked by `next` only, so their `prev` pointers are rebuilt here.
        last->next->prev = last;
        last = last->next;
        ++lineCount;
    }
    last->next = q;
    if (q != nullptr) q->prev = last;
    savedLines = nullptr;
    gotoLine(k);
    markWindowForRedraw();
    gotoLine(k + 1);
}

void LineStore::releaseErrors(LineRecord* line) {
    ErrorRecord* e = line->errors;
    while (e != nullptr) {
        ErrorRecord* next = e->next;
        delete e;
        // The count lets the destructor skip its walk when no messages remain.
        --errorRecords_;
        e = next;
    }
    line->errors = nullptr;
}

void LineStore::markWindowForRedraw() {
    LineRecord* r = currentLine;
    for (std::int32_t i = 0; i < windowHeight && r != nullptr; ++i) {
        r->needsRedraw = true;
        r = r->next;
    }
}

bool LineStore::setText(LineRecord* line, std::string_view text) {
    assert(text.size() <= maxLineText);
    if (text.size() > maxLineText) text = text.substr(0, maxLineText);
    line->needsRedraw = true;
    char* old = line->text.data();
    const std::size_t oldSize = line->text.size();
    if (old != nullptr && oldSize == text.size()) {
        // memmove, because `text` may be a view of this same line.
        std::memmove(old + 1, text.data(), text.size());
        return true;
    }
    char* block = nullptr;
    if (!text.empty()) {
        block = allowAllocation() ? pools_->takeText(blockSize(text.size())) : nullptr;
        // setData refuses an address wider than 48 bits; the block is then returned and the line
        // keeps its old text.
        if (block != nullptr && !line->text.setData(block)) {
            pools_->giveText(block, blockSize(text.size()));
            block = nullptr;
        }
        if (block == nullptr) {
            outOfSpace = true;
            return false;
        }
        block[0] = static_cast<char>(text.size());
        std::memcpy(block + 1, text.data(), text.size());
    } else {
        line->text.setData(nullptr);
    }
    // The old block is released only after the copy, since `text` may point into it.
    if (old != nullptr) pools_->giveText(old, blockSize(oldSize));
    return true;
}

ErrorRecord* LineStore::newError() {
    ErrorRecord* e = allowAllocation() ? new (std::nothrow) ErrorRecord : nullptr;
    if (e == nullptr)
        outOfSpace = true;
    else
        ++errorRecords_;
    return e;
}

void LineStore::clear() {
    freeChain(header.next);
    freeChain(savedLines);
    header.next = nullptr;
    savedLines = nullptr;
    currentLine = &header;
    currentNumber = 0;
    lineCount = 0;
}

void LineStore::emptyText() {
    freeChain(header.next);
    header.next = nullptr;
    currentLine = &header;
    currentNumber = 0;
    lineCount = 0;
}

void LineStore::replaceSavedLines(LineRecord* first) {
    // `first` must not belong to the current saved chain, which is freed before the new one is
    // stored.
    freeChain(savedLines);
    savedLines = first;
    if (first != nullptr) first->prev = nullptr;
}

std::string LineStore::checkInvariants() const {
    if (header.prev != nullptr) return "the header line has a prev";
    std::int32_t n = 0;
    bool currentSeen = currentLine == &header && currentNumber == 0;
    for (const LineRecord* r = &header; r->next != nullptr; r = r->next) {
        ++n;
        if (r->next->prev != r) return "prev of line " + std::to_string(n) + " is wrong";
        if (r->next->text.size() > maxLineText) return "line " + std::to_string(n) + " is too long";
        if (r->next == currentLine) {
            if (currentNumber != n)
                return "currentNumber " + std::to_string(currentNumber) + " but current line is " +
                       std::to_string(n);
            currentSeen = true;
        }
        // Stopping one past lineCount ends the walk even if the `next` links form a loop.
        if (n > lineCount) break;
    }
    if (n != lineCount)
        return "lineCount " + std::to_string(lineCount) + " but the chain holds " +
               (n > lineCount ? "more" : std::to_string(n));
    if (!currentSeen) return "currentLine is not in the chain";
    if (savedLines != nullptr && savedLines->prev != nullptr)
        return "the first saved line has a prev";
    std::unordered_set<const LineRecord*> saved;
    for (const LineRecord* r = savedLines; r != nullptr; r = r->next) {
        if (r->errors != nullptr || r->marked) return "a saved line has messages or a mark";
        // A record met twice means a loop, and returning here keeps the walk finite.
        if (!saved.insert(r).second) return "the saved lines form a loop";
    }
    if (!saved.empty())
        for (const LineRecord* r = header.next; r != nullptr; r = r->next)
            if (saved.count(r) != 0) return "a saved line is in the text";
    return {};
}

}  // namespace editor
