// Fuzz target: the environment in process, on a file it reads and a key sequence.
// The input is split at its first "\x00\x01\x02" mark: the part before it is the file the
// environment is started on, the part after it a key script in the WENKEYS notation (no mark:
// no file, the whole input as keys). When the keys run out the run ends, as a headless run does;
// then, still in the session, the file is shown through the pager with the same keys again.
// Whenever the program waits for a key (so after every command, and inside the commands that
// read keys) the line store must hold its invariants, and no line of the text or of the saved
// lines may be longer than 100 characters; a broken store aborts the run.
// Built twice, with the IBM PC and with the TI Professional terminal layer.
// Every run gets a fresh program object and a fresh drive tree (drive c, c:\varisk\tmp).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/commands.h"
#include "editor/linestore.h"
#include "editor/settings.h"
#include "platform/bios/backend.h"
#include "platform/bios/keyscript.h"
#include "platform/bios/programend.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

namespace fs = std::filesystem;

struct KeysExhausted {};

[[noreturn]] void storeBroken(const std::string& what) {
    std::fprintf(stderr, "line store broken: %s\n", what.c_str());
    std::abort();
}

void checkStore(const editor::LineStore& store) {
    const std::string broken = store.checkInvariants();
    if (!broken.empty()) storeBroken(broken);
    for (const editor::LineRecord* r = store.header.next; r != nullptr; r = r->next)
        if (r->text.size() > editor::maxLineText) storeBroken("a line over 100 characters");
    for (const editor::LineRecord* r = store.savedLines; r != nullptr; r = r->next)
        if (r->text.size() > editor::maxLineText) storeBroken("a saved line over 100 characters");
}

// Keys from a list; the end of the list ends the run. Before handing out a key it checks the
// store it watches.
class ScriptBackend : public bios::Backend {
public:
    explicit ScriptBackend(std::vector<bios::KeyWord> keys) : keys_(std::move(keys)) {}
    bios::KeyWord waitKey(const bios::TextScreen&) override {
        if (store_ != nullptr) checkStore(*store_);
        if (next_ == keys_.size()) throw KeysExhausted{};
        return keys_[next_++];
    }
    bool keyWaiting() override { return false; }
    void restart() { next_ = 0; }
    void watch(const editor::LineStore* store) { store_ = store; }

private:
    std::vector<bios::KeyWord> keys_;
    std::size_t next_ = 0;
    const editor::LineStore* store_ = nullptr;
};

std::string& scratch() {
    static std::string directory = fuzz::enterScratchDirectory("editor-fuzz");
    return directory;
}

void freshTree() {
    const std::string& root = scratch();
    std::error_code ignored;
    fs::remove_all(root + "drives", ignored);
    fs::remove_all(root + "work", ignored);
    fs::create_directories(root + "drives/c/varisk/tmp");
    fs::create_directories(root + "work/sub");
    fs::create_directories(root + "path");
    if (chdir((root + "work").c_str()) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string& root = scratch();
    setenv("HVDRIVES", (root + "drives").c_str(), 1);
    setenv("PATH", (root + "path").c_str(), 1);  // no outside program can be found
    setenv("HOME", root.c_str(), 1);
    unsetenv("HVCINC");
    unsetenv("WENHLP");
    unsetenv("HVCTMP");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Split parts = fuzz::splitAtMark(data, size);
    const std::size_t split = parts.firstEnd;
    const std::size_t keysStart = parts.secondStart;
    freshTree();
    std::vector<std::string> arguments;
    if (keysStart > 0) {
        fuzz::writeFile("a.hv", data, split);
        arguments.push_back("a.hv");
    }
    const std::string_view script(reinterpret_cast<const char*>(data + keysStart),
                                  size - keysStart);
    if (script.size() > 4000) return -1;  // keep runs short; long scripts add little

    ScriptBackend backend(bios::parseKeyScript(script));
    auto settings = editor::buildSettings("c:\\varisk", editor::SettingsVariables{});
    auto program = std::make_unique<editor::Editor>(backend, std::move(settings));
    backend.watch(&program->store);
    try {
        program->run(arguments);
        return 0;
    } catch (const KeysExhausted&) {
    } catch (const bios::ProgramEnd&) {
        return 0;  // an interrupt key in cooked mode ended the run
    }
    checkStore(program->store);
    // Still in the session: page the file (the help command's pager) with the same keys.
    backend.restart();
    try {
        program->window.showFilePaged(keysStart > 0 ? "a.hv" : "nothere");
    } catch (const KeysExhausted&) {}
    return 0;
}
