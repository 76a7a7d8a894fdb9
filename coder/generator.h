// The code generator's working state: one Generator turns one checked program into one
// program for the machine, through vm::Builder. Its parts are split by what they generate:
//   units.cpp        the program's units: storage, routines, monitors' entries, initially
//                    parts, processes;
//   statements.cpp   statements;
//   expressions.cpp  expressions, places (what an assignment or a var argument refers to)
//                    and calls, those of the run-time library included.
//
// Code shape: an expression leaves its value as one 32-bit word on the operand stack; a place
// leaves the address of its first byte, and is read or written with the access of its type
// (layout.h). Value parameters of scalar type are the exception: they are the words the caller
// pushed, read and written as whole words at their frame offset.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "coder/layout.h"
#include "semantic/checked.h"
#include "vm/builder.h"

namespace coder {

struct Diagnostic {
    std::string file;
    std::int32_t line = 0;
    std::string message;
};

class Generator {
public:
    explicit Generator(const semantic::CheckedProgram& program);

    // Generates the whole program; the diagnostics say why it cannot be built (then the program
    // is not to be used).
    vm::Program run();
    const std::vector<Diagnostic>& diagnostics() const { return diagnostics_; }

private:
    using Id = semantic::Id;

    // Where a stored declaration lives.
    struct Home {
        enum Kind : std::uint8_t { global, frame } kind = global;
        std::int32_t offset = 0;
        bool word = false;  // a scalar value parameter: a whole frame word
    };

    // The routine being generated.
    struct RoutineState {
        int index = -1;
        std::int32_t localBytes = 0;  // the frame bytes after the link now in use
        std::int32_t mostBytes = 0;   // the most in use at any point: the routine's local bytes
        std::int32_t paramWords = 0;
        int monitor = -1;             // an entry: the monitor it enters and leaves
        bool function = false;
        std::vector<vm::Label> loopEnds;
    };

    // A var argument passed through frame bytes, copied back after the call: a scalar through
    // a word, a stringValue or a timeOfDay through the library's own layout of the record.
    struct CopyBack {
        enum Kind : std::uint8_t { scalar, string, time };
        Id actual;
        std::int32_t word;
        Access access;  // scalar: how the routine reads and writes the word
        Kind kind = scalar;
    };

    // units.cpp
    void unitInitialisation(Id scope);
    void declareRoutines(Id scope);
    void routineBody(Id decl);
    void processBody(Id decl, const std::string& module);
    int startRoutine(const std::string& name, std::int32_t paramWords, std::int32_t results,
                     Id scope);
    void finishRoutine();
    std::size_t declarations(Id scope, bool inFrame, std::size_t from, std::size_t to,
                             std::size_t nextAssert);
    void blockCode(Id scope);
    void initialiseDeclaration(Id decl);
    Home home(Id decl);
    std::int32_t frameBytes(std::int32_t bytes);
    std::int32_t frameOffset(std::int32_t localOffset) const;
    std::int32_t temporary();
    void leaveAndReturn(bool value);
    void note(const std::string& file, std::int32_t line, const std::string& message);
    void lineMark(std::uint16_t file, std::uint16_t line);
    std::string qualifiedName(Id decl) const;
    int monitorOf(Id scope) const;

    // statements.cpp
    void statements(const std::vector<Id>& list);
    void statement(Id stmt);
    void statementCode(Id stmt);
    void assignment(const semantic::Stmt& s);
    void ifStatement(const semantic::Stmt& s);
    void loopStatement(const semantic::Stmt& s);
    void caseStatement(const semantic::Stmt& s);
    void newStatement(const semantic::Stmt& s);
    void freeStatement(const semantic::Stmt& s);
    void blockStatement(const semantic::Stmt& s);

    // expressions.cpp
    void value(Id expr);
    void place(Id expr);
    Access placeAccess(Id expr) const;
    void load(Id expr);
    void store(Id target);  // address and value pushed
    void binary(const semantic::Expr& e);
    void shortCircuit(const semantic::Expr& e);
    void rangeCheck(Id type);
    void call(const semantic::Expr& e);
    void libraryCall(const semantic::Expr& e, const semantic::Decl& routine);
    void openArrayArgument(Id actual);
    void throughWord(Id actual, Access access, std::vector<CopyBack>& copies);
    void copyBack(const std::vector<CopyBack>& copies);
    void libraryRecord(Id actual, CopyBack::Kind kind, bool var, std::vector<CopyBack>& copies);
    void fieldPlace(Id record, std::int32_t field);
    void arrayLength(Id actual);
    bool isOpenParameter(Id expr) const;
    void constantPlace(Id exprOrValue, Id type);
    bool checking() const { return checked_; }

    const semantic::CheckedProgram& p_;
    Layout layout_;
    vm::Builder b_;
    std::vector<Diagnostic> diagnostics_;
    std::vector<int> files_;                 // sem's file index -> the builder's
    std::vector<std::optional<Home>> homes_; // stored declarations, by declaration
    std::map<Id, int> routines_;             // routine declarations -> routine index
    std::map<Id, int> monitors_;             // monitor scopes -> monitor index
    RoutineState r_;
    bool checked_ = true;
    std::int32_t lastFile_ = -1, lastLine_ = -1;
    std::uint16_t stmtFile_ = 0, stmtLine_ = 0;  // the statement being generated
};

}  // namespace coder
