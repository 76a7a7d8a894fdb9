// The run-time library: every routine that a program may declare `external`, by the name its
// include file gives it (io1 .. io4, strings, convert, random, clock), with the shape of its
// parameters. The code generator binds an external routine to a row by name and passes the
// arguments as the shapes say; the loader binds the program's external references to rows the
// same way; the machine runs the row's routine (vm/runtime.cpp).
//
// The machine-dependent include files (machineDependentIncludes) have no rows: a program that
// uses their routines is refused by the compiler.
//
// Shapes of parameters, pushed in order, each one or two words:
//   Value     the value (a char, boolean or integer)                             1 word
//   Text      a `1 .. parameter` packed array of char: its address, its length    2 words
//   VarText   the same for a var parameter                                        2 words
//   VarInt    a var signedint (or a subrange of it, fileNumber too): its address  1 word
//   VarBool   a var boolean: its address                                          1 word
//   String    a stringValue (value or var): its address                          1 word
//   Time      a var timeOfDay: its address                                        1 word
// The records as the library reads and writes them (fields in order, no padding; signedint
// and its subranges 2 bytes, char and boolean 1 byte):
//   stringValue: length at byte 0 (2 bytes), text at bytes 2 .. 256; 257 bytes.
//   timeOfDay: hours, minutes, seconds, hundredths at bytes 0, 2, 4, 6; 8 bytes.
// A function leaves its result (1 word) on the operand stack.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vm {

enum class Shape : std::uint8_t { Value, Text, VarText, VarInt, VarBool, String, Time };

constexpr int shapeWords(Shape s) { return s == Shape::Text || s == Shape::VarText ? 2 : 1; }

inline constexpr std::int32_t stringLengthOffset = 0;
inline constexpr std::int32_t stringTextOffset = 2;
inline constexpr std::int32_t maxString = 255;
inline constexpr std::int32_t stringValueBytes = stringTextOffset + maxString;
inline constexpr std::int32_t timeOfDayBytes = 8;
inline constexpr int maxOpenFiles = 9;  // file numbers 1 .. 9

// X(name, include file, result words, shapes...)
#define HV_VM_LIBRARY(X)                                                                         \
    X(putChar, "io1", 0, Shape::Value)                                                           \
    X(newLine, "io1", 0)                                                                         \
    X(getChar, "io1", 1)                                                                         \
    X(endOfInput, "io1", 1)                                                                      \
    X(putString, "io2", 0, Shape::Text)                                                          \
    X(getLine, "io2", 0, Shape::VarText, Shape::VarInt)                                          \
    X(putInt, "io3", 0, Shape::Value, Shape::Value)                                              \
    X(putLong, "io3", 0, Shape::Value, Shape::Value)                                             \
    X(getInt, "io3", 1)                                                                          \
    X(openFile, "io4", 0, Shape::VarInt, Shape::Text, Shape::Value)                              \
    X(closeFile, "io4", 0, Shape::Value)                                                         \
    X(filePutChar, "io4", 0, Shape::Value, Shape::Value)                                         \
    X(filePutString, "io4", 0, Shape::Value, Shape::Text)                                        \
    X(filePutInt, "io4", 0, Shape::Value, Shape::Value, Shape::Value)                            \
    X(fileGetChar, "io4", 1, Shape::Value)                                                       \
    X(fileEnd, "io4", 1, Shape::Value)                                                           \
    X(clearString, "strings", 0, Shape::String)                                                  \
    X(appendChar, "strings", 0, Shape::String, Shape::Value)                                     \
    X(appendText, "strings", 0, Shape::String, Shape::Text)                                      \
    X(copyString, "strings", 0, Shape::String, Shape::String)                                    \
    X(compareStrings, "strings", 1, Shape::String, Shape::String)                                \
    X(findChar, "strings", 1, Shape::String, Shape::Value)                                       \
    X(intToText, "convert", 0, Shape::Value, Shape::Value, Shape::VarText, Shape::VarInt)        \
    X(longToText, "convert", 0, Shape::Value, Shape::Value, Shape::VarText, Shape::VarInt)       \
    X(textToInt, "convert", 0, Shape::Text, Shape::Value, Shape::Value, Shape::VarInt,           \
      Shape::VarBool)                                                                            \
    X(digitValue, "convert", 1, Shape::Value)                                                    \
    X(seedRandom, "random", 0, Shape::Value)                                                     \
    X(nextRandom, "random", 1)                                                                   \
    X(randomBelow, "random", 1, Shape::Value)                                                    \
    X(readClock, "clock", 0, Shape::Time)                                                        \
    X(ticks, "clock", 1)                                                                         \
    X(pause, "clock", 0, Shape::Value)

enum class LibraryId : std::uint8_t {
#define HV_VM_LIB_ENUM(name, include, results, ...) name,
    HV_VM_LIBRARY(HV_VM_LIB_ENUM)
#undef HV_VM_LIB_ENUM
};

struct LibraryRoutine {
    std::string_view name;
    std::string_view include;
    int resultWords;
    int paramCount;
    std::array<Shape, 5> params;
    int argumentWords;  // the words the parameters take on the operand stack
};

namespace detail {
template <typename... S>
constexpr LibraryRoutine libraryRow(std::string_view name, std::string_view include, int results,
                                    S... shapes) {
    LibraryRoutine r{name, include, results, static_cast<int>(sizeof...(S)), {}, 0};
    int i = 0;
    ((r.params[static_cast<std::size_t>(i++)] = shapes), ...);
    ((r.argumentWords += shapeWords(shapes)), ...);
    return r;
}
}  // namespace detail

inline constexpr LibraryRoutine libraryTable[] = {
#define HV_VM_LIB_ROW(name, include, results, ...)                                               \
    detail::libraryRow(#name, include, results __VA_OPT__(, ) __VA_ARGS__),
    HV_VM_LIBRARY(HV_VM_LIB_ROW)
#undef HV_VM_LIB_ROW
};

inline constexpr int libraryCount = static_cast<int>(std::size(libraryTable));

// The row of a name, if the library has it.
constexpr std::optional<LibraryId> findLibraryRoutine(std::string_view name) {
    for (int i = 0; i < libraryCount; ++i)
        if (libraryTable[i].name == name) return static_cast<LibraryId>(i);
    return std::nullopt;
}

constexpr const LibraryRoutine& libraryRoutine(LibraryId id) {
    return libraryTable[static_cast<int>(id)];
}

// The most words any routine's arguments take.
constexpr int maxArgumentWords() {
    int most = 0;
    for (const LibraryRoutine& r : libraryTable) most = r.argumentWords > most ? r.argumentWords : most;
    return most;
}

// The include files whose routines depend on the machine (the BIOS, the screen, sound, windows):
// none of them is in the library yet.
inline constexpr std::array<std::string_view, 8> machineDependentIncludes = {
    "pcbios", "pcscreen", "pcsound", "pcwindow", "tibios", "tiscreen", "tisound", "tiwindow"};

static_assert(libraryRoutine(LibraryId::pause).name == "pause", "the enum and the table agree");

}  // namespace vm
