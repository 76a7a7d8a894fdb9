// The machine's memory: one block of bytes holding the global data, the constants, every
// process's stack and the collections' elements. Addresses are byte positions in it; every
// access through a computed address is checked against its size first. The block starts
// zeroed, taken from the system as zero pages: a page the program never touches costs nothing
// (most of the collections' room, say).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace vm {

class Memory {
public:
    explicit Memory(std::int32_t bytes)
        : words_(static_cast<std::int32_t*>(std::calloc(static_cast<std::size_t>(bytes + 3) / 4 + 1, 4))),
          size_((bytes + 3) / 4 * 4) {
        if (!words_) throw std::bad_alloc();
    }

    std::int32_t size() const { return size_; }
    unsigned char* bytes() { return reinterpret_cast<unsigned char*>(words_.get()); }
    const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(words_.get()); }
    std::int32_t* words() { return words_.get(); }

    // The n bytes from address a lie inside the memory.
    bool holds(std::int32_t a, std::int32_t n) const {
        return a >= 0 && n >= 0 && a <= size_ && n <= size_ - a;
    }

    std::int32_t load32(std::int32_t a) const {
        std::int32_t v;
        std::memcpy(&v, bytes() + a, 4);
        return v;
    }
    std::int32_t load16s(std::int32_t a) const {
        std::int16_t v;
        std::memcpy(&v, bytes() + a, 2);
        return v;
    }
    void store32(std::int32_t a, std::int32_t v) { std::memcpy(bytes() + a, &v, 4); }
    void store16(std::int32_t a, std::int32_t v) {
        auto h = static_cast<std::int16_t>(v);
        std::memcpy(bytes() + a, &h, 2);
    }

private:
    struct Release {
        void operator()(std::int32_t* words) const { std::free(words); }
    };
    std::unique_ptr<std::int32_t[], Release> words_;  // one word more: a size of 0 is a block too
    std::int32_t size_;
};

}  // namespace vm
