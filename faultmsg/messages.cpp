// The texts of every semantic error code, in code order. The table is checked at compile time:
// one row per code from 10 to 164 in order, and exactly codes 29 to 36 name an identifier.
#include "faultmsg/messages.h"

#include <array>
#include <cstddef>

namespace faultmsg {
namespace {

// Holds the reporter's message texts and hands them out by code. The rows form one constant array
// in which position stands for code, so `findMessage` reaches a row by subtracting `firstCode`,
// without a search. That works only while no row is missing, doubled or misplaced, which the
// constexpr functions below test and the static_asserts enforce. Nothing is filled in at run time,
// so no set-up call has to come first. Codes with equal wording, such as 42 and 43, still need a
// row each. In a split row the spaces next to the name belong to the two texts.
constexpr std::array<Message, lastCode - firstCode + 1> messages{{
    {10, "(Warning) Bound variables may overlap"},
    {11, "(Warning) Reference actual parameters may overlap"},
    {12, "Assignment target is readonly"},
    {13, "Case alternative end label does not match"},
    {14, "Function imports a symbol var"},
    {15, "Constant, type, procedure, function or converter imported var"},
    {16, "Called procedure/function imports or transitively imports symbol invisible due to bind"},
    {17, "New or Free on readonly collection"},
    {18, "Procedure of readonly module or monitor called"},
    {19, "Readonly actual parameter passed to var formal"},
    {20, "Signal or Wait on readonly condition"},
    {21, "Readonly variable, module, monitor, collection or condition imported var"},
    {22, "Reference actual parameter overlaps imports or transitive imports"},
    {23, "Bind to element of packed array or record"},
    {24, "Element of packed array or record passed by reference"},
    {25, "Element of packed array or record type converted"},
    {26, "Object of .size or .address standard component is element of packed array or record"},
    {27, "End identifier does not match"},
    {28, "Function has a var formal parameter"},
    {29, "Function transitively imports symbol ", " var"},
    {30, "Called procedure/function imports or transitively imports symbol ",
     " invisible due to bind"},
    {31, "Symbol ", " was not imported"},
    {32, "Exported symbol ", " has not been declared"},
    {33, "Module or monitor component ", " was not exported"},
    {34, "Symbol ", " invisible due to bind"},
    {35, "Record field ", " was not declared"},
    {36, "Symbol ", " has not been declared"},
    {37, "Assignment value out of range"},
    {38, "Called symbol is not a procedure"},
    {39, "(Implementation restriction) Case label > 32767 or < -32768"},
    {40, "Constant value out of range"},
    {41, "Division by zero is undefined"},
    {42, "Entry procedure/function invoked inside monitor"},
    {43, "Entry procedure/function invoked inside monitor"},
    {44, "Exit not in a loop"},
    {45, "Bind is exported"},
    {46, "Module or monitor is exported"},
    {47, "Process is exported"},
    {48, "Expression or manifest constant passed to a reference parameter"},
    {49, "Expression or manifest constant passed to a reference parameter"},
    {50, "Expression or manifest constant type converted"},
    {51, "Forwarded forward type"},
    {52, "Forward type imported"},
    {53, "Assignment target is not a variable"},
    {54, "Case selector is not integer or Char"},
    {55, "Array or set index type is not integer or Char"},
    {56, "Set lower bound not = 0 or (implementation restriction) upper bound > 15"},
    {57, "Subrange type is not integer or Char"},
    {58, "Subscripted symbol is not an array, collection, procedure, function or converter"},
    {59, "Illegal use of all"},
    {60, "Illegal use of forward type"},
    {61, "Element of array constant is wrong type"},
    {62, "Assignment expression is wrong type"},
    {63, "Comparison operand types do not match"},
    {64, "Constant value is wrong type"},
    {65, "Initial value is wrong type"},
    {66, "Case alternative label is wrong type"},
    {67, "Result expression is wrong type"},
    {68, "Set element is wrong type"},
    {69, "Subrange upper and lower bound have different types"},
    {70, "Subscript is wrong type"},
    {71, "Value parameter is wrong type"},
    {72, "(Implementation restriction) Array bound > 32767 or < -32768"},
    {73, "Initial value out of range"},
    {74, "Inline external routine"},
    {75, "Inline monitor entry"},
    {76, "Missing actual parameters"},
    {77, "Monitor exports a collection"},
    {78, "Monitor exports a variable"},
    {79, "Type name required"},
    {80, "Operand of +, -, *, div or mod is not integer"},
    {81, "Array constant type is not an array"},
    {82, "If or assert condition is not a Boolean expression"},
    {83, "Operand of not, and, or or -> is not Boolean"},
    {84, "Actual parameter of Char.Ord is not Char"},
    {85, "Collection symbol required"},
    {86, "Collection symbol required"},
    {87, "Object of pointer is not a collection"},
    {88, "Illegal comparison operand type"},
    {89, "Actual parameter of signal, wait or empty is not a condition"},
    {90, "Actual parameter of signal, wait or empty is not a condition"},
    {91, "First operand of in or not in is not integer"},
    {92, "Illegal symbol reference"},
    {93, "Absolute address is not integer"},
    {94, "Actual parameter of busy is not an integer"},
    {95, "Actual parameter of Chr is not integer"},
    {96, "Actual parameter of Long is not integer"},
    {97, "Process memory requirement is not integer"},
    {98, "Wait priority is not integer"},
    {99, "Set base type is not integer"},
    {100, "Illegal context for non-manifest constant declaration"},
    {101, "Manifest expression required"},
    {102, "Type required for non-manifest constant"},
    {103, "Actual parameter of New or Free is not a pointer variable"},
    {104, "Wait priority required"},
    {105, "Field selected symbol is not a record variable or constant"},
    {106, "Non-scalar register variable"},
    {107, "Non-scalar result type"},
    {108, "Second operand of set operation is not a set"},
    {109, "Object of .address standard component is not a variable"},
    {110, "Bind to non-variable"},
    {111, "Actual parameter of New or Free is not a pointer variable"},
    {112, "Object of .size standard component is not a variable or type"},
    {113, "Actual parameter passed to var formal is not a variable"},
    {114, "Wait priority used with non-priority condition"},
    {115, "Process imported"},
    {116, "Subrange upper bound < lower"},
    {117, "Actual parameter of New or Free is readonly or constant"},
    {118, "Object of .address standard component is a register variable"},
    {119, "Bind to a register variable"},
    {120, "Register variable passed by reference"},
    {121, "Register variable type converted to record or array"},
    {122, "Result value out of range"},
    {123, "Procedure cannot return a value"},
    {124, "Object of .size standard component is varying size formal parameter"},
    {125, "Set operand base types do not match"},
    {126, "Set element not in set range"},
    {127, "Subscript out of range"},
    {128, "Symbol has been previously declared"},
    {129, "Too few actual parameters"},
    {130, "Too few array constant elements"},
    {131, "Too many actual parameters"},
    {132, "Too many array constant elements"},
    {133, "Improper multiple array subscript"},
    {134, "Forward type has not been resolved"},
    {135, "Actual parameter value out of range"},
    {136, "Function return has no result value"},
    {137, "Var bind to constant or readonly variable"},
    {138, "Wait or signal used in initially"},
    {139, "Collection and pointer object collection of New or Free do not match"},
    {140, "Collection pointer subscript is wrong type"},
    {141, "Reference actual parameter is wrong type"},
    {142, "Type converted variable or constant is wrong type"},
    {143, "Nesting too deep (WlkSO)"},
    {144, "Procedure or function calls too deep (ADO)"},
    {145, "Too many procedure/function reference actuals (AO)"},
    {146, "Too many procedure/function reference actuals (ASO)"},
    {147, "Case statement nesting to deep (CaO)"},
    {148, "Nesting too deep (CO)"},
    {149, "List too long (CVO)"},
    {150, "Scope nesting too deep (ScDO)"},
    {151, "Too many symbols in program (ScSO)"},
    {152, "Too many symbols in program (ScTSO)"},
    {153, "Too many imports/exports/formals lists in program (ScTO)"},
    {154, "Nesting too deep (SySO)"},
    {155, "Too many symbols in program (SyTO)"},
    {156, "Too many manifest constants in program (VTO)"},
    {157, "Nesting too deep (TySO)"},
    {158, "Too many types in program (TyTO)"},
    {159, "Too many imports/exports/formals lists in program (TyLTO)"},
    {160, "Too many subranges in program (TyRTO)"},
    {161, "Nesting too deep (VO)"},
    {162, "Loop nesting too deep (LO)"},
    {163, "Expression too long (EBO)"},
    {164, "Expression nesting too deep (EBSO)"},
}};

// Compares each row's code with its position plus `firstCode`: row 0 must hold 10, row 19 must
// hold 29 and row 154 must hold 164. Swapping two rows or repeating a code makes some position
// disagree. A row whose first text is empty is refused as well, since it would print no wording.
constexpr bool rowsInCodeOrder() {
    for (std::size_t i = 0; i < messages.size(); ++i) {
        // A forgotten row does not shrink the array, because its size comes from the two code
        // limits. The rows after the gap move up by one and the last element is value-initialised,
        // with code 0 and empty texts, so the comparison fails at the gap. The cast keeps the sum
        // in the signed type of `code`.
        if (messages[i].code != firstCode + static_cast<long>(i) || messages[i].first.empty())
            return false;
    }
    return true;
}

// Ties the presence of a second text to the code range in both directions. `namesIdentifier` looks
// only at the second text, so a text split in the wrong row, or left whole in a row that needs a
// name, would change which codes are taken to have an identifier number after them.
constexpr bool identifierCodesAre29To36() {
    for (const Message& m : messages) {
        // Both sides of the outer `!=` are truth values: whether there is a second text, and
        // whether the code lies in the range. Row 29 gives true and true, row 28 false and false,
        // and both pass. A second text added to row 37 would give true against false, and dropping
        // the one of row 36 false against true; either ends the check.
        if (!m.second.empty() != (m.code >= 29 && m.code <= 36)) return false;
    }
    return true;
}

// Keeps the promise of `maxTextLength`, which covers the two texts of a code together. The
// identifier's name and the quotes around it are not counted, so a buffer for a whole printed
// message needs room for them on top.
constexpr bool textsFit() {
    for (const Message& m : messages) {
        // Row 30, for example, has 65 characters before the name and 22 after it, 87 together, and
        // passes. A sum of exactly 100 is still allowed.
        if (m.first.size() + m.second.size() > maxTextLength) return false;
    }
    return true;
}

// The size follows from `firstCode` and `lastCode`, so this fails when one of the limits is
// changed alone. It does not count the rows written above; a short list is caught by
// `rowsInCodeOrder`.
static_assert(messages.size() == 155);
static_assert(textsFit());
// `findMessage` indexes without looking at the row's own code, so a table out of order would give
// wrong texts without any sign at run time.
static_assert(rowsInCodeOrder());
static_assert(identifierCodesAre29To36());

}  // namespace

// Takes a 64-bit code so that a number of any size can be tested as it was read, without being
// narrowed first. The result points into the constant table: it stays valid for the whole run, and
// the caller must not free it. Callers have to test for nullptr before using it.
const Message* findMessage(std::int64_t code) {
    // The range test must come before the subtraction: code 9 would give -1, which the cast to an
    // unsigned index turns into a huge position.
    if (code < firstCode || code > lastCode) return nullptr;
    // Code 10 gives index 0, code 29 index 19 and code 164 index 154, the last row.
    return &messages[static_cast<std::size_t>(code - firstCode)];
}

}  // namespace faultmsg
