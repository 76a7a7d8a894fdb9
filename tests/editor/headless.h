// Running pcwen or tiwen headless in a fresh drive tree: keys from a WENKEYS script, the final
// screen read back from the WENSCREEN file. The tree holds drive c with the default install
// directory c:\varisk and its tmp directory; the program runs in the tree's work directory.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace editor::testing {

struct Screen {
    std::vector<std::string> rows;  // 25 rows, UTF-8, trailing blanks removed
    int cursorRow = -1, cursorColumn = -1;
    std::vector<std::string> attrs;  // 25 rows of 160 hex digits
    int status = -1;                 // exit status of the program
    std::string errors;              // what the program wrote on standard error
    std::string output;              // and on standard output (a child's, run on the screen)

    // The text of a window row without its marker column (columns 2 on).
    std::string text(int row) const;
    // The marker cell of a window row.
    std::string marker(int row) const;
    std::string dump() const;
};

class DriveTree {
public:
    DriveTree();
    ~DriveTree();
    DriveTree(const DriveTree&) = delete;
    DriveTree& operator=(const DriveTree&) = delete;

    const std::string& root() const { return root_; }
    std::string work() const { return root_ + "/work"; }
    // Host path of a name relative to the work directory.
    std::string path(const std::string& name) const { return work() + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;

    // Runs build/bin/<program> (or `program` itself when it is an absolute path) with `arguments`;
    // `keys` in the WENKEYS notation. `fileSizeLimit` (bytes, 0 for none) limits the size of files
    // the program may write (going past it raises SIGXFSZ, as under ulimit -f);
    // `addressSpaceLimit` (bytes, 0 for none) the memory it may map. `whileRunning`, when
    // given, is called with the program's process id while it runs.
    Screen run(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& keys, const std::vector<std::string>& environment = {},
               long fileSizeLimit = 0, long addressSpaceLimit = 0,
               const std::function<void(int)>& whileRunning = {}) const;

private:
    std::string root_;
};

std::string binDirectory();

}  // namespace editor::testing
