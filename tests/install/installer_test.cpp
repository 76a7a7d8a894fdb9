// The installer's dialogue in process: a scripted console, a chosen free space, and a small
// distribution in the current directory; installed files land in a scratch drive tree.
#include "install/installer.h"

#include <gtest/gtest.h>

#include <optional>

#include "install/copyfile.h"
#include "tests/install/distfixture.h"

namespace {

namespace fs = std::filesystem;
using installtest::hostName;
using installtest::madeContent;

// Feeds typed replies to the installer and compares its transcript, exit status and installed tree
// with what the file list predicts. Each test gets a scratch root holding the drive folders and a
// one-folder distribution, which is the current directory. A run goes from drive letter to machine
// type, the second and third diskettes and the demo question, so the reply lists follow that
// order. Runs within a test share the same drives, so a finished install must be removed before
// the next run on that drive. The strings here are the expected wording, line ends included.
const std::string banner = "\n\t\tPC Varisk Installation Program\n";
const std::string driveIntro =
    "\n"
    "Enter the disk drive letter of the hard disk to install the\n"
    "Varisk compiler on.  For example, on an IBM PC/XT the hard\n"
    "disk is \"c\", while a TI-Pro uses \"e\".\n"
    "The directory \"varisk\" will be created on that disk, and the\n"
    "Varisk compiler will be installed there.\n"
    "For more complete information, see the installation guide.\n";
const std::string drivePrompt = "Disk drive letter: ";
const std::string driveAgain = "Please reply with the drive letter followed by \"return\".\n";
const std::string machineIntro =
    "\n"
    "Enter your machine type as one of:\n"
    "        I  - an IBM or IBM-compatible\n"
    "        T  - a TI-Pro\n"
    "        N  - neither of the above\n";
const std::string machinePrompt = "Machine type (I/T/N)? ";
const std::string machineAgain = "Enter one of \"I\", \"T\" or \"N\", followed by \"return\".\n";
const std::string neitherNotice =
    "\n"
    "The graphics and sound capabilities in Varisk can be used only\n"
    "on IBM PC's, IBM-compatibles and TI-Pro PC's.  The installation\n"
    "will include the IBM PC version of \"wen\" and other machine dependent\n"
    "files.  These may not work correctly on your machine.\n";
const std::string diskTwoPrompt =
    "Please insert installation diskette labeled \"Disk 2 of 3\".\nPress \"return\" when ready.";
const std::string diskThreePrompt =
    "Please insert installation diskette labeled \"Disk 3 of 3\".\nPress \"return\" when ready.";
const std::string notThatDiskette = "That is not the desired diskette.\n";
const std::string continuing = "\nContinuing installation - please wait...";
const std::string demoQuestion =
    "\n\nDo you wish to have the Varisk demonstration programs installed (y/n)? ";
const std::string complete = "\nInstallation complete.\n";
const std::string noMoreInput = "\nNo more input: the installation is stopped.\n";

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The size test comes first because the unsigned subtraction would wrap around for a text shorter
// than the tail.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Members are built in declaration order, whatever the initialiser list says: root_ must come
// first because drives_ and floppy_ use its path, and cwd_ must follow floppy_, which by then
// holds the distribution.
class InstallerTest : public ::testing::Test {
protected:
    InstallerTest()
        : drives_("HVDRIVES", (root_.path() / "drives").string()),
          floppy_(makeFloppy(root_.path())),
          cwd_(floppy_) {
        fs::create_directories(root_.path() / "drives" / "c");
        fs::create_directories(root_.path() / "drives" / "e");
    }

    static fs::path makeFloppy(const fs::path& root) {
        installtest::makeDistribution(root / "a", false);
        return root / "a";
    }

    // Starts a fresh console each time, so output() shows the latest run only, while the drives,
    // the distribution and disk carry over from the run before. beforeReply must be set before the
    // call to take effect, and it stays set for later runs.
    int run(std::vector<std::string> replies) {
        console_.emplace(std::move(replies));
        if (beforeReply) console_->beforeReply = beforeReply;
        iopkg::IoPackage io;
        install::Installer installer(*console_, io, disk);
        return installer.run();
    }
    // Needs a run first, as console_ is empty until then; the next run ends the reference's life.
    const std::string& output() const { return console_->output; }

    // Setting bit 0x20 turns an upper-case letter into lower case, 'E' (0x45) into 'e' (0x65), so
    // both spellings lead to the same host folder.
    fs::path installed(char drive, std::string_view name = "") const {
        fs::path path =
            root_.path() / "drives" / std::string(1, static_cast<char>(drive | 0x20)) / "varisk";
        return name.empty() ? path : path / hostName(name);
    }
    fs::path floppy() const { return floppy_; }

    installtest::ChosenSpace disk;
    std::function<void(const std::string&)> beforeReply;

private:
    scratch::Directory root_;
    scratch::Env drives_;
    fs::path floppy_;
    scratch::WorkingDirectory cwd_;
    std::optional<installtest::ScriptConsole> console_;
};

// What a machine type installs from a made distribution, with the drive letter patched in.
void expectInstalled(const fs::path& installDir, install::Machine machine, char letter,
                     bool demos) {
    // The expected bytes are rebuilt from the same list that made the distribution. Each made file
    // starts with its source name, so a copy of the wrong machine's variant fails the comparison.
    for (install::Step step : installtest::allSteps) {
        if (step == install::Step::demos && !demos) continue;
        for (const install::DistFile& file : install::distributionStep(step)) {
            std::string expected = madeContent(file.source(machine), file.patched);
            if (file.patched) expected[installtest::madePathOffset] = letter;
            EXPECT_EQ(scratch::readAll(installDir / hostName(file.installed)), expected)
                << file.installed;
        }
    }
    EXPECT_TRUE(fs::is_directory(installDir / "tmp"));
    EXPECT_TRUE(fs::is_empty(installDir / "tmp"));
    EXPECT_EQ(fs::exists(installDir / "hvdemo"), demos);
}

TEST_F(InstallerTest, WholeDialogue) {
    // The replies are the drive, the machine type, return for diskette 2, return for diskette 3,
    // and yes to the demos.
    ASSERT_EQ(run({"c\n", "I\n", "\n", "\n", "y\n"}), 0) << output();
    EXPECT_EQ(output(), banner + driveIntro + drivePrompt + machineIntro + machinePrompt +
                            "\nInstalling - please wait..." + "\n\n" + diskTwoPrompt + continuing +
                            "\n\n" + diskThreePrompt + continuing + demoQuestion +
                            "\nInstalling demonstration programs in c:\\varisk\\hvdemo\n" +
                            complete);
    expectInstalled(installed('c'), install::Machine::ibm, 'c', true);
    // The default input/output include file is the fourth one.
    EXPECT_EQ(scratch::readAll(installed('c', "hvincl\\io")),
              scratch::readAll(installed('c', "hvincl\\io4")));
}

TEST_F(InstallerTest, AnswersThatDoNotFitAreAskedAgain) {
    // A valid reply is one letter and a line end, so a bare "c" without the line end is refused.
    // '@' and '[' are the neighbours of 'A' and 'Z' in ASCII and catch a range check that is off
    // by one; 0x80 is negative where char is signed.
    const std::string driveReplies[] = {"c:\n",
                                        "cd\n",
                                        "1\n",
                                        "\n",
                                        " c\n",
                                        "c \n",
                                        "c",
                                        "\x80\n",
                                        "@\n",
                                        "[\n",
                                        std::string(126, 'c') + "\n"};
    for (const std::string& bad : driveReplies) {
        // The run below ends in a full install, and an existing directory would make the next one
        // stop after the drive letter.
        fs::remove_all(installed('c'));
        EXPECT_EQ(run({bad, "c\n", "i\n", "\n", "\n", "n\n"}), 0) << bad;
        EXPECT_EQ(count(output(), driveAgain), 1u) << bad;
        EXPECT_NE(output().find(drivePrompt + driveAgain + drivePrompt + machineIntro),
                  std::string::npos)
            << bad;
    }
    // The same rule holds here: "IT" and "It" begin with a valid letter but are too long, and the
    // last "I" has no line end.
    const std::string machineReplies[] = {"x\n", "IT\n", "\n", "i \n", " t\n", "It\n", "1\n", "I"};
    for (const std::string& bad : machineReplies) {
        fs::remove_all(installed('c'));
        EXPECT_EQ(run({"c\n", bad, "t\n", "\n", "\n", "n\n"}), 0) << bad;
        EXPECT_EQ(count(output(), machineAgain), 1u) << bad;
        EXPECT_NE(output().find(machinePrompt + machineAgain + machinePrompt + "\nInstalling"),
                  std::string::npos)
            << bad;
    }
}

TEST_F(InstallerTest, InvalidDriveIsAskedAgain) {
    // ChosenSpace gives q and Z a default FreeSpace, which the installer takes as an invalid
    // drive. The message differs from the one for a malformed reply, and the machine type waits
    // until a drive is accepted.
    ASSERT_EQ(run({"q\n", "Z\n", "c\n", "I\n", "\n", "\n", "n\n"}), 0);
    EXPECT_NE(output().find(drivePrompt + "This drive letter is invalid.\n" + drivePrompt +
                            "This drive letter is invalid.\n" + drivePrompt + machineIntro),
              std::string::npos)
        << output();
}

TEST_F(InstallerTest, MachineTypeChoosesTheFiles) {
    struct Case {
        std::string reply;
        install::Machine machine;
        bool notice;
    };
    const Case cases[] = {
        {"I\n", install::Machine::ibm, false},    {"i\n", install::Machine::ibm, false},
        {"T\n", install::Machine::ti, false},     {"t\n", install::Machine::ti, false},
        {"N\n", install::Machine::neither, true}, {"n\n", install::Machine::neither, true}};
    for (const Case& c : cases) {
        fs::remove_all(installed('c'));
        ASSERT_EQ(run({"c\n", c.reply, "\n", "\n", "n\n"}), 0) << c.reply;
        // This pins the notice to its place right after the prompt; the count below catches a
        // second one elsewhere.
        EXPECT_EQ(
            output().find(machinePrompt + neitherNotice + "\nInstalling") != std::string::npos,
            c.notice)
            << c.reply;
        EXPECT_EQ(count(output(), neitherNotice), c.notice ? 1u : 0u) << c.reply;
        expectInstalled(installed('c'), c.machine, 'c', false);
        // The made wen.exe names its source, so it tells which variant was chosen; neither gets
        // the IBM one.
        const std::string wen = scratch::readAll(installed('c', "wen.exe"));
        EXPECT_NE(wen.find(c.machine == install::Machine::ti ? "tiwen.exe" : "pcwen.exe"),
                  std::string::npos)
            << c.reply;
    }
}

TEST_F(InstallerTest, DriveLetterKeptAsTyped) {
    for (char letter : {'e', 'E', 'c', 'C'}) {
        // 'e' and 'E' share one folder, as do 'c' and 'C', so the previous install has to go
        // first.
        fs::remove_all(installed(letter));
        ASSERT_EQ(run({std::string(1, letter) + "\n", "I\n", "\n", "\n", "y\n"}), 0) << letter;
        // The typed case must survive both in the message and in the patched byte, though the
        // folder on the host is lower case.
        const std::string path = std::string(1, letter) + ":\\varisk";
        EXPECT_NE(output().find("Installing demonstration programs in " + path + "\\hvdemo\n"),
                  std::string::npos)
            << letter;
        expectInstalled(installed(letter), install::Machine::ibm, letter, true);
    }
}

TEST_F(InstallerTest, DemosYesOrNo) {
    struct Case {
        std::optional<std::string> reply;  // empty: the input ends at the question
        bool installs;
    };
    // Only the first character decides: "Yno" installs, while " y" with its leading blank does
    // not.
    const Case cases[] = {{"y\n", true},  {"Y\n", true},        {"yes\n", true}, {"Yno\n", true},
                          {"n\n", false}, {"\n", false},        {"x\n", false},  {" y\n", false},
                          {"N\n", false}, {std::nullopt, false}};
    for (const Case& c : cases) {
        fs::remove_all(installed('c'));
        std::vector<std::string> replies = {"c\n", "I\n", "\n", "\n"};
        // Without a fifth reply the question meets the end of input, which here counts as no: the
        // run still completes with status 0, unlike at the earlier questions.
        if (c.reply) replies.push_back(*c.reply);
        const std::string label = c.reply.value_or("(end of input)");
        ASSERT_EQ(run(replies), 0) << label;
        EXPECT_EQ(fs::exists(installed('c', "hvdemo\\primes.hv")), c.installs) << label;
        EXPECT_TRUE(endsWith(output(), complete)) << label;
    }
}

// Free space is told as sectors per cluster, clusters and bytes per sector: 940000 = 1 * 29375
// * 32, 25000 = 1 * 3125 * 8, 24999 = 3 * 641 * 13. No three 16-bit values make 939999 (3 times
// the prime 313333): 939998 = 1 * 55294 * 17 is the most below 940000 that a drive can have.
TEST_F(InstallerTest, FreeSpaceThresholds) {
    const dos::FreeSpace exactly940000 = installtest::space(1, 29375, 32);
    const dos::FreeSpace below940000 = installtest::space(1, 55294, 17);
    const dos::FreeSpace exactly25000 = installtest::space(1, 3125, 8);
    const dos::FreeSpace below25000 = installtest::space(3, 641, 13);
    ASSERT_EQ(exactly940000.freeBytes(), 940000u);
    ASSERT_EQ(below940000.freeBytes(), 939998u);
    ASSERT_EQ(exactly25000.freeBytes(), 25000u);
    ASSERT_EQ(below25000.freeBytes(), 24999u);

    // Two bytes below the limit is refused right after the drive letter, before the directory is
    // made and before the machine type is asked.
    disk.answers = {below940000};
    EXPECT_EQ(run({"c\n", "I\n"}), 1);
    EXPECT_TRUE(endsWith(output(), drivePrompt + "Not enough free space on disk for installation.\n"
                                                 "Remove some files or use an alternate drive.\n"))
        << output();
    EXPECT_FALSE(fs::exists(installed('c')));

    struct Case {
        dos::FreeSpace left;
        bool demos;
    };
    // Both limits are inclusive: exactly 940000 lets the install start and exactly 25000 lets the
    // demos in, while 24999 skips them. Skipping is not a failure, so the status stays 0.
    for (const Case& c : {Case{exactly25000, true}, Case{below25000, false}}) {
        fs::remove_all(installed('c'));
        // The first answer serves the drive check; it is then dropped, and the second serves the
        // demo check.
        disk.answers = {exactly940000, c.left};
        disk.calls = 0;
        ASSERT_EQ(run({"c\n", "I\n", "\n", "\n", "y\n"}), 0) << output();
        EXPECT_EQ(disk.calls, 2);  // the drive, then again for the demos
        EXPECT_EQ(fs::exists(installed('c', "hvdemo")), c.demos) << c.left.freeBytes();
        EXPECT_EQ(count(output(), "Sorry, not enough disk space for demos.\n"), c.demos ? 0u : 1u)
            << c.left.freeBytes();
    }
}

TEST_F(InstallerTest, DiskettesRecognisedByTheirMarkers) {
    // The three diskettes in folders of their own; the current directory is the drive they
    // are inserted into, starting with diskette 1.
    const fs::path set = floppy().parent_path() / "set";
    installtest::makeDistribution(set, true);
    // This clears the one-folder distribution made by the fixture, which holds both markers and
    // would satisfy the diskette checks at once.
    installtest::insertDiskette(set / "disk1", floppy());
    int prompts = 0;
    beforeReply = [&](const std::string& out) {
        // The hook also runs at the drive, machine and demo questions, which must not advance the
        // count.
        if (!endsWith(out, "when ready.")) return;
        ++prompts;
        // Return is pressed once with diskette 1 still in, then each diskette is inserted.
        if (prompts == 2) installtest::insertDiskette(set / "disk2", floppy());
        if (prompts == 3) installtest::insertDiskette(set / "disk3", floppy());
    };
    // Three returns instead of two: the first is refused because diskette 1 has no disk2 marker,
    // the next finds diskette 2, the third diskette 3.
    ASSERT_EQ(run({"c\n", "T\n", "\n", "\n", "\n", "y\n"}), 0) << output();
    EXPECT_NE(output().find("\n\n" + diskTwoPrompt + notThatDiskette + diskTwoPrompt + continuing +
                            "\n\n" + diskThreePrompt + continuing),
              std::string::npos)
        << output();
    expectInstalled(installed('c'), install::Machine::ti, 'c', true);
}

TEST_F(InstallerTest, EndOfInputStopsAQuestionThatNeedsAnAnswer) {
    fs::remove(floppy() / "disk3");
    // The input ends in turn at the drive letter, at the drive letter after a refusal, at the
    // machine type, at diskette 2 and at diskette 3.
    const std::vector<std::string> cases[] = {
        {}, {"x\n"}, {"c\n"}, {"c\n", "I\n"}, {"c\n", "I\n", "\n", "\n", "\n"}};
    for (const auto& replies : cases) {
        fs::remove_all(installed('c'));
        EXPECT_EQ(run(replies), 1) << replies.size();
        EXPECT_TRUE(endsWith(output(), noMoreInput)) << output();
    }
    // Without its marker a diskette is asked for again at every return.
    EXPECT_EQ(count(output(), notThatDiskette), 2u) << output();
}

TEST_F(InstallerTest, ExistingInstallDirectoryRefusedBeforeTheMachineType) {
    fs::create_directories(installed('c'));
    scratch::writeAll(installed('c', "mine"), "kept");
    // Replies for a whole install are offered, but the transcript ends at the drive letter because
    // creating the directory is tried before the machine type is asked.
    EXPECT_EQ(run({"c\n", "I\n", "\n", "\n", "y\n"}), 1);
    EXPECT_EQ(output(), banner + driveIntro + drivePrompt +
                            "Cannot create directory: c:\\varisk\n"
                            "Either the directory exists or there is not room for\n"
                            "the directory.\n");
    EXPECT_EQ(scratch::readAll(installed('c', "mine")), "kept");  // not this run's to remove
}

// A failure takes away everything the run created: the install directory and all in it. The
// drive is as it was, and the next run installs.
TEST_F(InstallerTest, FailureRemovesWhatTheRunCreated) {
    struct Case {
        std::string missing;  // a distribution file taken away
        std::vector<std::string> replies;
        std::string tail;
    };
    const std::vector<std::string> all = {"c\n", "I\n", "\n", "\n", "y\n"};
    // The missing files lie in the top folder and in three subfolders. The last case removes
    // nothing; its input ends at diskette 3, after diskette 2 was accepted.
    const Case cases[] = {
        {"readme.hvc", all, "copyfile: source open failed.\n"},
        {"hvincl\\io2", all, "copyfile: source open failed.\n"},
        {"hvlib\\pcmach.lib", all, "copyfile: source open failed.\n"},
        {"hvdemo\\primes.hv", all, "copyfile: source open failed.\n"},
        {"", {"c\n", "I\n", "\n"}, noMoreInput},
    };
    scratch::writeAll(installed('c').parent_path() / "mine", "kept");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        // Puts back the file the previous case took away, so that one file at most is missing in
        // each run.
        installtest::makeDistribution(floppy(), false);
        if (!c.missing.empty()) fs::remove(floppy() / hostName(c.missing));
        // No directory is removed beforehand here: a leftover from the previous case would make
        // this run stop with the wrong message.
        EXPECT_EQ(run(c.replies), 1);
        EXPECT_TRUE(endsWith(output(), c.tail)) << output();
        EXPECT_FALSE(fs::exists(installed('c')));
        EXPECT_EQ(scratch::readAll(installed('c').parent_path() / "mine"), "kept");
    }
    installtest::makeDistribution(floppy(), false);
    EXPECT_EQ(run(all), 0) << output();
    expectInstalled(installed('c'), install::Machine::ibm, 'c', true);
}

// A source that opens but cannot be read stops the copy with its name: here the process's own
// memory, whose first page is not mapped, so that reading it fails.
TEST_F(InstallerTest, UnreadableSourceStopsTheCopy) {
    if (!fs::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem";
    fs::remove(floppy() / "release.hvc");
    // /proc/self/mem counts as a regular file, so it gets past the check that turns away pipes and
    // devices and fails at the first read.
    fs::create_symlink("/proc/self/mem", floppy() / "release.hvc");
    EXPECT_EQ(run({"c\n", "I\n", "\n", "\n", "y\n"}), 1);
    EXPECT_TRUE(endsWith(output(), "copyfile: source read failed: release.hvc\n")) << output();
    EXPECT_FALSE(fs::exists(installed('c')));
}

TEST_F(InstallerTest, ProgramFileWithoutThePathString) {
    const std::pair<std::string, std::string> cases[] = {
        {"hvp.com", "no path here"},
        {"hvc.com", std::string("c:\\variskx", 10)},    // not the stored array
        {"pcwen.exe", std::string("c:\\varis\0", 9)},   // cut short
        {"hvp.com", std::string("1:\\varisk\0", 10)}};  // no drive letter
    for (const auto& [file, content] : cases) {
        fs::remove_all(installed('c'));
        installtest::makeDistribution(floppy(), false);
        scratch::writeAll(floppy() / file, content);
        // The message gives the name after copying, so pcwen.exe is reported as wen.exe.
        const std::string installedName = file == "pcwen.exe" ? "wen.exe" : file;
        EXPECT_EQ(run({"e\n", "I\n", "\n", "\n", "y\n"}), 1) << file;
        EXPECT_TRUE(endsWith(output(), "Cannot find path string in e:\\varisk\\" + installedName +
                                           "\nDistribution files corrupted.  Cannot install.\n"))
            << output();
        EXPECT_FALSE(fs::exists(installed('e')));
    }
}

// A copy whose writes fail (a full disk) stops the installation instead of going on.
TEST_F(InstallerTest, FailedWriteStopsTheCopy) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // At the machine prompt the install directory already exists but the copying has not been
    // announced, so a link can be planted where release.hvc will go. The exists test keeps a
    // repeated prompt from creating it twice.
    beforeReply = [&](const std::string& out) {
        if (endsWith(out, machinePrompt) && !fs::exists(installed('c', "release.hvc")))
            fs::create_symlink("/dev/full", installed('c', "release.hvc"));
    };
    EXPECT_EQ(run({"c\n", "I\n", "\n", "\n", "y\n"}), 1);
    // A write failure names the destination in its DOS form, where a read failure names the
    // source.
    EXPECT_TRUE(endsWith(output(), "copyfile: destination write failed: c:\\varisk\\release.hvc\n"))
        << output();
    EXPECT_FALSE(fs::exists(installed('c')));
}

}  // namespace
