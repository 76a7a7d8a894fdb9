// Fuzz target: the error-file reader on a text and an error file of any content.
// The input is split at its first "\x00\x01\x02" mark: the part before it is the text in the
// line store (one line per line feed, each cut to the line length), the part after it the
// error file (no mark: an empty text and the whole input as the error file). The file is read
// without and with the process table; after each reading the store's invariants must hold,
// every message must fit, the count must match the records attached, and the next-error
// command must walk the text and stop; clearErrors must leave no message behind.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "editor/commands.h"
#include "editor/settings.h"
#include "platform/bios/backend.h"
#include "platform/bios/keys.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

// Every key is Esc: a more prompt stops at once.
class EscapeBackend : public bios::Backend {
public:
    bios::KeyWord waitKey(const bios::TextScreen&) override { return bios::key::escape; }
    bool keyWaiting() override { return false; }
};

std::int32_t countRecords(const editor::LineStore& store) {
    std::int32_t n = 0;
    for (const editor::LineRecord* line = &store.header; line != nullptr; line = line->next)
        for (const editor::ErrorRecord* e = line->errors; e != nullptr; e = e->next) {
            if (e->text.size() > editor::maxErrorText) std::abort();
            ++n;
        }
    return n;
}

void check(editor::Editor& ed) {
    if (!ed.store.checkInvariants().empty()) std::abort();
    if (countRecords(ed.store) != ed.errorCount) std::abort();
    if (ed.store.currentNumber < 0 || ed.store.currentNumber > ed.store.lineCount) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enterScratchDirectory("errorfile-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Split parts = fuzz::splitAtMark(data, size);
    fuzz::writeFile("wn000.err", data + parts.secondStart, size - parts.secondStart);

    EscapeBackend backend;
    auto ed = std::make_unique<editor::Editor>(
        backend, editor::buildSettings("c:\\varisk", editor::SettingsVariables{}));
    ed->terminal.initTerminal();
    ed->window.startScreen();
    ed->fileName = "a.hv";
    const std::string_view text(reinterpret_cast<const char*>(data), parts.firstEnd);
    editor::LineRecord* where = &ed->store.header;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        editor::LineRecord* line = ed->store.newLine();
        ed->store.setText(line, text.substr(start, std::min(end - start, editor::maxLineText)));
        ed->store.insertAfter(where, line);
        where = line;
        start = end + 1;
    }
    ed->store.gotoLine(1);
    ed->window.updateWindow();

    const int null = ::open("/dev/null", O_WRONLY);
    ed->processTableOutput = null;
    for (bool processTable : {false, true}) {
        ed->clearErrors();
        ed->readErrorFile("wn000.err", processTable);
        check(*ed);
        ed->window.updateWindow();
        // The next-error command ends on the last line with messages within lineCount steps.
        ed->store.gotoLine(1);
        for (std::int32_t steps = 0; steps <= ed->store.lineCount; ++steps) {
            const std::int32_t before = ed->store.currentNumber;
            ed->commandBuffer = "E";
            ed->nextError();
            if (ed->store.currentNumber == before) break;
            if (ed->store.currentNumber < before || ed->store.currentLine->errors == nullptr)
                std::abort();
        }
        check(*ed);
    }
    ed->clearErrors();
    if (countRecords(ed->store) != 0 || ed->foreignErrors) std::abort();
    ::close(null);
    return 0;
}
