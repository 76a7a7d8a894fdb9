// The Halvern machine: runs a verified program's initially parts and processes to their end.
//
// Memory (vm/memory.h) holds, in order: the global data, the constants, the stack of the
// initially parts (the program's own, shown as "-------" in the process table), one stack per
// process of its memory requirement, and the collections' heap. A stack holds the frames and
// operand stacks of its process (vm/opcodes.h); a call that would take its frame and deepest
// operand stack past the requirement is the run-time error "process exceeds its memory
// requirement", and so endless recursion ends.
//
// Scheduling is deterministic. The initially parts run first, one after another in the order of
// the program file; then every process is started in the order of the process table. A process
// runs until it waits (for a monitor, a condition or the clock) or ends, or until it has used its
// slice: `slice` jumps, calls and returns. Ready processes take turns in first-come order.
// Monitors: one process inside at a time, the others wait at the entry in arrival order. signal
// hands the monitor at once to the first waiter of the condition, which runs next; the signaller
// waits until the monitor is free again and gets it before any process at the entry (signallers
// in last-in, first-out order). A condition is a word of the program's data: 0 until first used,
// then the number of its queue. Waiters of a condition leave in arrival order; a priority
// condition's leave lowest priority number first (arrival order among equals). empty(c) is true
// when nobody waits. busy(n) lets the process sleep n ticks of a virtual clock, which moves on
// only when no process is ready: to the earliest wake time, when the processes due become ready
// in the order in which they called busy. busy(n) with n <= 0 only lets the others run first.
//
// The run ends when every process has ended (status 0), at a run-time error, when no process
// can go on while some wait (a deadlock: an error at the line where the first waiting process,
// in process table order, waits), or when `interrupted` is seen (status 1, no diagnostic). After
// an error or an interruption the process table goes to the error stream:
//   process<TAB>maxmem<TAB>used
//   NAME<TAB>MAXMEM<TAB>USED<TAB>terminated<TAB> at line N<TAB>STATE     (one row per process)
//   end of process table
// where STATE is what the process was doing: running, ready, entering (a monitor), waiting (on
// a condition), signalled (waiting to have its monitor back), busy, ended or not started, and
// USED the most bytes its stack held.
#pragma once

#include "vm/collections.h"
#include "vm/faults.h"
#include "vm/memory.h"
#include "vm/program.h"
#include "vm/runtime.h"
#include "vm/verify.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace vm {

struct RunOptions {
    std::int32_t defaultMemory = 3000;    // bytes: `=N` of goexec
    std::int32_t heapBytes = 1 << 22;     // for all collections together
    std::int32_t slice = 1000;            // jumps, calls and returns per turn
    std::int64_t stepLimit = -1;          // stop after this many (for fuzzing); -1: none
    bool fastDispatch = true;             // false: the plain switch loop
    const volatile std::sig_atomic_t* interrupted = nullptr;
    std::FILE* input = stdin;
    std::FILE* output = stdout;
    std::FILE* errors = stderr;
};

enum class RunEnd { finished, error, interrupted, stepLimit };

class Machine {
public:
    // The program must have passed verifyProgram, with `verified` its result.
    Machine(const Program& program, const Verified& verified, const RunOptions& options);

    RunEnd run();
    int exitStatus(RunEnd end) const { return end == RunEnd::finished ? 0 : 1; }

    // For tests.
    std::string processTable() const;
    std::int64_t clock() const { return clock_; }

    enum class State : std::uint8_t {
        ready, running, entering, waiting, signalled, busy, ended, notStarted };
    struct Frame {
        std::int32_t routine;
        std::int32_t returnPc;
        std::int32_t fp;
    };
    struct Process {
        std::string name;
        std::int32_t memory = 0;
        std::int32_t base = 0;
        std::int32_t limit = 0;
        std::int32_t pc = 0;
        std::int32_t fp = 0;
        std::int32_t sp = 0;  // the byte after the top operand
        std::int32_t routine = 0;
        std::int32_t used = 0;
        std::int32_t lastPc = 0;  // the instruction it waits at or ended on
        State state = State::ready;
        std::int64_t wake = 0;
        std::int64_t sleepOrder = 0;  // when it called busy, among all calls
        std::vector<Frame> frames;
        std::vector<std::int32_t> monitors;  // held, innermost last
    };

    // What the loop reports when it gives the processor back.
    enum class Stop : std::uint8_t { yield, blocked, ended, fault };

private:
    struct Monitor {
        int owner = -1;
        std::deque<int> entering;
        std::vector<int> signallers;
    };
    struct Waiter {
        int process;
        std::int32_t priority;
    };

    // What the loop knows of a routine, in one place.
    struct RoutineInfo {
        std::int32_t entry;
        std::int32_t paramBytes;
        std::int32_t frameBytes;
        std::int32_t reserve;  // frame and deepest operand stack
        std::int32_t resultWords;
    };

    // The two loops over one body (execute.inc): the plain switch and the threaded twin.
    Stop executePlain(Process& p);
    Stop executeFast(Process& p);

    // The loop's calls into the scheduler.
    enum class Next : std::uint8_t { go, block, fault };
    Next enter(int self, std::int32_t monitor);
    Next leave(int self, std::int32_t monitor);
    Next wait(int self, std::int32_t cell, std::int32_t priority, bool prioritised);
    Next signal(int self, std::int32_t cell);
    Next empty(std::int32_t cell, std::int32_t& result);
    void sleep(int self, std::int32_t ticks);
    std::int32_t conditionQueue(std::int32_t cell);  // -1: not a condition
    // The queue of the condition at cell, for a process inside its innermost monitor; -1, with
    // the fault set, when it is not inside or cell is no condition.
    std::int32_t queueInsideMonitor(int self, std::int32_t cell);
    void release(std::int32_t monitor);
    void makeReady(int process, bool first);

    bool startRoutine(Process& p, std::int32_t routine);  // false: it does not fit
    bool startNext();  // the next initially part, or the processes; false on a fault
    int nextToRun();   // -1 when nobody can run now
    void report(std::int32_t pc, std::string_view message);
    std::int32_t lineOf(std::int32_t pc) const { return lineAt(program_, pc).line; }

    const Program& program_;
    const Verified& verified_;
    RunOptions options_;
    Memory memory_;
    Collections collections_;
    Runtime runtime_;
    std::vector<RoutineInfo> routines_;
    std::int32_t constantBase_ = 0;
    bool tooLarge_ = false;
    std::int64_t budget_ = 0;
    std::vector<Process> processes_;  // 0: the initially parts
    std::size_t nextInitially_ = 0;
    bool processesStarted_ = false;
    std::vector<Monitor> monitors_;
    std::vector<std::vector<Waiter>> conditions_;
    std::deque<int> ready_;
    std::int64_t clock_ = 0;
    std::int64_t sleeps_ = 0;
    std::int64_t steps_ = 0;
    int current_ = -1;
    Fault fault_ = Fault::range;
    std::string faultMessage_;  // when not empty, in place of the fault's own message
};

}  // namespace vm
