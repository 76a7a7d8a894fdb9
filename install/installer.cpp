// The dialogue in its order, with its exact texts. Replies that do not fit ask again; the end
// of the input at a question that needs an answer stops the run (a question asked again would
// never be answered); at the demos question it counts as no.
#include "install/installer.h"

#include "install/copyfile.h"
#include "platform/dos/files.h"
#include "platform/dos/names.h"

namespace install {

namespace {

// Thrown to end the run after a failure text has been written.
struct Stopped {};

// Accepts the letters a to z in either case; `askDrive` relies on this so that `driveNumber` stays
// within 1 to 26.
bool isLetter(char c) {
    const char lower = static_cast<char>(c | 0x20);
    return lower >= 'a' && lower <= 'z';
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr std::string_view driveIntro =
    "\n"
    "Enter the disk drive letter of the hard disk to install the\n"
    "Varisk compiler on.  For example, on an IBM PC/XT the hard\n"
    "disk is \"c\", while a TI-Pro uses \"e\".\n"
    "The directory \"varisk\" will be created on that disk, and the\n"
    "Varisk compiler will be installed there.\n"
    "For more complete information, see the installation guide.\n";

constexpr std::string_view machineIntro =
    "\n"
    "Enter your machine type as one of:\n"
    "        I  - an IBM or IBM-compatible\n"
    "        T  - a TI-Pro\n"
    "        N  - neither of the above\n";

constexpr std::string_view neitherNotice =
    "\n"
    "The graphics and sound capabilities in Varisk can be used only\n"
    "on IBM PC's, IBM-compatibles and TI-Pro PC's.  The installation\n"
    "will include the IBM PC version of \"wen\" and other machine dependent\n"
    "files.  These may not work correctly on your machine.\n";

// Room to record every directory and file a run can create.
std::size_t createdCapacity() {
    std::size_t n = 2 + subdirectories().size();  // the install and demo directories
    for (Step step : {Step::installDirectory, Step::help, Step::includes, Step::library,
                      Step::diskThree, Step::demos})
        n += distributionStep(step).size();
    return n;
}

}  // namespace

Installer::Installer(Console& console, iopkg::IoPackage& io, const dos::FreeSpaceService& disk)
    : console_(console), io_(io), disk_(disk), created_(createdCapacity()) {}

int Installer::run() {
    try {
        console_.write("\n\t\tPC Varisk Installation Program\n");
        console_.write(driveIntro);
        if (freeBytes(askDrive()) < installSpace) {
            fail(
                "Not enough free space on disk for installation.\n"
                "Remove some files or use an alternate drive.\n");
        }
        installPath_ = std::string(1, letter_) + std::string(pathTail);
        makeDirectory(installPath_);
        askMachine();

        console_.write("\nInstalling - please wait...");
        copyStep(Step::installDirectory);
        for (std::string_view name : subdirectories())
            makeDirectory(installPath_ + "\\" + std::string(name));
        copyStep(Step::help);
        changeDiskette(diskTwo);
        copyStep(Step::includes);
        copyStep(Step::library);
        changeDiskette(diskThree);
        copyStep(Step::diskThree);

        if (askDemos()) {
            if (freeBytes(disk_.freeSpace(driveNumber())) >= demoSpace) {
                const std::string demos = installPath_ + "\\" + std::string(demoDirectory);
                makeDirectory(demos);
                console_.write("\nInstalling demonstration programs in " + demos + "\n");
                copyStep(Step::demos);
            } else {
                console_.write("Sorry, not enough disk space for demos.\n");
            }
        }
        console_.write("\nInstallation complete.\n");
        created_.keepAll();
        return 0;
    } catch (const Stopped&) {
        created_.removeAll();
        return 1;
    } catch (...) {
        created_.removeAll();
        throw;
    }
}

// Returns a line for the questions that cannot go on without one. `fail` throws, so the optional
// is dereferenced only when it holds a line.
std::string Installer::reply() {
    std::optional<std::string> line = console_.readLine();
    if (!line) fail("\nNo more input: the installation is stopped.\n");
    return *line;
}

// Numbers the drives from 1: 'c' or 'C' gives 3. The case is folded here because `letter_` keeps
// the reply as typed.
int Installer::driveNumber() const { return upper(letter_) - 'A' + 1; }

dos::FreeSpace Installer::askDrive() {
    for (;;) {
        console_.write("Disk drive letter: ");
        const std::string answer = reply();
        // A good reply is exactly the letter and its line end, so "c:" with its line end has 3
        // characters and is refused.
        if (answer.size() != 2 || !isLetter(answer[0]) || answer[1] != '\n') {
            console_.write("Please reply with the drive letter followed by \"return\".\n");
            continue;
        }
        // Must be set before the query, since `driveNumber` reads it. If the drive proves invalid,
        // the next accepted reply replaces it.
        letter_ = answer[0];
        const dos::FreeSpace space = disk_.freeSpace(driveNumber());
        if (space.valid()) return space;
        console_.write("This drive letter is invalid.\n");
    }
}

std::uint64_t Installer::freeBytes(const dos::FreeSpace& space) {
    // Widening the first factor makes both multiplications 64-bit: 4 sectors, 1000 clusters and
    // 512 bytes give 2048000, far beyond 16 bits. An invalid reading has already returned 0 and so
    // counts as no space.
    if (!space.valid()) return 0;
    // The product of three 16-bit values, taken whole.
    return std::uint64_t{space.sectorsPerCluster} * space.availableClusters * space.bytesPerSector;
}

void Installer::askMachine() {
    console_.write(machineIntro);
    for (;;) {
        console_.write("Machine type (I/T/N)? ");
        const std::string answer = reply();
        // A reply of the wrong length becomes NUL, which matches none of the three letters, so one
        // test below covers both kinds of bad answer.
        const char type = answer.size() == 2 && answer[1] == '\n' ? upper(answer[0]) : '\0';
        if (type == 'I' || type == 'T' || type == 'N') {
            machine_ = type == 'T' ? Machine::ti : type == 'N' ? Machine::neither : Machine::ibm;
            break;
        }
        console_.write("Enter one of \"I\", \"T\" or \"N\", followed by \"return\".\n");
    }
    if (machine_ == Machine::neither) console_.write(neitherNotice);
}

void Installer::changeDiskette(const Diskette& diskette) {
    console_.write("\n\n");
    for (;;) {
        console_.write("Please insert installation diskette labeled \"" +
                       std::string(diskette.label) + "\".\nPress \"return\" when ready.");
        reply();
        const int marker = dos::openWithoutWaiting(diskette.marker, dos::Access::read);
        if (marker >= 0) {
            dos::closeFile(marker);
            break;
        }
        console_.write("That is not the desired diskette.\n");
    }
    console_.write("\nContinuing installation - please wait...");
}

bool Installer::askDemos() {
    console_.write("\n\nDo you wish to have the Varisk demonstration programs installed (y/n)? ");
    const std::optional<std::string> answer = console_.readLine();
    // Only the first character counts, so "yes" and "Y" both agree, while an empty line or another
    // reply declines. `readLine` is called directly because `reply` would stop the run at the end
    // of the input.
    return answer && !answer->empty() && upper((*answer)[0]) == 'Y';
}

void Installer::copyStep(Step step) {
    for (const DistFile& file : distributionStep(step)) copyOne(file);
}

void Installer::copyOne(const DistFile& file) {
    const std::string source(file.source(machine_));
    const std::string destination = installPath_ + "\\" + std::string(file.installed);
    // Recorded before it is created: a signal meanwhile removes at most a name not made yet.
    record(destination, iopkg::CreatedFiles::Kind::file);
    switch (copyFile(source, destination)) {
    case CopyResult::done: break;
    case CopyResult::destinationCreateFailed: fail("copyfile: destination create failed.\n");
    case CopyResult::sourceOpenFailed: fail("copyfile: source open failed.\n");
    case CopyResult::sourceReadFailed: fail("copyfile: source read failed: " + source + "\n");
    case CopyResult::destinationWriteFailed:
        fail("copyfile: destination write failed: " + destination + "\n");
    }
    if (file.patched && patchInstallPath(io_, destination, letter_) != PatchResult::done) {
        fail("Cannot find path string in " + destination +
             "\nDistribution files corrupted.  Cannot install.\n");
    }
}

void Installer::makeDirectory(const std::string& path) {
    {
        // Recorded only once made (an existing directory is not this run's), with no signal
        // between the two.
        const iopkg::HoldSignals hold;
        if (dos::makeDirectory(path)) {
            record(path, iopkg::CreatedFiles::Kind::directory);
            return;
        }
    }
    fail("Cannot create directory: " + path +
         "\nEither the directory exists or there is not room for\nthe directory.\n");
}

void Installer::record(const std::string& path, iopkg::CreatedFiles::Kind kind) {
    if (!created_.add(dos::hostPath(path), kind)) fail("Too many files to install.\n");
}

// Does not return: the exception unwinds to `run`, which turns it into exit status 1. Callers such
// as `reply` and `copyOne` depend on this.
void Installer::fail(std::string_view text) {
    console_.write(text);
    throw Stopped{};
}

}  // namespace install
