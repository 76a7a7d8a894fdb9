// The run-time errors: each stops the program with one diagnostic line, "Line N of FILE: " and
// the message of its row, then the process table. One table: the enum and the messages.
#pragma once

#include <cstdint>
#include <string_view>

namespace vm {

// Lists the run-time errors once as rows of a name and a message, and expands that list twice:
// into the enumerators of Fault and into the array of their messages. Both expansions keep the row
// order, so a fault's number is also the index of its text. Adding a row extends both together,
// while inserting one in the middle renumbers the faults after it.
#define HV_VM_FAULTS(X)                                                                          \
    X(subscript, "subscript out of range")                                                       \
    X(range, "value out of range")                                                               \
    X(overflow, "integer overflow")                                                              \
    X(divideByZero, "division by zero")                                                          \
    X(nilPointer, "nil pointer")                                                                 \
    X(freedPointer, "pointer to a freed element")                                                \
    X(caseLabel, "case value has no label")                                                      \
    X(assertion, "assertion failed")                                                             \
    X(noReturn, "function ends without return")                                                  \
    X(memory, "process exceeds its memory requirement")                                          \
    X(deadlock, "deadlock: every process waits")                                                 \
    X(address, "address outside the program's memory")                                          \
    X(collectionFull, "no room for a new element")                                               \
    X(monitor, "wait, signal or leave outside its monitor")                                      \
    X(condition, "not a condition variable")                                                     \
    X(io, "input or output failed")

// Numbering starts at 0 with subscript, so no value is left to mean success; code that may succeed
// returns an optional Fault instead, as Collections::resolve does.
enum class Fault : std::uint8_t {
#define HV_VM_FAULT_ENUM(name, message) name,
    HV_VM_FAULTS(HV_VM_FAULT_ENUM)
#undef HV_VM_FAULT_ENUM
};

inline constexpr std::string_view faultMessages[] = {
#define HV_VM_FAULT_TEXT(name, message) message,
    HV_VM_FAULTS(HV_VM_FAULT_TEXT)
#undef HV_VM_FAULT_TEXT
};

// The index is not checked, so f must be one of the enumerators: divideByZero is 3 and picks the
// fourth message, "division by zero".
constexpr std::string_view faultMessage(Fault f) { return faultMessages[static_cast<int>(f)]; }

}  // namespace vm
