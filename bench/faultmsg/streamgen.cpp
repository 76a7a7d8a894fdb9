// Writes a coded diagnostic stream and an identifier table file for timing faultmsg:
//   faultmsg_streamgen STREAM IDENTIFIERS [MEGABYTES]
// The stream is diagnostic lines of the semantic pass, one code each (about one code every
// 30 bytes), codes 10 to 164 with identifier numbers for 29 to 36; the identifier file has the
// 1201 lines the front-end pass writes. The output is the same for the same size.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct Lcg {
    std::uint32_t state = 12345;
    std::uint32_t next(std::uint32_t bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % bound;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s STREAM IDENTIFIERS [MEGABYTES]\n", argv[0]);
        return 2;
    }
    const long megabytes = argc > 3 ? std::atol(argv[3]) : 20;
    const long long size = megabytes * 1024LL * 1024LL;
    const char* files[] = {"prog.hv", "lib/queue.hv", "io.hv"};

    FILE* ids = std::fopen(argv[2], "wb");
    if (ids == nullptr) return 1;
    for (int k = 0; k < 1201; ++k) {
        if (k % 3 == 2)
            std::fputs("\r\n", ids);
        else
            std::fprintf(ids, "name%d\r\n", k);
    }
    std::fclose(ids);

    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) return 1;
    Lcg random;
    long long written = 0;
    char line[128];
    for (long number = 1; written < size; ++number) {
        const std::uint32_t code = 10 + random.next(155);
        const char* file = files[random.next(3)];
        const long lineNumber = number % 30000 + 1;
        const int length =
            code >= 29 && code <= 36
                ? std::snprintf(line, sizeof line, "Line %ld of %s: #%u %u\n", lineNumber, file,
                                code, random.next(1300))
                : std::snprintf(line, sizeof line, "Line %ld of %s: #%u\n", lineNumber, file, code);
        std::fwrite(line, 1, static_cast<std::size_t>(length), out);
        written += length;
    }
    std::fclose(out);
    return 0;
}
