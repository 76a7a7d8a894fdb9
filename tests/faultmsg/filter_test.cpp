// The code-stream filter: a table of inputs against the exact output, and the inputs that end
// the run with the "invalid integer input" failure (with what was written before it).
#include <gtest/gtest.h>

#include <string>

#include "faultmsg/codefilter.h"
#include "faultmsg/faultmsg.h"
#include "faultmsg/identifiers.h"
#include "iopkg/iopkg.h"
#include "tests/faultmsg/scratch.h"

namespace {

using faultmsg_test::ScratchDir;
using faultmsg_test::visible;

// Identifier k is line k: 0 alpha, 1 beta, 2 c2 .. 4 c4, 5 empty, 6 n6 .. 11 n11, 12 count.
const std::string identifierFile = "alpha\nbeta\nc2\nc3\nc4\n\nn6\nn7\nn8\nn9\nn10\nn11\ncount\n";

struct Outcome {
    std::string output;
    std::string error;  // the IoError line, empty when the run ended normally
    // The input's path inside the scratch directory, kept because the expected failure line names
    // the file and the directory is local to filter().
    std::string inputName;
};

// Runs `input` through the whole program object, or, given a block size, through the filter
// alone taking the input that many characters at a time.
Outcome filter(const std::string& input, std::size_t capacity = 0) {
    ScratchDir dir;
    const std::string ids = dir.write("ids", identifierFile);
    const std::string in = dir.write("in", input);
    const char* argv[] = {"faultmsg", ids.c_str()};
    Outcome outcome;
    outcome.inputName = in;
    {
        iopkg::IoPackage io;
        io.bindArguments(2, argv);
        faultmsg::IdentifierTable identifiers;
        // With a block size the table is loaded here, through file 1, the first bound argument,
        // because CodeFilter takes it already loaded. FaultMsg::run gets only io and the two
        // files, so on that path this table stays empty.
        if (capacity != 0) {
            io.open(1, iopkg::Mode::read);
            identifiers.load(io, 1);
            io.close(1);
        }
        // Both files are binary, so bytes such as \x80, NUL and a bare line feed are compared
        // exactly; as a text file the output would get a carriage return before each line feed.
        const int inFile = io.openNamed(in, iopkg::Mode::read, iopkg::Kind::binary);
        const int outFile = io.openNamed(dir.file("out"), iopkg::Mode::write, iopkg::Kind::binary);
        try {
            if (capacity == 0) {
                faultmsg::FaultMsg program;
                EXPECT_EQ(program.run(io, inFile, outFile), 0);
            } else {
                faultmsg::CodeFilter(io, identifiers, inFile, outFile, capacity).run();
            }
        } catch (const iopkg::IoError& e) {
            // The error is kept as text and control goes on to the closes below, so what was
            // written before the failure can still be read back.
            outcome.error = e.line();
        }
        io.close(outFile);
        io.close(inFile);
    }
    outcome.output = dir.read("out");
    return outcome;
}

struct Case {
    std::string input;
    std::string output;
};

// The text of code 12. It must be defined before `cases`, because objects in one source file are
// initialised in order of definition and the table copies this string.
const std::string readonly = "Assignment target is readonly";

const Case cases[] = {
    {"", ""},
    {"Line 3 of prog.hv: no code here\n\tok \x80\xff\n",
     "Line 3 of prog.hv: no code here\n\tok \x80\xff\n"},
    {std::string("a\0b#12\0", 7), std::string("a\0b", 3) + readonly + std::string("\0", 1)},
    {"Line 7 of prog.hv: #36 12\n", "Line 7 of prog.hv: Symbol \"count\" has not been declared\n"},
    {"#36 5\n", "Symbol \"\" has not been declared\n"},
    {"#31\n12\n", "Symbol \"count\" was not imported\n"},
    {"#29 0|#30 1|#32 2|#33 3|#34 4|#35 12",
     "Function transitively imports symbol \"alpha\" var|"
     "Called procedure/function imports or transitively imports symbol \"beta\" invisible due to "
     "bind|"
     "Exported symbol \"c2\" has not been declared|Module or monitor component \"c3\" was not "
     "exported|"
     "Symbol \"c4\" invisible due to bind|Record field \"count\" was not declared"},
    {"#36 13;#36 -1;#36 99;#36 65548",
     "Symbol \"???\" has not been declared;Symbol \"???\" has not been "
     "declared;Symbol \"???\" has not been declared;Symbol \"???\" has not been declared"},
    {"#36+12 #36\t-0",
     "Symbol \"count\" has not been declared Symbol \"alpha\" has not been declared"},
    {"#36 12#36 0", "Symbol \"count\" has not been declaredSymbol \"alpha\" has not been declared"},
    {"#42|#43",
     "Entry procedure/function invoked inside monitor|Entry procedure/function invoked inside "
     "monitor"},
    {"#10\n#11\n#143\n#164\n",
     "(Warning) Bound variables may overlap\n(Warning) Reference actual parameters "
     "may overlap\nNesting too deep (WlkSO)\nExpression nesting too deep (EBSO)\n"},
    {"#9 #165 #-3",
     "Unknown semantic error 9 Unknown semantic error 165 Unknown semantic error -3"},
    {"# \t\n 12.", readonly + "."},
    {"#12#13", readonly + "Case alternative end label does not match"},
    {"#12x", readonly + "x"},
    {"#12 34\n", readonly + " 34\n"},
    {"#+12 #-12 #0012", readonly + " Unknown semantic error -12 " + readonly},
    {"#10", "(Warning) Bound variables may overlap"},
    {"#65546", "Unknown semantic error 65546"},
    {"#99999999999999999999999", "Unknown semantic error 9223372036854775807"},
    {"#-99999999999999999999999", "Unknown semantic error -9223372036854775808"},
    {"#-9223372036854775808 #9223372036854775807",
     "Unknown semantic error -9223372036854775808 Unknown semantic error 9223372036854775807"},
};

TEST(CodeFilter, ReplacesEachCodeSequenceByItsMessage) {
    for (const Case& c : cases) {
        const Outcome outcome = filter(c.input);
        EXPECT_EQ(outcome.error, "") << "input: " << visible(c.input);
        EXPECT_EQ(outcome.output, c.output) << "input: " << visible(c.input);
    }
}

TEST(CodeFilter, MalformedIntegerEndsTheRunKeepingWhatWasWritten) {
    // Each input lacks a digit where an integer needs one: after "#", directly after a sign ("#-
    // 5"), or where code 31 wants its second number, as in "#31 #12". Nothing of the failing
    // sequence is written, not even the start of the message for 31, while the text and messages
    // before it are kept.
    const Case failing[] = {
        {"#", ""},     {"abc#", "abc"},
        {"#x", ""},    {"#+", ""},
        {"#- 5", ""},  {"#+x", ""},
        {"#31", ""},   {"#31 \n", ""},
        {"#31x5", ""}, {"#31 #12", ""},
        {"#31-", ""},  {"ok #36 12 then #", "ok Symbol \"count\" has not been declared then "},
    };
    for (const Case& c : failing) {
        const Outcome outcome = filter(c.input);
        EXPECT_EQ(outcome.error,
                  "** I/O error on file " + outcome.inputName + ": invalid integer input")
            << "input: " << visible(c.input);
        EXPECT_EQ(outcome.output, c.output) << "input: " << visible(c.input);
    }
}

TEST(CodeFilter, CodesAcrossTheEndsOfInputBlocks) {
    // Every case again with small blocks, so that each part of a code sequence (the "#", the
    // digits, the blanks, the second number, the character handed back) meets a block end.
    for (const std::size_t capacity : {1u, 2u, 3u, 5u}) {
        for (const Case& c : cases) {
            const Outcome outcome = filter(c.input, capacity);
            EXPECT_EQ(outcome.error, "")
                << "blocks of " << capacity << ", input: " << visible(c.input);
            EXPECT_EQ(outcome.output, c.output)
                << "blocks of " << capacity << ", input: " << visible(c.input);
        }
        // This input has 20 characters, so with blocks of 1, 2 and 5 it ends exactly at a block
        // end, and with blocks of 3 the last block holds 2. The missing second number must be
        // noticed either way.
        const Outcome failed = filter("ok #36 12 then #31 \n", capacity);
        EXPECT_EQ(failed.error,
                  "** I/O error on file " + failed.inputName + ": invalid integer input")
            << "blocks of " << capacity;
        EXPECT_EQ(failed.output, "ok Symbol \"count\" has not been declared then ")
            << "blocks of " << capacity;
    }
}

TEST(CodeFilter, CodeAcrossTheEndOfAFullBlock) {
    // The whole program with its full block: the code sequence moves across the first block end.
    const std::string code = "#31 \n 12;#12";
    const std::string message = "Symbol \"count\" was not imported;" + readonly;
    // `before` is how many of the code's 12 characters lie in the first block: at 1 only the "#",
    // at 3 "#31" without its second number, at 12 all of it, with the closing line feed opening
    // the next block. The filler length is unsigned, so blockSize must be at least 12.
    for (std::size_t before = 1; before <= code.size(); ++before) {
        const std::string filler(faultmsg::CodeFilter::blockSize - before, 'a');
        const Outcome outcome = filter(filler + code + "\n");
        EXPECT_EQ(outcome.error, "") << before << " characters of the code before the block end";
        // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of about a block
        // each; the offset below identifies the case.
        EXPECT_TRUE(outcome.output == filler + message + "\n")
            << before << " characters of the code before the block end";
    }
}

}  // namespace
