// The machine's set-up, scheduler, monitors and reports (see machine.h); the loops that run
// instructions are execplain.cpp and execfast.cpp.
#include "vm/machine.h"

#include "vm/opcodes.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vm {

namespace {

// 2^26 is 67,108,864 bytes, far below the range of std::int32_t, so once a layout passes this
// limit its addresses and its total can be narrowed to 32 bits.
constexpr std::int64_t maxMachineBytes = std::int64_t{1} << 26;
constexpr std::string_view mainName = "-------";

// The next multiple of 4: 5 gives 8 / 4 * 4 = 8, while 8 gives 11 / 4 * 4 = 8 and stays. The sum
// is made in 64 bits, so adding 3 cannot overflow before the narrowing.
std::int32_t roundUp(std::int64_t n) { return static_cast<std::int32_t>((n + 3) / 4 * 4); }

// A size of 0 means that none was given, and the fallback is taken instead.
std::int64_t requirement(std::int32_t memory, std::int32_t fallback) {
    return roundUp(memory != 0 ? memory : fallback);
}

// Adds up the same regions that the constructor lays out: globals, constants, the process of the
// initially parts, one region per program process, the heap. A region added there must be counted
// here too, or the last one would run past the memory.
std::int64_t layoutBytes(const Program& program, const RunOptions& options) {
    std::int64_t total = roundUp(program.globalBytes) + roundUp(static_cast<std::int64_t>(program.constants.size())) +
                         requirement(0, options.defaultMemory) + roundUp(options.heapBytes);
    for (const ProcessEntry& q : program.processes) total += requirement(q.memory, options.defaultMemory);
    return total;
}

std::string_view stateName(Machine::State s) {
    switch (s) {
    case Machine::State::ready: return "ready";
    case Machine::State::running: return "running";
    case Machine::State::entering: return "entering";
    case Machine::State::waiting: return "waiting";
    case Machine::State::signalled: return "signalled";
    case Machine::State::busy: return "busy";
    case Machine::State::ended: return "ended";
    case Machine::State::notStarted: return "not started";
    }
    return "";
}

}  // namespace

// The size is checked before the cast, so an oversized layout gets a memory of 0 bytes here rather
// than a truncated size; the body then sets tooLarge_. The collections are a placeholder until the
// heap's place is known.
Machine::Machine(const Program& program, const Verified& verified, const RunOptions& options)
    : program_(program),
      verified_(verified),
      options_(options),
      memory_(layoutBytes(program, options) <= maxMachineBytes
                  ? static_cast<std::int32_t>(layoutBytes(program, options))
                  : 0),
      collections_(0, 0),
      runtime_(options.input, options.output) {
    // Returning here leaves processes_ and routines_ empty, which is why run tests tooLarge_
    // before it touches either.
    if (layoutBytes(program, options) > maxMachineBytes || options.defaultMemory <= 0) {
        tooLarge_ = true;
        return;
    }
    for (std::size_t r = 0; r < program.routines.size(); ++r) {
        const Routine& routine = program.routines[r];
        // Parameters and stack are counted in words of 4 bytes, frames in bytes. A frame of 12
        // bytes with at most 5 stack words reserves 12 + 5 * 4 = 32 bytes.
        routines_.push_back(RoutineInfo{routine.entry, routine.paramWords * 4, verified.frameBytes[r],
                                        verified.frameBytes[r] + verified.maxStack[r] * 4,
                                        routine.resultWords});
    }
    // From here `at` is the first free byte; each region takes its rounded size and moves it on,
    // so every region starts at a multiple of 4.
    std::int32_t at = roundUp(program.globalBytes);
    constantBase_ = at;
    std::memcpy(memory_.bytes() + at, program.constants.data(), program.constants.size());
    at += roundUp(static_cast<std::int64_t>(program.constants.size()));
    auto addProcess = [&](std::string name, std::int32_t memory) {
        Process p;
        p.name = std::move(name);
        p.memory = static_cast<std::int32_t>(requirement(memory, options.defaultMemory));
        p.base = at;
        p.limit = at + p.memory;
        p.fp = p.sp = p.base;
        p.state = State::notStarted;
        at = p.limit;
        processes_.push_back(std::move(p));
    };
    // Process 0 runs the initially parts, so the program's process i is processes_[i + 1]
    // throughout.
    addProcess(std::string(mainName), 0);
    for (const ProcessEntry& q : program.processes) addProcess(q.name, q.memory);
    // Gives the processes a position before they start, so that a process table printed during the
    // initially parts can name their lines.
    for (std::size_t i = 0; i < program.processes.size(); ++i)
        processes_[i + 1].pc = processes_[i + 1].lastPc = program.routines[static_cast<std::size_t>(program.processes[i].routine)].entry;
    collections_ = Collections(at, at + roundUp(options.heapBytes));
    monitors_.resize(program.monitors.size());
}

// Puts a process at the start of a routine with an empty call chain: the frame lies at the base of
// its region and the operand stack begins right above it. `p` must be an element of processes_,
// since its index is computed from its address.
bool Machine::startRoutine(Process& p, std::int32_t routine) {
    const RoutineInfo& r = routines_[static_cast<std::size_t>(routine)];
    p.pc = p.lastPc = r.entry;
    p.routine = routine;
    p.frames.clear();
    p.fp = p.base;
    p.sp = p.base + r.frameBytes;
    // Tested before the frame is cleared, so a frame too big for the region writes nothing outside
    // it. pc is already set by then, and run reports the fault there.
    if (r.reserve > p.memory) return false;
    // A maximum, because process 0 passes here once for each initially part and the table shows
    // the largest need.
    p.used = std::max(p.used, r.reserve);
    // Process 0 uses the same region for one part after another; clearing keeps a part from seeing
    // its predecessor's variables.
    std::memset(memory_.bytes() + p.base, 0, static_cast<std::size_t>(r.frameBytes));
    makeReady(static_cast<int>(&p - processes_.data()), false);
    return true;
}

// Called before the first turn and again whenever process 0 ends. With two initially parts the
// first call starts one, the second the other, and the third starts all the program's processes,
// so no process runs before the last part has ended.
bool Machine::startNext() {
    if (nextInitially_ < program_.initially.size()) {
        Process& main = processes_[0];
        if (!startRoutine(main, program_.initially[nextInitially_++])) {
            current_ = 0;
            fault_ = Fault::memory;
            return false;
        }
        return true;
    }
    if (processesStarted_) return true;
    processesStarted_ = true;
    for (std::size_t i = 0; i < program_.processes.size(); ++i)
        if (!startRoutine(processes_[i + 1], program_.processes[i].routine)) {
            // run takes the position for its report from current_, so it must name the process
            // that did not fit.
            current_ = static_cast<int>(i + 1);
            fault_ = Fault::memory;
            return false;
        }
    return true;
}

void Machine::makeReady(int process, bool first) {
    processes_[static_cast<std::size_t>(process)].state = State::ready;
    if (first)
        ready_.push_front(process);
    else
        ready_.push_back(process);
}

// Takes the next ready process. Only when there is none does the clock jump to the earliest wake
// time: with sleepers due at 15, 15 and 40 it becomes 15 and the first two are made ready. The
// result is -1 when nobody is ready or asleep.
int Machine::nextToRun() {
    if (ready_.empty()) {
        std::int64_t wake = std::numeric_limits<std::int64_t>::max();
        for (const Process& p : processes_)
            if (p.state == State::busy) wake = std::min(wake, p.wake);
        if (wake == std::numeric_limits<std::int64_t>::max()) return -1;
        clock_ = wake;
        // Those due wake in the order in which they called busy.
        std::vector<int> due;
        for (std::size_t i = 0; i < processes_.size(); ++i)
            if (processes_[i].state == State::busy && processes_[i].wake == wake) due.push_back(static_cast<int>(i));
        std::sort(due.begin(), due.end(), [&](int a, int b) {
            return processes_[static_cast<std::size_t>(a)].sleepOrder < processes_[static_cast<std::size_t>(b)].sleepOrder;
        });
        for (int i : due) makeReady(i, false);
    }
    int next = ready_.front();
    ready_.pop_front();
    return next;
}

RunEnd Machine::run() {
    if (tooLarge_) {
        std::fputs("not enough memory for the program\n", options_.errors);
        return RunEnd::error;
    }
    if (!startNext()) {
        report(processes_[static_cast<std::size_t>(current_)].pc, faultMessage(fault_));
        return RunEnd::error;
    }
    for (;;) {
        int next = nextToRun();
        // Nothing can run any more. A process that is neither ended nor unstarted is stuck in a
        // monitor queue, which is a deadlock; process 0 stays unstarted when there are no
        // initially parts and must not count.
        if (next == -1) {
            for (const Process& p : processes_)
                if (p.state != State::ended && p.state != State::notStarted) {
                    current_ = static_cast<int>(&p - processes_.data());
                    report(p.lastPc, faultMessage(Fault::deadlock));
                    return RunEnd::error;
                }
            std::fflush(options_.output);
            return RunEnd::finished;
        }
        current_ = next;
        Process& p = processes_[static_cast<std::size_t>(next)];
        p.state = State::running;
        std::int64_t turn = options_.slice;
        // The last turn is cut to the steps left: a slice of 100 and a limit of 250 give turns of
        // 100, 100 and 50.
        if (options_.stepLimit >= 0) turn = std::min(turn, options_.stepLimit - steps_);
        budget_ = std::max<std::int64_t>(turn, 1);
        Stop stop = options_.fastDispatch ? executeFast(p) : executePlain(p);
        // What is left in budget_ was not used: a turn of 100 that stops with 30 left adds 70
        // steps.
        steps_ += std::max<std::int64_t>(turn, 1) - budget_;
        switch (stop) {
        case Stop::yield: makeReady(next, false); break;
        // Nothing to do: the operation that blocked has already set the state and the queue, and a
        // second makeReady could queue a process twice.
        case Stop::blocked: break;
        case Stop::ended:
            p.state = State::ended;
            if (next == 0 && !startNext()) {
                report(processes_[static_cast<std::size_t>(current_)].pc, faultMessage(fault_));
                return RunEnd::error;
            }
            break;
        case Stop::fault:
            // A non-empty faultMessage_ wins over the standard text, so the monitor operations
            // clear it when they set fault_.
            report(p.lastPc, faultMessage_.empty() ? faultMessage(fault_) : faultMessage_);
            return RunEnd::error;
        }
        // Looked at between turns only, so the slice bounds how long an interrupt waits.
        if (options_.interrupted && *options_.interrupted) {
            std::fflush(options_.output);
            std::fputs(processTable().c_str(), options_.errors);
            return RunEnd::interrupted;
        }
        if (options_.stepLimit >= 0 && steps_ >= options_.stepLimit) return RunEnd::stepLimit;
    }
}

// A process that finds the monitor owned queues up and blocks. It does not try again later:
// release makes it the owner and records the monitor for it, so it resumes already inside.
Machine::Next Machine::enter(int self, std::int32_t m) {
    Monitor& monitor = monitors_[static_cast<std::size_t>(m)];
    if (monitor.owner == -1) {
        monitor.owner = self;
        processes_[static_cast<std::size_t>(self)].monitors.push_back(m);
        return Next::go;
    }
    monitor.entering.push_back(self);
    processes_[static_cast<std::size_t>(self)].state = State::entering;
    return Next::block;
}

// Hands the monitor straight to a successor, so nobody can slip in before that process runs.
// Signallers come first, the latest one first, then those entering, in order of arrival. Only the
// latter get `m` added to their list, since a signaller never removed it from its own.
void Machine::release(std::int32_t m) {
    Monitor& monitor = monitors_[static_cast<std::size_t>(m)];
    monitor.owner = -1;
    if (!monitor.signallers.empty()) {
        monitor.owner = monitor.signallers.back();
        monitor.signallers.pop_back();
        makeReady(monitor.owner, false);
    } else if (!monitor.entering.empty()) {
        monitor.owner = monitor.entering.front();
        monitor.entering.pop_front();
        processes_[static_cast<std::size_t>(monitor.owner)].monitors.push_back(m);
        makeReady(monitor.owner, false);
    }
}

// Monitors must be left in the reverse order of entry: anything but the innermost one, still owned
// by the caller, is a fault.
Machine::Next Machine::leave(int self, std::int32_t m) {
    Process& p = processes_[static_cast<std::size_t>(self)];
    if (monitors_[static_cast<std::size_t>(m)].owner != self || p.monitors.empty() || p.monitors.back() != m) {
        fault_ = Fault::monitor;
        faultMessage_.clear();
        return Next::fault;
    }
    p.monitors.pop_back();
    release(m);
    return Next::go;
}

// A cell holds 0 until its first use, then the number of its queue plus 1: the first cell used
// gets 1 and stands for queue 0. Any other value, or an address outside the memory, gives -1.
std::int32_t Machine::conditionQueue(std::int32_t cell) {
    if (!memory_.holds(cell, 4)) return -1;
    std::int32_t v = memory_.load32(cell);
    if (v == 0) {
        conditions_.emplace_back();
        v = static_cast<std::int32_t>(conditions_.size());
        memory_.store32(cell, v);
    }
    if (v < 0 || v > static_cast<std::int32_t>(conditions_.size())) return -1;
    return v - 1;
}

std::int32_t Machine::queueInsideMonitor(int self, std::int32_t cell) {
    Process& p = processes_[static_cast<std::size_t>(self)];
    faultMessage_.clear();
    if (p.monitors.empty() || monitors_[static_cast<std::size_t>(p.monitors.back())].owner != self) {
        fault_ = Fault::monitor;
        return -1;
    }
    std::int32_t q = conditionQueue(cell);
    if (q < 0) fault_ = Fault::condition;
    return q;
}

// Queues the caller and releases its innermost monitor only; outer ones stay owned. The monitor
// stays in p.monitors, because signal gives back ownership without adding it again.
Machine::Next Machine::wait(int self, std::int32_t cell, std::int32_t priority, bool prioritised) {
    Process& p = processes_[static_cast<std::size_t>(self)];
    std::int32_t q = queueInsideMonitor(self, cell);
    if (q < 0) return Next::fault;
    auto& waiters = conditions_[static_cast<std::size_t>(q)];
    auto place = waiters.end();
    if (prioritised)
        place = std::find_if(waiters.begin(), waiters.end(),
                             [&](const Waiter& w) { return w.priority > priority; });
    waiters.insert(place, Waiter{self, prioritised ? priority : std::numeric_limits<std::int32_t>::max()});
    p.state = State::waiting;
    release(p.monitors.back());
    return Next::block;
}

// The first waiter takes over the monitor at once and goes to the front of the ready queue, while
// the caller blocks until release hands the monitor back. With no waiter the signal has no effect
// and is not remembered.
Machine::Next Machine::signal(int self, std::int32_t cell) {
    Process& p = processes_[static_cast<std::size_t>(self)];
    std::int32_t q = queueInsideMonitor(self, cell);
    if (q < 0) return Next::fault;
    auto& waiters = conditions_[static_cast<std::size_t>(q)];
    if (waiters.empty()) return Next::go;
    int woken = waiters.front().process;
    waiters.erase(waiters.begin());
    Monitor& monitor = monitors_[static_cast<std::size_t>(p.monitors.back())];
    monitor.owner = woken;
    monitor.signallers.push_back(self);
    p.state = State::signalled;
    makeReady(woken, true);
    return Next::block;
}

// Unlike wait and signal, this asks for no monitor; a cell used here for the first time gets its
// queue and counts as empty.
Machine::Next Machine::empty(std::int32_t cell, std::int32_t& result) {
    std::int32_t q = conditionQueue(cell);
    if (q < 0) {
        fault_ = Fault::condition;
        faultMessage_.clear();
        return Next::fault;
    }
    result = conditions_[static_cast<std::size_t>(q)].empty();
    return Next::go;
}

void Machine::sleep(int self, std::int32_t ticks) {
    if (ticks <= 0) {
        makeReady(self, false);  // the others run first
        return;
    }
    Process& p = processes_[static_cast<std::size_t>(self)];
    p.wake = clock_ + ticks;
    // Settles the order among processes that wake at the same time.
    p.sleepOrder = sleeps_++;
    p.state = State::busy;
}

void Machine::report(std::int32_t pc, std::string_view message) {
    // Flushed first so that the program's own output comes before the message when both go to the
    // same place.
    std::fflush(options_.output);
    LineMark mark = lineAt(program_, pc);
    std::string file = mark.file >= 0 && mark.file < static_cast<std::int32_t>(program_.files.size())
                           ? program_.files[static_cast<std::size_t>(mark.file)]
                           : "?";
    std::string line = "Line " + std::to_string(mark.line) + " of " + file + ": " + std::string(message) + "\n";
    std::fputs(line.c_str(), options_.errors);
    std::fputs(processTable().c_str(), options_.errors);
}

std::string Machine::processTable() const {
    std::string out = "process\tmaxmem\tused\n";
    for (const Process& p : processes_) {
        // A ready or unstarted process is shown where it will go on, the others at lastPc, the
        // position that faults are reported at too.
        std::int32_t pc = p.state == State::ready || p.state == State::notStarted ? p.pc : p.lastPc;
        // The initially parts' row has no line when there were none.
        bool noCode = &p == &processes_[0] && p.state == State::notStarted;
        out += p.name + "\t" + std::to_string(p.memory) + "\t" + std::to_string(p.used) +
               "\tterminated\t at line " + std::to_string(noCode ? 0 : lineOf(pc)) + "\t" +
               std::string(stateName(p.state)) + "\n";
    }
    out += "end of process table\n";
    return out;
}

}  // namespace vm
