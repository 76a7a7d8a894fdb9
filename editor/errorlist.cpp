// The error list: reading an error file back (after a compile, a reformat or a run, for the
// messages file named at start-up, and again after the edit command when the last file named
// other files), attaching its messages to the lines they name, releasing them all, and the
// next-error command "E" / "N".
//
// Attaching follows the line rules of errorlist.h:
//   - a diagnostic of the work source or of the current file goes to the line it names
//     (line 0 to line 1, a number past the end to the last line), its message alone;
//   - a diagnostic of another file (an include file, whose name in the include directory is
//     shown as "%" and the rest) goes whole to the first line that contains both "include"
//     and that name, or to the last line;
//   - any other line goes whole to the last line.
// Messages keep the order of the file on each line. The current line ends on the lowest line
// that got a message.
#include "editor/errorlist.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>
#include <unordered_map>
#include <vector>

#include "editor/commands.h"
#include "platform/dos/files.h"

namespace editor {

namespace errorlist {

namespace {

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

constexpr std::string_view chatterStarts[] = {
    "phase", "Object Modules",         "Run File", "List File", "Libraries",
    "^C",    "Do not change diskette", "...",
};
constexpr std::string_view chatterWords[] = {
    "IBM", "Microsoft", "Eagle", "Compaq", "Tandy", "Texas Instruments", "(C)", "VM.TMP",
};

}  // namespace

bool isChatter(std::string_view line) {
    for (std::string_view start : chatterStarts)
        if (startsWith(line, start)) return true;
    for (std::string_view word : chatterWords)
        if (contains(line, word)) return true;
    return false;
}

bool startsProcessTable(std::string_view line) { return startsWith(line, "process\tmaxmem"); }

bool continuesProcessTable(std::string_view line) {
    if (line.size() < 8) return false;
    return startsWith(line, "-------\t") || contains(line, "\tterminated\t at line");
}

std::optional<Diagnostic> parseDiagnostic(std::string_view line) {
    constexpr std::string_view head = "Line ";
    if (!startsWith(line, head)) return std::nullopt;
    std::size_t i = head.size();
    std::int64_t number = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
        number = std::min<std::int64_t>(INT32_MAX, number * 10 + (line[i] - '0'));
        ++i;
    }
    if (i == head.size() || line.substr(i, 4) != " of ") return std::nullopt;
    Diagnostic d;
    d.line = static_cast<std::int32_t>(number);
    d.ofAt = i + 1;  // "Line " and digits hold no "of": this is the first one
    d.colonAt = line.find(": ");
    const std::size_t nameAt = d.ofAt + 3;
    if (d.colonAt == std::string_view::npos || d.colonAt <= nameAt) return std::nullopt;
    d.file = std::string(line.substr(nameAt, std::min(d.colonAt - nameAt, maxFileName)));
    return d;
}

}  // namespace errorlist

namespace {

// Lines of an open file, each without its line end (a carriage return before the line feed
// goes too) and cut to maxErrorLine characters; a line of any length is read through.
class ErrorFileReader {
public:
    explicit ErrorFileReader(int handle) : handle_(handle) {}

    bool next(std::string& line) {
        line.clear();
        bool any = false;
        for (;;) {
            if (pos_ == size_ && !fill()) break;
            any = true;
            const char c = buffer_[pos_++];
            if (c == '\n') break;
            if (line.size() <= errorlist::maxErrorLine) line.push_back(c);
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > errorlist::maxErrorLine) line.resize(errorlist::maxErrorLine);
        return any;
    }

    bool atEnd() { return pos_ == size_ && !fill(); }

private:
    bool fill() {
        if (ended_) return false;
        const long n = dos::readFile(handle_, buffer_, sizeof buffer_);
        if (n <= 0) {
            ended_ = true;
            return false;
        }
        size_ = static_cast<std::size_t>(n);
        pos_ = 0;
        return true;
    }

    int handle_;
    char buffer_[1 << 16];
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    bool ended_ = false;
};

void writeOut(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

void Editor::clearErrors() {
    for (LineRecord* line = &store.header; line != nullptr; line = line->next) {
        if (line->errors == nullptr) continue;
        store.releaseErrors(line);
        line->needsRedraw = true;
    }
    errorCount = 0;
    foreignErrors = false;
}

void Editor::readErrorFile(const std::string& name, bool processTable) {
    const int handle = dos::openFile(name, dos::Access::read, settings.linksFor(name));
    if (handle < 0) return;
    const std::int32_t fallback = store.currentNumber;
    std::int32_t first = INT32_MAX;
    errorCount = 0;

    // The last line, the lines found for other files' names, and the last record of each line
    // that got messages: thousands of messages cost no walks along the text.
    LineRecord* lastLine = &store.header;
    while (lastLine->next != nullptr) lastLine = lastLine->next;
    std::unordered_map<std::string, std::int32_t> includingLine;
    std::unordered_map<LineRecord*, ErrorRecord*> lastRecord;

    auto lineFor = [&](std::int32_t n) {
        if (n >= store.lineCount) return lastLine;
        store.gotoLine(n);
        return store.currentLine;
    };
    auto findIncluding = [&](const std::string& file) {
        auto found = includingLine.find(file);
        if (found != includingLine.end()) return found->second;
        std::int32_t n = 1;
        std::int32_t at = store.lineCount;
        for (const LineRecord* line = store.header.next; line != nullptr; line = line->next, ++n) {
            const std::string_view text = line->text;
            if (text.find("include") != std::string_view::npos &&
                text.find(file) != std::string_view::npos) {
                at = n;
                break;
            }
        }
        includingLine.emplace(file, at);
        return at;
    };

    ErrorFileReader reader(handle);
    std::string line;
    bool reading = reader.next(line);
    while (reading) {
        if (processTable && errorlist::startsProcessTable(line)) {
            writeOut(processTableOutput, line + "\n");
            bool ended = false;
            while (!reader.atEnd()) {
                reader.next(line);
                if (!errorlist::continuesProcessTable(line)) {
                    ended = true;
                    break;
                }
                writeOut(processTableOutput, line + "\n");
            }
            // The line that ended the table is dropped.
            if (!ended || !reader.next(line)) break;
        }
        if (!line.empty() && line.size() < errorlist::padLength)
            line.append(errorlist::padLength, ' ');
        if (line.empty() || errorlist::isChatter(line)) {
            reading = reader.next(line);
            continue;
        }

        std::int32_t n = store.lineCount;
        std::string message = line;
        if (std::optional<errorlist::Diagnostic> d = errorlist::parseDiagnostic(line)) {
            std::string file = d->file;
            const std::string& include = settings.includeDirectory;
            if (!include.empty() && file.compare(0, include.size(), include) == 0) {
                file = "%" + file.substr(include.size());
                line = line.substr(0, d->ofAt + 3) + file + line.substr(d->colonAt);
                message = line;
            }
            if (file == settings.workSource || (!fileName.empty() && file == fileName)) {
                n = std::max(d->line, 1);
                message = line.substr(line.find(": ") + 2);
            } else {
                n = findIncluding(file);
                foreignErrors = true;
            }
        }
        if (message.size() > maxErrorText) message.resize(maxErrorText);

        ErrorRecord* record = errorCount < errorlist::maxMessages ? store.newError() : nullptr;
        if (record == nullptr) {
            window.showError("?out of space");
            break;
        }
        record->text = std::move(message);
        record->next = nullptr;
        n = std::min(n, store.lineCount);
        first = std::min(first, n);
        ++errorCount;

        LineRecord* target = lineFor(n);
        ErrorRecord*& tail = lastRecord[target];
        if (target->errors == nullptr) {
            target->errors = record;
            target->needsRedraw = true;
        } else {
            if (tail == nullptr)
                for (tail = target->errors; tail->next != nullptr;) tail = tail->next;
            tail->next = record;
        }
        tail = record;
        reading = reader.next(line);
    }
    dos::closeFile(handle);

    store.gotoLine(errorCount > 0 ? first : fallback);
    if (!processTable) window.updateWindow();
}

void Editor::nextError() {
    const std::int32_t start = store.currentNumber;
    while (store.currentLine->next != nullptr) {
        store.currentLine = store.currentLine->next;
        ++store.currentNumber;
        if (store.currentLine->errors != nullptr) break;
    }
    if (store.currentLine->errors == nullptr) {
        store.gotoLine(start);
        window.moveCurrentMarker();
        window.showError("?no more errors");
        return;
    }
    window.moveCurrentMarker();
    window.showLineMessages();
}

}  // namespace editor
