// The programs the language reference and the distribution hold must check clean: every example
// of docs/language.md marked as a program (a block fenced as halvern), every include file of the
// library (the IBM PC's and the TI-Pro's), and both demonstration programs. Each goes through the
// compiler's passes, lexgram and then semantic, with an include directory laid out as the
// installer lays it out, and must give no message and status 0. Each example is also built with
// coder and run with goexec, and must write exactly the block fenced as output that follows it.
// The reference's table of messages must quote each message as faultmsg writes it.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "faultmsg/messages.h"
#include "install/distribution.h"
#include "tests/iopkg/passrun.h"

namespace docs {
namespace {

namespace fs = std::filesystem;
using iopkg::test::PassWorkspace;

std::string readSource(const std::string& relative) {
    std::ifstream in(std::string(HV_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A distribution name such as hvincl\io4 as a path below a folder.
std::string slashed(std::string_view dosName) {
    std::string path(dosName);
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

struct Example {
    int line;  // the line of docs/language.md that opens it
    std::string text;
    std::string output;  // the block fenced as output after it, the next block of the text
    bool hasOutput = false;
};

// The blocks that open with a line "```halvern" and close with a line "```", each with the
// block opening with "```output" when that is the next block of the text.
std::vector<Example> programExamples(const std::string& markdown) {
    std::vector<Example> examples;
    std::istringstream in(markdown);
    std::string line;
    enum class Block { none, program, output, other } inside = Block::none, last = Block::none;
    for (int number = 1; std::getline(in, line); ++number) {
        if (inside == Block::none && line == "```halvern") {
            examples.push_back({number, "", "", false});
            inside = Block::program;
        } else if (inside == Block::none && line == "```output" && last == Block::program) {
            examples.back().hasOutput = true;
            inside = Block::output;
        } else if (inside == Block::none && line.starts_with("```")) {
            inside = Block::other;
        } else if (inside != Block::none && line == "```") {
            last = inside;
            inside = Block::none;
        } else if (inside == Block::program) {
            examples.back().text += line + "\n";
        } else if (inside == Block::output) {
            examples.back().output += line + "\n";
        }
    }
    EXPECT_EQ(inside, Block::none) << "an example is not closed";
    return examples;
}

// A workspace whose include directory inc/ holds the library as installed for `machine`.
class CompileSpace {
public:
    explicit CompileSpace(install::Machine machine) {
        for (const install::DistFile& f : install::distributionStep(install::Step::includes)) {
            std::string installed(f.installed);
            installed.erase(0, installed.find('\\') + 1);
            space_.write("inc/" + installed,
                         readSource("dist/disk2/" + slashed(f.source(machine))));
        }
    }

    // The messages of the compiler's passes on `source` (empty when it checks clean), with the
    // status of each pass that did not end with 0; semantic's messages are in their coded form.
    std::string check(const std::string& source) const {
        space_.write("a.hv", source);
        const std::string report = pass("lexgram", {"a.hv", "a.tok", "a.ids", "-I", "inc/"});
        return report.empty() ? pass("semantic", {"a.tok", "a.ids", "a.chk"}) : report;
    }

    // What `source` writes when it is checked, built and run (status and standard error added
    // when they are not 0 and empty).
    std::string run(const std::string& source) const {
        const std::string report = check(source);
        if (!report.empty()) return report;
        const std::string built = pass("coder", {"a.chk", "a.exe"});
        if (!built.empty()) return built;
        return pass("goexec", {"=3000", "a.exe"});
    }

    std::vector<std::string> includeNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(space_.dir() / "inc"))
            names.push_back(entry.path().filename().string());
        return names;
    }

private:
    // One pass program's standard output and error, and its status when it is not 0.
    std::string pass(const std::string& program, const std::vector<std::string>& arguments) const {
        const int status = space_.run(program, arguments, program + ".out", program + ".err");
        std::string out, err;
        space_.read(program + ".out", out);
        space_.read(program + ".err", err);
        return out + err + (status == 0 ? "" : program + " status " + std::to_string(status) + "\n");
    }

    PassWorkspace space_{"docs-test-"};
};

TEST(LanguageReference, EveryProgramExampleChecksClean) {
    const std::vector<Example> examples = programExamples(readSource("docs/language.md"));
    ASSERT_FALSE(examples.empty());
    const CompileSpace space(install::Machine::ibm);
    for (const Example& e : examples)
        EXPECT_EQ(space.check(e.text), "")
            << "the example at docs/language.md line " << e.line << ":\n" << e.text;
}

TEST(LanguageReference, EveryProgramExampleWritesWhatTheTextShows) {
    const std::vector<Example> examples = programExamples(readSource("docs/language.md"));
    ASSERT_FALSE(examples.empty());
    const CompileSpace space(install::Machine::ibm);
    for (const Example& e : examples) {
        EXPECT_TRUE(e.hasOutput) << "the example at docs/language.md line " << e.line
                                 << " is not followed by its output";
        EXPECT_EQ(space.run(e.text), e.output)
            << "the example at docs/language.md line " << e.line << ":\n" << e.text;
    }
}

// Each row "| 42, 43 | text |" of the message table: the text faultmsg writes for each code,
// with "x" as the name in the codes that name an identifier.
TEST(LanguageReference, MessageTableQuotesTheMessages) {
    const std::string markdown = readSource("docs/language.md");
    std::istringstream in(markdown.substr(markdown.find("## 15. Messages")));
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.size() < 2 || line[0] != '|' || !std::isdigit(static_cast<unsigned char>(line[2])))
            continue;
        const std::size_t bar = line.find('|', 1);
        const std::string codes = line.substr(1, bar - 1);
        std::string text = line.substr(bar + 2);
        text.erase(text.find_last_not_of(" |") + 1);
        if (text.starts_with("a nesting limit")) continue;
        std::istringstream numbers(codes);
        for (long code; numbers >> code; numbers.ignore(1, ',')) {
            const faultmsg::Message* m = faultmsg::findMessage(code);
            ASSERT_NE(m, nullptr) << line;
            const std::string expected = faultmsg::namesIdentifier(*m)
                                             ? std::string(m->first) + "\"x\"" + std::string(m->second)
                                             : std::string(m->first);
            EXPECT_EQ(text, expected) << line;
            ++rows;
        }
    }
    EXPECT_GT(rows, 0);
}

TEST(Distribution, EveryIncludeFileChecksClean) {
    for (const install::Machine machine : {install::Machine::ibm, install::Machine::ti}) {
        const CompileSpace space(machine);
        const std::vector<std::string> names = space.includeNames();
        ASSERT_FALSE(names.empty());
        for (const std::string& name : names)
            EXPECT_EQ(space.check("include '%" + name + "'\n"), "")
                << name << (machine == install::Machine::ti ? " (TI-Pro)" : " (IBM PC)");
    }
}

TEST(Distribution, DemonstrationProgramsCheckClean) {
    const CompileSpace space(install::Machine::ibm);
    for (const char* demo : {"primes.hv", "buffer.hv"})
        EXPECT_EQ(space.check(readSource(std::string("dist/disk3/hvdemo/") + demo)), "") << demo;
}

}  // namespace
}  // namespace docs
