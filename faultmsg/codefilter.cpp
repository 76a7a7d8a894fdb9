// The code-stream filter. Integers keep their value as written: a number outside 16 bits is
// never folded onto a valid code or identifier number (such a code is unknown, such an
// identifier "???"); values beyond 64 bits stop at the 64-bit limits.
#include "faultmsg/codefilter.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>

#include "faultmsg/identifiers.h"
#include "faultmsg/messages.h"

namespace faultmsg {
namespace {

bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\n'; }

// Magnitudes stop at that of the most negative value, so every 64-bit value is kept exactly.
constexpr std::uint64_t magnitudeLimit =
    static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;

std::int64_t signedValue(bool negative, std::uint64_t magnitude) {
    if (magnitude == magnitudeLimit) {
        return negative ? std::numeric_limits<std::int64_t>::min()
                        : std::numeric_limits<std::int64_t>::max();
    }
    return negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
}

}  // namespace

CodeFilter::CodeFilter(iopkg::IoPackage& io, const IdentifierTable& identifiers, int input,
                       int output, std::size_t blockCapacity)
    : io_(io),
      identifiers_(identifiers),
      input_(input),
      output_(output),
      blockCapacity_(std::clamp<std::size_t>(blockCapacity, 1, blockSize)) {}

bool CodeFilter::refill() {
    if (ended_) return false;
    pos_ = 0;
    length_ = io_.getBlock(input_, block_, blockCapacity_);
    ended_ = length_ == 0;
    return !ended_;
}

bool CodeFilter::nextChar(int& c) {
    if (pos_ == length_ && !refill()) return false;
    c = static_cast<unsigned char>(block_[pos_++]);
    return true;
}

void CodeFilter::put(std::string_view text) { io_.putPlain(output_, text); }

void CodeFilter::invalidInteger() {
    io_.flush(output_);  // what was written comes before the failure line
    throw iopkg::IoError(io_.name(input_), "invalid integer input");
}

std::int64_t CodeFilter::readInteger() {
    // Nearly every integer lies inside the block with the character after it: read it there.
    // One that meets the end of the block, has more digits than fit unchecked, or is not
    // well formed is read again from the same place, character by character.
    const char* p = block_ + pos_;
    const char* const end = block_ + length_;
    while (p != end && isBlank(*p)) ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const char* const digits = p;
    std::uint64_t magnitude = 0;
    while (p != end && isDigit(*p) && p - digits < 18)
        magnitude = magnitude * 10 + static_cast<unsigned>(*p++ - '0');
    if (p != digits && p != end && !isDigit(*p)) {
        pos_ = static_cast<std::size_t>(p - block_);
        return signedValue(negative, magnitude);
    }
    return readIntegerByCharacter();
}

std::int64_t CodeFilter::readIntegerByCharacter() {
    int c = 0;
    do {
        if (!nextChar(c)) invalidInteger();
    } while (isBlank(c));
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        if (!nextChar(c)) invalidInteger();
    }
    if (!isDigit(c)) invalidInteger();
    std::uint64_t magnitude = 0;
    do {
        const unsigned digit = static_cast<unsigned>(c - '0');
        if (magnitude < magnitudeLimit / 10)
            magnitude = magnitude * 10 + digit;
        else
            magnitude = magnitude <= (magnitudeLimit - digit) / 10 ? magnitude * 10 + digit
                                                                   : magnitudeLimit;
        if (!nextChar(c)) return signedValue(negative, magnitude);
    } while (isDigit(c));
    --pos_;  // the character after the digits goes back to the input
    return signedValue(negative, magnitude);
}

void CodeFilter::writeMessage(std::int64_t code) {
    const Message* message = findMessage(code);
    if (message == nullptr) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, code).ptr;
        put("Unknown semantic error ");
        put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    } else if (!namesIdentifier(*message)) {
        put(message->first);
    } else {
        const std::int64_t number = readInteger();  // read before anything of the message is put
        std::string_view name;
        if (!identifiers_.find(number, name)) name = "???";
        put(message->first);
        put("\"");
        put(name);
        put("\"");
        put(message->second);
    }
}

void CodeFilter::run() {
    for (;;) {
        if (pos_ == length_ && !refill()) break;
        const char* begin = block_ + pos_;
        const std::size_t rest = length_ - pos_;
        const void* hash = std::memchr(begin, '#', rest);
        if (hash == nullptr) {
            io_.putString(output_, std::string_view(begin, rest));
            pos_ = length_;
            continue;
        }
        const auto copied = static_cast<std::size_t>(static_cast<const char*>(hash) - begin);
        if (copied > 0) io_.putString(output_, std::string_view(begin, copied));
        pos_ += copied + 1;
        writeMessage(readInteger());
    }
}

}  // namespace faultmsg
