// Builders for the fixed command lines of the outside programs: each line is put together part
// by part, the text and the child's command side by side.
#include "editor/commandlines.h"

#include <utility>

namespace editor::commandlines {

namespace {

// Every part after the first is preceded by one blank in the text; redirection parts bring
// their own blanks.
class Builder {
public:
    // Words as typed (a command word with its options, the user's text, fixed words): split
    // by the child layer's rules, so a redirection word among them redirects as it reads.
    Builder& words(std::string_view typed) {
        separate();
        line_.text += typed;
        const dos::CommandLine part = dos::parseCommandLine(typed);
        if (!part.program.empty()) word(part.program);
        for (const std::string& argument : part.arguments) word(argument);
        if (!part.standardOutput.empty()) line_.command.standardOutput = part.standardOutput;
        if (part.errorToOutput) {
            line_.command.errorToOutput = true;
            line_.command.standardError.clear();
        } else if (!part.standardError.empty()) {
            line_.command.standardError = part.standardError;
            line_.command.errorToOutput = false;
        }
        if (part.malformed) line_.command.malformed = true;
        return *this;
    }

    // A file name: one word, whatever it holds.
    Builder& name(std::string_view file) {
        separate();
        line_.text += file;
        word(std::string(file));
        return *this;
    }

    // " > " file: standard output to the file.
    Builder& output(std::string_view file) {
        line_.text += " > ";
        line_.text += file;
        line_.command.standardOutput = file;
        return *this;
    }

    // " 2> " file: standard error to the file.
    Builder& errors(std::string_view file) {
        line_.text += " 2> ";
        line_.text += file;
        line_.command.standardError = file;
        line_.command.errorToOutput = false;
        return *this;
    }

    // " 2>&1": standard error where standard output goes.
    Builder& errorsToOutput() {
        line_.text += " 2>&1";
        line_.command.errorToOutput = true;
        line_.command.standardError.clear();
        return *this;
    }

    // " > nul: 2>&1": all output discarded.
    Builder& quiet() { return output("nul:").errorsToOutput(); }

    ChildLine done() { return std::move(line_); }

private:
    void separate() {
        if (started_) line_.text += ' ';
        started_ = true;
    }

    // The first word names the program, the others are its arguments.
    void word(std::string w) {
        if (named_) {
            line_.command.arguments.push_back(std::move(w));
        } else {
            line_.command.program = std::move(w);
            named_ = true;
        }
    }

    ChildLine line_;
    bool started_ = false;
    bool named_ = false;
};

}  // namespace

ChildLine removeWorkProgram(const Settings& s) {
    return Builder().words("rm -f").name(s.workProgram).quiet().done();
}

ChildLine copyProgramToWork(const Settings& s, std::string_view program) {
    return Builder().words("cp").name(program).name(s.workProgram).quiet().done();
}

ChildLine removeProgram(std::string_view program) {
    return Builder().words("rm -f").name(program).quiet().done();
}

ChildLine copyWorkToProgram(const Settings& s, std::string_view program) {
    return Builder().words("cp").name(s.workProgram).name(program).quiet().done();
}

ChildLine removeWorkFiles(const Settings& s) {
    return Builder()
        .words("rm -f")
        .name(s.workBase + ".k")
        .name(s.workBase + ".exe")
        .quiet()
        .done();
}

ChildLine compile(const Settings& s) {
    return Builder()
        .words(s.compileCommand)
        .words("-o")
        .name(s.workProgram)
        .name(s.workSource)
        .output(s.workErrors)
        .errorsToOutput()
        .done();
}

ChildLine paragraph(const Settings& s) {
    return Builder()
        .words(s.paragraphCommand)
        .words("-n77")
        .name(s.workSource)
        .errors(s.workErrors)
        .done();
}

ChildLine submit(const Settings& s, std::string_view rest) {
    return Builder().words("wes").name(s.workSource).words(rest).quiet().done();
}

ChildLine wel(const Settings& s) {
    return Builder().words("wel").name(s.workSource).quiet().done();
}

ChildLine run(const Settings& s, std::string_view arguments) {
    return Builder()
        .words("goexec =3000")
        .name(s.workProgram)
        .words(arguments)
        .errors(s.workErrors)
        .done();
}

ChildLine runDirect(const Settings& s, std::string_view arguments) {
    return Builder().name(s.workProgram).words(arguments).errors(s.workErrors).done();
}

}  // namespace editor::commandlines
