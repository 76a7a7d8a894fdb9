// What the machine's two loops (execplain.cpp, execfast.cpp) share besides their body: the
// registers they load from the process, and the overflow-checked arithmetic, the one place
// where the compiler's builtins are used.
#pragma once

#include <cstdint>

namespace vm {

inline bool addOverflows(std::int32_t a, std::int32_t b, std::int32_t& r) {
    return __builtin_add_overflow(a, b, &r);
}
inline bool subOverflows(std::int32_t a, std::int32_t b, std::int32_t& r) {
    return __builtin_sub_overflow(a, b, &r);
}
inline bool mulOverflows(std::int32_t a, std::int32_t b, std::int32_t& r) {
    return __builtin_mul_overflow(a, b, &r);
}

}  // namespace vm

// The loop's registers, loaded from process p.
#define HV_VM_LOOP_REGISTERS                                                                     \
    const std::int32_t* const code = program_.code.data();                                       \
    unsigned char* const mem = memory_.bytes();                                                  \
    unsigned char* const limit = mem + p.limit;                                                  \
    std::int32_t pc = p.pc;                                                                      \
    auto* sp = reinterpret_cast<std::int32_t*>(mem + p.sp);                                      \
    unsigned char* fp = mem + p.fp;                                                              \
    std::int64_t budget = budget_
