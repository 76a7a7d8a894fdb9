// A small program for the build commands: it has one syntax error, on line 12 ("+ ;"), that
// the real front end reports and that a substitute fixes; then it checks clean.
#pragma once

namespace editor::testing {

inline constexpr const char* counterProgram =
    "{ A counter that stops at its limit. }\r\n"
    "const limit := 10;\r\n"
    "\r\n"
    "var counter : module\r\n"
    "    imports (limit); exports (step);\r\n"
    "\r\n"
    "    var total : signedint := 0;\r\n"
    "\r\n"
    "    procedure step =\r\n"
    "    begin\r\n"
    "        if total < limit then\r\n"
    "            total := total + ;\r\n"
    "        end if;\r\n"
    "    end step;\r\n"
    "end counter;\r\n";

}  // namespace editor::testing
