// The Halvern side of the machine's benchmarks, written with the text assembler (vm/textasm.h)
// as the code generator would write it, until the compiler builds the same programs from
// Halvern sources:
//   vm_bench_programs NAME N FILE
// writes program NAME with size N to FILE. Each prints what its Lua twin (NAME.lua) prints.
//   sieve    the primes up to N, by the sieve of Eratosthenes: their count
//   calls    fib(N) by the naive recursion: the value
//   array    N passes over an array of 1000 longints, summing (mod 1000000) and incrementing
//   strings  N characters appended to a string, emptied whenever it holds 255: the count of
//            times it was emptied and its final length
//   monitor  N values from a producer process to a consumer through a one-slot monitor
//            buffer (wait and signal both ways): their sum mod 1000000
#include "vm/program.h"
#include "vm/textasm.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

const std::map<std::string, std::string> sources = {
    {"sieve", R"(
global comp $N1
routine main 0 0 12
PUSH 2
STOREL 8
clear:
GLOBAL comp
LOADL 8
INDEX 0 $N 1
PUSH 0
STORE8
INCL 8 1
LOADL 8
PUSH $N
JLE clear
PUSH 0
STOREL 16
PUSH 2
STOREL 8
outer:
GLOBAL comp
LOADL 8
INDEX 0 $N 1
LOAD8U
JUMPT next
INCL 16 1
LOADL 8
PUSH $N
LOADL 8
DIV
JGT next
LOADL 8
LOADL 8
MUL
STOREL 12
strike:
GLOBAL comp
LOADL 12
INDEX 0 $N 1
PUSH 1
STORE8
LOADL 12
LOADL 8
ADD
DUP
STOREL 12
PUSH $N
JLE strike
next:
INCL 8 1
LOADL 8
PUSH $N
JLE outer
LOADL 16
PUSH 1
CALLX putLong
CALLX newLine
RET
initially main
)"},
    {"calls", R"(
routine fib 1 1
LOADL 0
PUSH 2
JGE recurse
LOADL 0
RETV
recurse:
LOADL 0
ADDI -1
CALL fib
LOADL 0
ADDI -2
CALL fib
ADD
RETV
routine main 0 0
PUSH $N
CALL fib
PUSH 1
CALLX putLong
CALLX newLine
RET
initially main
)"},
    {"array", R"(
global a 4000
routine main 0 0 12
PUSH 1
STOREL 12
init:
GLOBAL a
LOADL 12
INDEX 1 1000 4
LOADL 12
STORE32
INCL 12 1
LOADL 12
PUSH 1000
JLE init
PUSH 0
STOREL 16
PUSH $N
STOREL 8
pass:
PUSH 1
STOREL 12
inner:
LOADL 16
GLOBAL a
LOADL 12
INDEX 1 1000 4
LOAD32
ADD
PUSH 1000000
MOD
STOREL 16
GLOBAL a
LOADL 12
INDEX 1 1000 4
DUP
LOAD32
ADDI 1
STORE32
INCL 12 1
LOADL 12
PUSH 1000
JLE inner
INCL 8 -1
LOADL 8
JUMPT pass
LOADL 16
PUSH 1
CALLX putLong
CALLX newLine
RET
initially main
)"},
    {"strings", R"(
global s 257
routine main 0 0 8
GLOBAL s
CALLX clearString
PUSH 0
STOREL 12
PUSH 0
STOREL 8
more:
GLOBAL s
LOADL 8
PUSH 26
MOD
ADDI 97
CALLX appendChar
GLOBAL s
LOAD16S
PUSH 255
JNE kept
GLOBAL s
CALLX clearString
INCL 12 1
kept:
INCL 8 1
LOADL 8
PUSH $N
JLT more
LOADL 12
PUSH 1
CALLX putLong
PUSH 32
CALLX putChar
GLOBAL s
LOAD16S
PUSH 1
CALLX putInt
CALLX newLine
RET
initially main
)"},
    {"monitor", R"(
monitor buffer
global full 4
global slot 4
global nonEmpty 4
global nonFull 4
routine put 1 0
ENTER buffer
LOADG full
JUMPF free
GLOBAL nonFull
WAIT
free:
LOADL 0
STOREG slot
PUSH 1
STOREG full
GLOBAL nonEmpty
SIGNAL
LEAVE buffer
RET
routine get 0 1
ENTER buffer
LOADG full
JUMPT ready
GLOBAL nonEmpty
WAIT
ready:
LOADG slot
PUSH 0
STOREG full
GLOBAL nonFull
SIGNAL
LEAVE buffer
RETV
routine producer 0 0 4
PUSH 1
STOREL 8
send:
LOADL 8
CALL put
INCL 8 1
LOADL 8
PUSH $N
JLE send
RET
routine consumer 0 0 8
PUSH $N
STOREL 8
PUSH 0
STOREL 12
receive:
LOADL 12
CALL get
ADD
PUSH 1000000
MOD
STOREL 12
INCL 8 -1
LOADL 8
JUMPT receive
LOADL 12
PUSH 1
CALLX putLong
CALLX newLine
RET
process producer producer
process consumer consumer
)"},
};

std::string substitute(std::string text, const std::string& key, const std::string& value) {
    for (std::size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || !sources.count(argv[1])) {
        std::fprintf(stderr, "usage: vm_bench_programs sieve|calls|array|strings|monitor N FILE\n");
        return 1;
    }
    long n = std::stol(argv[2]);
    std::string text = substitute(sources.at(argv[1]), "$N1", std::to_string(n + 1));
    text = substitute(text, "$N", std::to_string(n));
    if (!vm::writeProgramFile(argv[3], vm::assembleText(text))) {
        std::fprintf(stderr, "vm_bench_programs: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
