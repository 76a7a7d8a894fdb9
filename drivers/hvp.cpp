// hvp.com, the stand-in for the paragrapher driver:
//   hvp [-nWIDTH] source
// It runs the paragrapher reflow on the source with the width option ("-n77" from the
// environment) and rewrites the source in place with reflow's output only when reflow
// succeeded: status 0 and no diagnostic. Diagnostic lines (which reflow writes to standard
// output between the program's lines, or to standard error) all end on standard error, never
// in the rewritten source; otherwise the source is left as it was. The status is 0 when the
// source was rewritten, else 1 (2 for a bad command line). When reflow is not there, one line
// on standard error says that it is not built; a source the user may not write is refused
// before reflow runs. Neither reflow's output nor the new text is ever held whole: both are
// streamed through files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/passprograms.h"
#include "platform/dos/names.h"
#include "platform/dos/replacefile.h"

namespace {

// "Line ", digits, " of ", a name and ": ", or the abort line: a line reflow reports on.
bool isDiagnostic(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line == "*** Processing aborted") return true;
    if (line.substr(0, 5) != "Line ") return false;
    std::size_t i = 5;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    if (i == 5 || line.substr(i, 4) != " of ") return false;
    return line.find(": ", i + 4) != std::string_view::npos;
}

// A scratch file beside `path`, open for reading and writing, its name already removed: nothing
// is left of it however hvp ends.
int scratchBeside(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    std::string name =
        (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ".hvpXXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
    return fd;
}

// A source hvp may not put a new text in place of: one the user may not write.
bool mayNotWrite(const std::string& hostSource) {
    struct stat st {};
    return ::stat(hostSource.c_str(), &st) == 0 && ::access(hostSource.c_str(), W_OK) != 0;
}

// No diagnostic line is longer than this; a longer line is the program's, and is passed on
// without being held whole.
constexpr std::size_t longestDiagnostic = 4096;

// Reads reflow's output from `fd` a block at a time: diagnostic lines go to standard error,
// the program's lines to `program` (when it is open). True when all was read; `diagnostics`
// tells whether there was any.
bool splitOutput(int fd, dos::ReplacingFile* program, bool& diagnostics) {
    std::string held;        // the start of a line that may be a diagnostic
    bool passing = false;    // within a line too long to be one
    auto lineOfProgram = [&](std::string_view text) {
        if (program != nullptr) program->write(text);
    };
    auto endLine = [&](std::string_view line) {
        const std::string_view bare = line.substr(0, line.size() - (line.back() == '\n' ? 1 : 0));
        if (!isDiagnostic(bare)) {
            lineOfProgram(line);
            return;
        }
        diagnostics = true;
        std::fwrite(bare.data(), 1, bare.size(), stderr);
        std::fputc('\n', stderr);
    };
    char block[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        std::string_view rest(block, static_cast<std::size_t>(n));
        while (!rest.empty()) {
            const std::size_t lineFeed = rest.find('\n');
            const std::string_view piece =
                rest.substr(0, lineFeed == std::string_view::npos ? rest.size() : lineFeed + 1);
            rest.remove_prefix(piece.size());
            const bool ended = piece.back() == '\n';
            if (passing) {
                lineOfProgram(piece);
                passing = !ended;
            } else if (ended && held.empty()) {
                endLine(piece);
            } else {
                held.append(piece);
                if (ended) {
                    endLine(held);
                    held.clear();
                } else if (held.size() > longestDiagnostic) {
                    lineOfProgram(held);
                    held.clear();
                    passing = true;
                }
            }
        }
    }
    if (!held.empty()) endLine(held);
    return true;
}

int fail(const std::string& why) {
    std::fprintf(stderr, "hvp: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string source, width;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word.substr(0, 2) == "-n") {
            width = word;
        } else if (!word.empty() && word[0] == '-') {
            std::fprintf(stderr, "hvp: unknown option %s\n", argv[i]);
            return 2;
        } else if (source.empty()) {
            source = word;
        } else {
            std::fprintf(stderr, "hvp: more than one source named: %s\n", argv[i]);
            return 2;
        }
    }
    if (source.empty()) {
        std::fprintf(stderr, "hvp: usage: hvp [-nWIDTH] source\n");
        return 2;
    }
    const std::string reflow = drivers::findPassProgram("reflow");
    if (reflow.empty()) {
        return fail("reflow is not built (looked for " + drivers::searchedPlaces("reflow") + "); " +
                    source + " left unchanged");
    }

    const std::string hostSource = dos::hostPath(source);
    if (mayNotWrite(hostSource)) return fail(source + " may not be written; left unchanged");
    const int output = scratchBeside(hostSource);
    if (output < 0) return fail("cannot make a scratch file beside " + source);
    std::vector<std::string> arguments = {source};
    if (!width.empty()) arguments.push_back(width);
    std::fflush(nullptr);
    const int status = drivers::runPass(reflow, arguments, output);
    if (status == 127) {
        ::close(output);
        return fail("cannot start reflow (" + reflow + "); " + source + " left unchanged");
    }

    // The rewritten source is written beside the old one as reflow's output is read, and takes
    // its place whole (with its permissions, through a link its target) only when reflow
    // succeeded and reported nothing.
    dos::ReplacingFile rewritten;
    errno = 0;
    const bool opened = status == 0 && rewritten.open(source);
    const int openError = errno;
    bool diagnostics = false;
    ::lseek(output, 0, SEEK_SET);
    const bool read = splitOutput(output, opened ? &rewritten : nullptr, diagnostics);
    ::close(output);
    std::fflush(stderr);
    if (!read) return fail("cannot read reflow's output; " + source + " left unchanged");
    if (status != 0 || diagnostics) {
        if (!diagnostics && status != 1)
            return fail("reflow ended with status " + std::to_string(status) + "; " + source +
                        " left unchanged");
        return 1;
    }
    if (!opened) {
        return fail("cannot rewrite " + source + ": " +
                    (openError != 0 ? std::strerror(openError) : "not a file"));
    }
    if (!rewritten.commit())
        return fail("cannot rewrite " + source + ": " + std::strerror(errno));
    return 0;
}
