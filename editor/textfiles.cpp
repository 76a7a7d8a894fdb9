// readFile and writeRange: the only ways text moves between files and the line store.
//
// Files are DOS text: a line ends with a line feed, with or without a carriage return before
// it; lines are written with carriage return and line feed. A final line without a line end is
// read like any other. Tabs are expanded on reading and leading blanks compressed on writing.
// Nothing of a file line of any length is cut: what does not fit a stored line is split into
// further stored lines.
#include <new>
#include <string>

#include "editor/commands.h"
#include "editor/textform.h"
#include "platform/dos/files.h"
#include "platform/dos/replacefile.h"
#include "platform/dos/textlines.h"

namespace editor {

bool Editor::readFile(const std::string& name, bool reportNew) {
    const bool work = name == settings.workSource;
    // The work files live in a directory that other users may share: never through a link.
    const int handle = dos::openWithoutWaiting(name, dos::Access::read, settings.linksFor(name));
    statusText.clear();
    if (handle < 0) {
        // Only a name with nothing behind it is a new file; a directory, pipe or unreadable
        // file is there and cannot be read.
        window.showError(reportNew && !dos::fileExists(name) ? "?new file" : "?can't read file");
        return false;
    }
    if (!work) window.showMessage(name + " : ");
    const std::int32_t countBefore = store.lineCount;
    store.gotoLine(range.first);

    // A file line arrives in pieces; what is not stored yet waits in `rest`, tabs expanded.
    // A stored line is cut from it as soon as it holds more than a stored line, since the split
    // looks no further than that: a line of any length is read in bounded memory.
    std::int32_t added = 0;
    // `text` as a new line after the current one, made current; false when out of space.
    auto storeLine = [&](std::string_view text) {
        LineRecord* line = store.newLine();
        if (line != nullptr && !store.setText(line, text)) {
            store.freeLine(line);
            store.outOfSpace = true;
            line = nullptr;
        }
        if (line == nullptr) {
            window.showError("?out of space");
            return false;
        }
        line->needsRedraw = false;
        store.insertAfter(store.currentLine, line);
        store.currentLine = line;
        ++store.currentNumber;
        ++added;
        return true;
    };
    bool stop = false;
    try {
        dos::TextLineReader reader(handle);
        std::string_view piece;
        bool lineEnds = false;
        std::string rest;
        std::size_t column = 0;  // of the file line's next character, after expansion
        while (!stop && reader.nextPiece(piece, lineEnds)) {
            if (lineEnds && rest.empty() && column == 0 && piece.size() <= maxLineText &&
                piece.find('\t') == std::string_view::npos) {
                stop = !storeLine(piece);  // the common line: whole, short, no tab
                continue;
            }
            if (piece.find('\t') != std::string_view::npos) {
                const std::string expanded = expandTabs(piece, column);
                rest += expanded;
                column += expanded.size();
            } else {
                rest += piece;
                column += piece.size();
            }
            std::size_t from = 0;
            while (rest.size() - from > maxLineText) {
                const std::string_view text = std::string_view(rest).substr(from);
                const std::size_t cut = splitPosition(text);
                if (!storeLine(text.substr(0, cut))) {
                    stop = true;
                    break;
                }
                window.showError("?lines too long (split)");
                from += cut;
            }
            rest.erase(0, from);
            if (stop || !lineEnds) continue;
            stop = !storeLine(rest);
            rest.clear();
            column = 0;
        }
    } catch (const std::bad_alloc&) {
        window.showError("?out of space");  // the lines read so far stay, and are counted
    }
    dos::closeFile(handle);
    if (!work) statusText = name + " : " + std::to_string(added) + " lines";
    if (countBefore == 0 && store.lineCount > 0) store.gotoLine(1);
    return true;
}

bool Editor::writeRange(const std::string& name) {
    dos::ReplacingFile file;
    if (!file.open(name, settings.linksFor(name))) {
        window.showError("?can't write file");
        return false;
    }
    const bool work = name == settings.workSource;
    if (!work) window.showMessage(name + " : ");

    LineRecord* const savedLine = store.currentLine;
    const std::int32_t savedNumber = store.currentNumber;
    std::int32_t written = 0;
    bool ok = true;
    if (store.lineCount > 0) {
        store.gotoLine(range.first);
        const LineRecord* line = store.currentLine;
        std::string out;
        for (std::int32_t n = store.currentNumber; line != nullptr && ok; ++n) {
            const std::string_view text = line->text;
            if (!text.empty() && text[0] == ' ')
                out = compressIndent(text);
            else
                out.assign(text);
            out += "\r\n";
            ok = file.write(out);
            ++written;
            if (n >= range.last) break;
            line = line->next;
        }
    }
    store.currentLine = savedLine;
    store.currentNumber = savedNumber;
    if (!ok || !file.commit()) {
        window.showError("?can't write file");
        return false;
    }
    if (!work) window.showMessage(name + " : " + std::to_string(written) + " lines");
    return true;
}

}  // namespace editor
