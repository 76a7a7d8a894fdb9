// Processes, monitors, conditions and the virtual clock: each program's output is one fixed
// interleaving, the one the scheduler's rules give.
#include "tests/support/vmasm.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// A routine that prints character c.
std::string put(char c) { return "PUSH " + std::to_string(static_cast<int>(c)) + "\nCALLX putChar\n"; }

TEST(Scheduler, ABufferOfOneSlotPassesValuesInOrder) {
    // The benchmark's producer and consumer (bench/vm/monitor.vma), five values: the consumer
    // folds them in order, s := s * 31 + v, so that any other order shows.
    std::ifstream in(std::string(HV_SOURCE_DIR) + "/bench/vm/monitor.vma");
    std::string program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t at; (at = program.find("$N")) != std::string::npos;) program.replace(at, 2, "5");
    vmtest::RunOutput r = vmtest::run(program);
    EXPECT_EQ(r.out, "986115\n");  // ((((1 * 31 + 2) * 31 + 3) * 31 + 4) * 31 + 5
    EXPECT_EQ(r.err, "");
}

TEST(Scheduler, SignalHandsOverAtOnceAndTheSignallerComesBeforeNewEntrants) {
    std::string program = "monitor m\nglobal c 4\n"
                          "routine a 0 0\nENTER m\n" + put('a') + "GLOBAL c\nWAIT\n" + put('A') +
                          "LEAVE m\nRET\n"
                          "routine b 0 0\nENTER m\n" + put('b') + "GLOBAL c\nSIGNAL\n" + put('B') +
                          "LEAVE m\nRET\n"
                          "routine c 0 0\nENTER m\n" + put('c') + "LEAVE m\nRET\n"
                          "process a a\nprocess b b\nprocess c c\n";
    EXPECT_EQ(vmtest::run(program).out, "abABc");
}

TEST(Scheduler, ConditionsWakeInArrivalOrderPriorityConditionsLowestFirst) {
    auto program = [](bool priority) {
        std::string text = "monitor m\nglobal c 4\n";
        const int priorities[] = {5, 1, 3};
        for (int p : priorities) {
            text += "routine w" + std::to_string(p) + " 0 0\nENTER m\nGLOBAL c\n";
            text += priority ? "PUSH " + std::to_string(p) + "\nWAITP\n" : "WAIT\n";
            text += put(static_cast<char>('0' + p)) + "LEAVE m\nRET\n";
        }
        // The signaller: empty(c) before and after, three signals between.
        text += "routine s 0 0\nENTER m\nGLOBAL c\nEMPTY\nPUSH 1\nCALLX putInt\n";
        for (int i = 0; i < 3; ++i) text += "GLOBAL c\nSIGNAL\n";
        text += "GLOBAL c\nEMPTY\nPUSH 1\nCALLX putInt\nLEAVE m\nRET\n";
        for (int p : priorities) text += "process w" + std::to_string(p) + " w" + std::to_string(p) + "\n";
        return text + "process s s\n";
    };
    EXPECT_EQ(vmtest::run(program(false)).out, "05131");
    EXPECT_EQ(vmtest::run(program(true)).out, "01351");
}

// A process that prints c `times` times, spending `ticks` after each.
std::string busyPrinter(const std::string& name, char c, int times, int ticks) {
    return "routine " + name + " 0 0 4\nPUSH " + std::to_string(times) + "\nSTOREL 8\n" + name +
           "top:\n" + put(c) + "PUSH " + std::to_string(ticks) +
           "\nBUSY\nLOADL 8\nADDI -1\nDUP\nSTOREL 8\nJUMPT " + name + "top\nRET\n";
}

TEST(Scheduler, BusyAdvancesTheVirtualClock) {
    // a at 0, 1, 2; b at 0, 3, 6.
    std::string program = busyPrinter("a", 'a', 3, 1) + busyPrinter("b", 'b', 3, 3) +
                          "process a a\nprocess b b\n";
    EXPECT_EQ(vmtest::run(program).out, "abaabb");
}

TEST(Scheduler, ProcessesDueTogetherWakeInTheOrderTheyCalledBusy) {
    // b sleeps first (at 0, until 5); a sleeps twice (at 0 until 2, at 2 until 5).
    std::string program = "routine a 0 0\nPUSH 2\nBUSY\nPUSH 3\nBUSY\n" + put('a') + "RET\n"
                          "routine b 0 0\nPUSH 5\nBUSY\n" + put('b') + "RET\n"
                          "process a a\nprocess b b\n";
    EXPECT_EQ(vmtest::run(program).out, "ba");
}

TEST(Scheduler, BusyOfNothingOnlyLetsTheOthersRunFirst) {
    // a gives way once and runs again after b's first slice, long before b ends.
    std::string program = "routine a 0 0\nPUSH 0\nBUSY\n" + put('a') + "RET\n"
                          "routine b 0 0 4\nPUSH 10000\nSTOREL 8\nloop:\nINCL 8 -1\nLOADL 8\nJUMPT loop\n" +
                          put('b') + "RET\nprocess a a\nprocess b b\n";
    EXPECT_EQ(vmtest::run(program).out, "ab");
}

TEST(Scheduler, OneProcessInsideAMonitorAtATime) {
    // a holds the monitor while busy; b waits at its entry; c, outside, goes on.
    std::string program = "monitor m\n"
                          "routine a 0 0\nENTER m\nPUSH 5\nBUSY\n" + put('A') + "LEAVE m\nRET\n"
                          "routine b 0 0\nENTER m\n" + put('B') + "LEAVE m\nRET\n"
                          "routine c 0 0\n" + put('C') + "RET\n"
                          "process a a\nprocess b b\nprocess c c\n";
    EXPECT_EQ(vmtest::run(program).out, "CAB");
}

TEST(Scheduler, ALongComputationGivesUpTheProcessorAfterItsSlice) {
    std::string program = "routine long 0 0 4\nPUSH 10000\nSTOREL 8\nloop:\nLOADL 8\nADDI -1\nDUP\n"
                          "STOREL 8\nJUMPT loop\n" + put('a') + "RET\n"
                          "routine short 0 0\n" + put('b') + "RET\n"
                          "process long long\nprocess short short\n";
    EXPECT_EQ(vmtest::run(program).out, "ba");
}

TEST(Scheduler, InitiallyPartsRunInOrderBeforeAnyProcess) {
    std::string program = "routine i1 0 0\n" + put('1') + "RET\nroutine i2 0 0\n" + put('2') +
                          "RET\nroutine p 0 0\n" + put('p') + "RET\n"
                          "process p p\ninitially i1\ninitially i2\n";
    EXPECT_EQ(vmtest::run(program).out, "12p");
}

TEST(Scheduler, InterruptionStopsAnEndlessProgramWithTheTable) {
    volatile std::sig_atomic_t interrupted = 1;
    vm::RunOptions options;
    options.interrupted = &interrupted;
    vmtest::RunOutput r = vmtest::run("routine p 0 0\n@4\nloop:\nJUMP loop\nprocess forever p\n", "", options);
    EXPECT_EQ(r.end, vm::RunEnd::interrupted);
    EXPECT_EQ(r.err, "process\tmaxmem\tused\n"
                     "-------\t3000\t0\tterminated\t at line 0\tnot started\n"
                     "forever\t3000\t8\tterminated\t at line 4\tready\n"
                     "end of process table\n");
}

}  // namespace
