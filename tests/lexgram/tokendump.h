// A printer for token streams: the test oracle for lexgram's output. Each output token becomes
// one word, its name without "Out", with its operands in parentheses:
//   FileMark(a.hv) LineMark(1) Const Ident(c) Integer(0:5) EndExpression ... EndProgram
// Ident, Module, Monitor and New (which a slot follows) show the identifier table's name for the
// slot (or #slot when there is none), Integer "kind:value", CharLit the character (or #code below
// 33), texts as they are. A stream that ends inside an operand, or a byte that is no output token,
// ends the dump with "<bad ...>".
#pragma once

#include <string>
#include <vector>

namespace lexgram::test {

std::string dumpTokens(const std::string& stream, const std::vector<std::string>& identifiers);

}  // namespace lexgram::test
