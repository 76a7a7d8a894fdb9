// readFile and writeRange: the only ways text moves between files and the line store.
//
// Files are DOS text: a line ends with a line feed, with or without a carriage return before
// it; lines are written with carriage return and line feed. A final line without a line end is
// read like any other. Tabs are expanded on reading and leading blanks compressed on writing.
// A file line of any length is read whole, so nothing is cut: what does not fit a stored line
// is split into further stored lines.
#include <cstring>
#include <string>
#include <vector>

#include "editor/commands.h"
#include "editor/textform.h"
#include "platform/dos/files.h"
#include "platform/dos/replacefile.h"

namespace editor {

namespace {

constexpr std::size_t readChunk = 1 << 18;

// Physical lines of an open file, read in large chunks.
class LineReader {
public:
    explicit LineReader(int handle) : handle_(handle), buffer_(readChunk) {}

    // The next line without its line end; false at the end of the file (or on a read error,
    // which ends the file there).
    bool next(std::string_view& line) {
        carry_.clear();
        for (;;) {
            if (pos_ < size_) {
                const char* start = buffer_.data() + pos_;
                const auto* nl = static_cast<const char*>(std::memchr(start, '\n', size_ - pos_));
                if (nl != nullptr) {
                    const std::size_t length = static_cast<std::size_t>(nl - start);
                    pos_ += length + 1;
                    if (carry_.empty()) {
                        line = trimReturn(std::string_view(start, length));
                    } else {
                        carry_.append(start, length);
                        line = trimReturn(carry_);
                    }
                    return true;
                }
                carry_.append(start, size_ - pos_);
                pos_ = size_;
            }
            if (atEnd_) break;
            const long n = dos::readFile(handle_, buffer_.data(), buffer_.size());
            if (n <= 0) {
                atEnd_ = true;
                break;
            }
            size_ = static_cast<std::size_t>(n);
            pos_ = 0;
            if (size_ < buffer_.size()) atEnd_ = true;
        }
        if (carry_.empty()) return false;
        line = trimReturn(carry_);
        return true;
    }

private:
    static std::string_view trimReturn(std::string_view line) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    }

    int handle_;
    std::vector<char> buffer_;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    bool atEnd_ = false;
    std::string carry_;  // a line that crosses a chunk boundary
};

}  // namespace

bool Editor::readFile(const std::string& name, bool reportNew) {
    const int handle = dos::openFile(name, dos::Access::read);
    statusText.clear();
    if (handle < 0) {
        window.showError(reportNew ? "?new file" : "?can't read file");
        return false;
    }
    const bool work = name == settings.workSource;
    if (!work) window.showMessage(name + " : ");
    const std::int32_t countBefore = store.lineCount;
    store.gotoLine(range.first);

    LineReader reader(handle);
    std::string_view fileLine;
    std::string expanded;
    std::int32_t added = 0;
    bool stop = false;
    while (!stop && reader.next(fileLine)) {
        std::string_view rest = fileLine;
        if (fileLine.find('\t') != std::string_view::npos) {
            expanded = expandTabs(fileLine);
            rest = expanded;
        }
        for (;;) {
            LineRecord* line = store.newLine();
            const std::size_t piece = rest.size() > maxLineText ? splitPosition(rest) : rest.size();
            if (line != nullptr && !store.setText(line, rest.substr(0, piece))) {
                store.freeLine(line);
                store.outOfSpace = true;
                line = nullptr;
            }
            if (line == nullptr) {
                window.showError("?out of space");
                stop = true;
                break;
            }
            line->needsRedraw = false;
            store.insertAfter(store.currentLine, line);
            store.currentLine = line;
            ++store.currentNumber;
            ++added;
            if (rest.size() <= maxLineText) break;
            window.showError("?lines too long (split)");
            rest.remove_prefix(piece);
        }
    }
    dos::closeFile(handle);
    if (!work) statusText = name + " : " + std::to_string(added) + " lines";
    if (countBefore == 0 && store.lineCount > 0) store.gotoLine(1);
    return true;
}

bool Editor::writeRange(const std::string& name) {
    dos::ReplacingFile file;
    if (!file.open(name)) {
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
