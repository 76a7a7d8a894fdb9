/*
 * Runs the whole pass in memory: the identifier table is read first, since the checker needs its
 * names, then the checker goes over the token stream. Damage in either input, or a stopped check,
 * becomes an output line and status 1.
 */
#include "semantic/pass.h"

#include "semantic/checker.h"
#include "semantic/tokenreader.h"

namespace semantic {

PassResult checkProgram(const std::string& tokenBytes, const std::string& identifierBytes) {
    PassResult result;
    std::vector<std::string> names;
    try {
        names = readIdentifierTable(identifierBytes);
    } catch (const InputDamage& damage) {
        result.status = 1;
        result.output = "semantic: the identifier table is damaged at byte " +
                        std::to_string(damage.offset) + "\n";
        return result;
    }
    // Declared outside the try block so that the handlers can put the diagnostics gathered so far
    // ahead of their closing line; clean stays false there.
    Diagnostics diagnostics;
    try {
        const TokenStream stream(tokenBytes);
        Checker checker(stream, names, diagnostics);
        result.program = checker.run();
        result.clean = diagnostics.serious() == 0;
        result.output = diagnostics.text();
    } catch (const InputDamage& damage) {
        result.output = diagnostics.text() + "semantic: the token stream is damaged at byte " +
                        std::to_string(damage.offset) + "\n";
        result.status = 1;
        return result;
    } catch (const CheckStopped&) {
        result.output = diagnostics.text() + "*** Processing aborted\n";
        result.status = 1;
        return result;
    }
    result.status = result.clean ? 0 : 1;
    return result;
}

}  // namespace semantic
