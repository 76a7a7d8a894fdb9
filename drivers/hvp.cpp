// hvp.com, the stand-in for the paragrapher driver:
//   hvp [-nWIDTH] source
// It runs the paragrapher reflow on the source with the width option ("-n77" from the
// environment) and rewrites the source in place with reflow's output only when reflow
// succeeded: status 0 and no diagnostic. Diagnostic lines (which reflow writes to standard
// output between the program's lines, or to standard error) all end on standard error, never
// in the rewritten source; otherwise the source is left as it was. The status is 0 when the
// source was rewritten, else 1 (2 for a bad command line). When reflow is not there, one line
// on standard error says that it is not built.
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

bool readAll(int fd, std::string& out) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A scratch file beside `path`, open for reading and writing; its name in `name`.
int scratchBeside(const std::string& path, std::string& name) {
    const std::size_t slash = path.rfind('/');
    name = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ".hvpXXXXXX";
    return ::mkstemp(name.data());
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
    std::string outputName;
    const int output = scratchBeside(hostSource, outputName);
    if (output < 0) return fail("cannot make a scratch file beside " + source);
    std::vector<std::string> arguments = {source};
    if (!width.empty()) arguments.push_back(width);
    std::fflush(nullptr);
    const int status = drivers::runPass(reflow, arguments, output);

    std::string formatted;
    ::lseek(output, 0, SEEK_SET);
    const bool read = readAll(output, formatted);
    ::close(output);
    ::unlink(outputName.c_str());
    if (status == 127)
        return fail("cannot start reflow (" + reflow + "); " + source + " left unchanged");
    if (!read) return fail("cannot read reflow's output; " + source + " left unchanged");

    // Diagnostics to standard error; the program's lines kept.
    std::string program;
    bool diagnostics = false;
    for (std::size_t start = 0; start < formatted.size();) {
        std::size_t end = formatted.find('\n', start);
        end = end == std::string::npos ? formatted.size() : end + 1;
        const std::string_view line(formatted.data() + start, end - start);
        if (isDiagnostic(line.substr(0, line.size() - (line.back() == '\n' ? 1 : 0)))) {
            diagnostics = true;
            std::string shown(line);
            if (shown.back() != '\n') shown += '\n';
            std::fputs(shown.c_str(), stderr);
        } else {
            program.append(line);
        }
        start = end;
    }
    std::fflush(stderr);
    if (status != 0 || diagnostics) {
        if (!diagnostics && status != 1)
            return fail("reflow ended with status " + std::to_string(status) + "; " + source +
                        " left unchanged");
        return 1;
    }

    // The rewritten source replaces the old one whole, with the old one's permissions.
    std::string rewrittenName;
    const int rewritten = scratchBeside(hostSource, rewrittenName);
    if (rewritten < 0) return fail("cannot make a scratch file beside " + source);
    struct stat st {};
    if (::stat(hostSource.c_str(), &st) == 0) ::fchmod(rewritten, st.st_mode & 07777);
    const bool written = writeAll(rewritten, program) && ::fsync(rewritten) == 0;
    ::close(rewritten);
    if (!written || ::rename(rewrittenName.c_str(), hostSource.c_str()) != 0) {
        ::unlink(rewrittenName.c_str());
        return fail("cannot rewrite " + source + ": " + std::strerror(errno));
    }
    return 0;
}
