// The code-stream filter. Integers keep their value as written: a number outside 16 bits is
// never folded onto a valid code or identifier number (such a code is unknown, such an
// identifier "???"); values beyond 64 bits stop at the 64-bit limits.
#include "faultmsg/codefilter.h"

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
                       int output)
    : io_(io), identifiers_(identifiers), input_(input), output_(output) {}

bool CodeFilter::refill() {
    if (ended_) return false;
    pos_ = 0;
    length_ = io_.getLine(input_, line_);
    ended_ = length_ == 0;
    return !ended_;
}

bool CodeFilter::nextChar(int& c) {
    if (pos_ == length_ && !refill()) return false;
    c = static_cast<unsigned char>(line_[pos_++]);
    return true;
}

void CodeFilter::put(std::string_view text) {
    if (text.size() > sizeof out_ - outLength_) {
        handOn();
        if (text.size() > sizeof out_) {
            io_.putString(output_, text);
            return;
        }
    }
    std::memcpy(out_ + outLength_, text.data(), text.size());
    outLength_ += text.size();
}

void CodeFilter::handOn() {
    const std::string_view collected(out_, outLength_);
    outLength_ = 0;
    io_.putString(output_, collected);
}

void CodeFilter::invalidInteger() {
    handOn();
    io_.flush(output_);  // what was written comes before the failure line
    throw iopkg::IoError(io_.name(input_), "invalid integer input");
}

std::int64_t CodeFilter::readInteger() {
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
        if (magnitude < magnitudeLimit / 10) magnitude = magnitude * 10 + digit;
        else magnitude = magnitude <= (magnitudeLimit - digit) / 10 ? magnitude * 10 + digit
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
    try {
        for (;;) {
            if (pos_ == length_ && !refill()) break;
            const char* begin = line_ + pos_;
            const std::size_t rest = length_ - pos_;
            const void* hash = std::memchr(begin, '#', rest);
            if (hash == nullptr) {
                put(std::string_view(begin, rest));
                pos_ = length_;
                continue;
            }
            const auto copied = static_cast<std::size_t>(static_cast<const char*>(hash) - begin);
            put(std::string_view(begin, copied));
            pos_ += copied + 1;
            writeMessage(readInteger());
        }
    } catch (const iopkg::IoError&) {
        handOn();  // a failure of the input keeps what was written before it
        throw;
    }
    handOn();
}

}  // namespace faultmsg
