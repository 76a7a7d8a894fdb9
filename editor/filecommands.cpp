// The file commands "e" (edit), "r" (read), "w" (write), "f" (file name) and "q" (quit), and
// the rule that keeps a compiled program beside its source: "e" takes a program file that is
// not older than the source as the current work program, "q" leaves the work program there.
#include <string>

#include "editor/commandlines.h"
#include "editor/commands.h"
#include "editor/filenames.h"
#include "platform/dos/files.h"

namespace editor {

namespace {

// Drops the command letter and takes the file name; false (after "?bad file name") when
// characters are left over.
bool takeName(std::string& buffer, screen::Window& window, std::string& name) {
    buffer.erase(0, 1);
    name = takeFileName(buffer);
    if (!buffer.empty()) {
        window.showError("?bad file name");
        return false;
    }
    return true;
}

}  // namespace

// The text stays unwritten after the refusal: only the very next command, "e" or "q" again,
// goes ahead; after any other command they refuse once more.
bool Editor::refuseUnwritten() {
    if (!store.textModified || store.lineCount == 0) return false;
    if (noWriteRefusedAt != 0 && noWriteRefusedAt + 1 == commandNumber) return false;
    window.showError("?no write");
    window.showMessage(fileName);
    noWriteRefusedAt = commandNumber;
    return true;
}

void Editor::editCommand() {
    std::string name;
    if (!takeName(commandBuffer, window, name)) return;
    if (refuseUnwritten()) {
        if (!name.empty()) alternateFileName = name;
        return;
    }
    if (!name.empty()) {
        alternateFileName = fileName;
        fileName = name;
    } else if (!alternateFileName.empty()) {
        std::swap(fileName, alternateFileName);
    }
    if (fileName.empty()) {
        window.showError("?no file name");
        return;
    }
    window.resetWindow();  // the window must not look at the lines freed here
    store.emptyText();
    // The empty text's frame is drawn before reading, so that the reports of the read
    // ("?new file" above all) are not wiped by the frame drawn for an empty window.
    window.updateWindow();
    readFile(fileName, true);
    window.resetWindow();
    window.updateWindow();
    window.showMessage(statusText);
    store.textModified = false;

    const std::string program = programFileName(fileName);
    const auto sourceTime = dos::modificationTime(fileName);
    const auto programTime = dos::modificationTime(program);
    store.programCurrent = false;
    if (sourceTime && programTime && *programTime >= *sourceTime) {
        runCommandLine(commandlines::removeWorkProgram(settings));
        store.programCurrent =
            runCommandLine(commandlines::copyProgramToWork(settings, program)) == 0;
    }
    // The last error file named other files: read it again, so that its messages about this
    // file attach to its lines.
    if (foreignErrors) {
        readErrorFile(settings.workErrors, false);
        window.showLineMessages();
    }
}

void Editor::readFileCommand() {
    std::string name;
    if (!takeName(commandBuffer, window, name)) return;
    if (name.empty()) {
        window.showError("?no file name");
        return;
    }
    // A file that cannot be read leaves everything as it was, the change flags too.
    if (!readFile(name, false)) return;
    store.gotoLine(range.first + 1);
    window.resetWindow();
    window.updateWindow();
    window.showMessage(statusText);
    store.textModified = true;
    store.programCurrent = false;
    window.showLineMessages();
}

void Editor::writeCommand() {
    std::string name;
    if (!takeName(commandBuffer, window, name)) return;
    if (!range.given) {
        range.first = 1;
        range.last = store.lineCount;
    }
    bool written = false;
    std::string target;
    if (!name.empty()) {
        if (fileName.empty()) fileName = name;
        target = name;
        written = writeRange(name);
    } else if (!fileName.empty()) {
        target = fileName;
        written = writeRange(fileName);
    } else {
        window.showError("?no file name");
    }
    if (!written) return;
    if (range.first == 1 && range.last == store.lineCount) {
        store.textModified = false;
    } else if (dos::sameFile(target, fileName)) {
        // Part of the text over the text's own file: the file no longer holds the text, so
        // "q" and "e" must refuse once, as after any change.
        store.textModified = true;
    }
}

void Editor::fileCommand() {
    std::string name;
    if (!takeName(commandBuffer, window, name)) return;
    if (!name.empty()) {
        fileName = name;
        store.textModified = true;
    } else if (!fileName.empty()) {
        window.showMessage(fileName);
    } else {
        window.showError("?no file name");
    }
}

void Editor::quitCommand() {
    if (refuseUnwritten()) {
        commandBuffer.assign(1, ' ');
        return;
    }
    if (store.programCurrent && !fileName.empty()) {
        const std::string program = programFileName(fileName);
        runCommandLine(commandlines::removeProgram(program));
        runCommandLine(commandlines::copyWorkToProgram(settings, program));
    }
    runCommandLine(commandlines::removeWorkFiles(settings));
    commandBuffer.assign(1, 'Q');
}

}  // namespace editor
