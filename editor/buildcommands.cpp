// The commands that hand the text to outside programs: "C" compiles it, "P" reformats it and
// takes the result back, "S" submits it, "L" passes it to wel, "R" runs the compiled program.
// The first four write lines 1..lineCount to the work source first; a work source that cannot
// be written stops them (after "?can't write file"), so nothing is built from, or read back
// from, a stale file. All notices go to the command row.
//
// Flags: "C" sets programCurrent when the driver's status is 0 and clears it otherwise; "P"
// sets textModified when it replaced the text; "S", "L" and "R" change neither.
#include <string>

#include "editor/commandlines.h"
#include "editor/commands.h"
#include "platform/dos/files.h"
#include "platform/dos/textlines.h"

namespace editor {

namespace {

// The text after the command letter, leading blanks removed.
std::string argumentText(const std::string& buffer) {
    const std::size_t start = buffer.find_first_not_of(' ', 1);
    return start == std::string::npos ? std::string() : buffer.substr(start);
}

// "." puts the command word back to its default, any other text replaces it, nothing keeps it.
void takeCommandWord(const std::string& buffer, std::string& word, const char* fallback) {
    const std::string argument = argumentText(buffer);
    if (argument == ".")
        word = fallback;
    else if (!argument.empty())
        word = argument;
}

// The first word of a command word: the program it starts.
std::string programWord(const std::string& command) {
    const std::size_t start = command.find_first_not_of(' ');
    if (start == std::string::npos) return {};
    return command.substr(start, command.find(' ', start) - start);
}

std::string countNotice(std::int32_t count, const char* one, const char* many) {
    return count == 1 ? std::string("1 error detected") + one
                      : std::to_string(count) + " errors detected" + many;
}

}  // namespace

bool Editor::writeWorkSource() {
    range.first = 1;
    range.last = store.lineCount;
    return writeRange(settings.workSource);
}

void Editor::compile() {
    takeCommandWord(commandBuffer, settings.compileCommand, "hvc");
    if (!writeWorkSource()) return;
    clearErrors();
    window.showError("Wait");
    runCommandLine(commandlines::removeWorkProgram(settings));
    const int status = runCommandLine(commandlines::compile(settings));
    readErrorFile(settings.workErrors, false);
    if (status > 0) {
        if (errorCount > 0)
            window.showError(countNotice(errorCount, " (serious)", " (some serious)"));
        else if (status == 127)
            window.showError("?can't start " + programWord(settings.compileCommand));
        else
            window.showError("?compile failed, status " + std::to_string(status));
        store.programCurrent = false;
    } else {
        if (errorCount > 0)
            window.showError(countNotice(errorCount, " (not serious)", " (none serious)"));
        else
            window.showError("Done");
        store.programCurrent = true;
    }
    window.showLineMessages();
}

void Editor::paragraph() {
    takeCommandWord(commandBuffer, settings.paragraphCommand, "hvp");
    if (!writeWorkSource()) return;
    clearErrors();
    window.showError("Wait");
    const int status = runCommandLine(commandlines::paragraph(settings));
    readErrorFile(settings.workErrors, false);
    if (errorCount > 0) {
        window.showError(countNotice(errorCount, "", ""));
        window.showLineMessages();
        return;
    }
    // A paragrapher that failed without a message, or left no readable source or an empty one,
    // leaves the text as it was.
    if (status != 0) {
        if (status == 127)
            window.showError("?can't start " + programWord(settings.paragraphCommand));
        else
            window.showError("?reformat failed, status " + std::to_string(status));
        return;
    }
    const int check = dos::openFile(settings.workSource, dos::Access::read,
                                    settings.linksFor(settings.workSource));
    if (check < 0) {
        window.showError("?can't read file");
        return;
    }
    // No line back for a text that had lines is a paragrapher that failed silently.
    std::string_view first;
    bool lineEnds = false;
    const bool hasLine = dos::TextLineReader(check, false, 2).nextPiece(first, lineEnds);
    dos::closeFile(check);
    if (!hasLine && store.lineCount > 0) {
        window.showError("?reformat failed");
        return;
    }

    const std::int32_t keep = store.currentNumber;
    window.resetWindow();  // the window must not look at the lines freed here
    store.emptyText();
    range.first = 0;
    readFile(settings.workSource, false);
    store.gotoLine(keep);
    window.resetWindow();
    window.updateWindow();
    window.showMessage(statusText);
    store.textModified = true;
    window.showError("Done");
}

void Editor::submit() {
    const std::string rest = argumentText(commandBuffer);
    if (!writeWorkSource()) return;
    window.showError("Wait");
    const int status = runCommandLine(commandlines::submit(settings, rest));
    window.showError(status == 0 ? "Done" : "Submit failed due to errors");
}

void Editor::wel() {
    if (!writeWorkSource()) return;
    window.showError("Wait");
    runCommandLine(commandlines::wel(settings));
    window.showError("Done");
}

void Editor::runProgram() {
    const std::string arguments = commandBuffer.substr(1);
    if (!store.programCurrent) {
        window.showError("?must compile first");
        return;
    }
    window.releaseScreen();
    clearErrors();
    const bool direct = fileName.size() >= 2 && fileName.ends_with(".k");
    const int status = runCommandLine(direct ? commandlines::runDirect(settings, arguments)
                                             : commandlines::run(settings, arguments));
    if (status == 127) window.showError("run failed.  possible file open error");
    readErrorFile(settings.workErrors, true);
    if (const ErrorRecord* first = store.currentLine->errors) {
        window.showMessage("Line " + std::to_string(store.currentNumber) + " : " + first->text);
    }
    window.waitForReturn();
    window.showLineMessages();
}

}  // namespace editor
