// The DOS name mapping: drive tree, drive letters, the null device, backslashes.
#include "platform/dos/names.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/platform/dos/scratch.h"

namespace {

// Pins how DOS names turn into host paths, as pure text: the paths in the tables need not exist.
// HVDRIVES and HOME decide where the drive tree lies, so the tests set them before they call the
// mapping.
struct NameCase {
    std::optional<std::string> drives;  // HVDRIVES; empty optional: unset
    std::string dosName;
    std::string expected;
};

TEST(Names, HostPaths) {
    // Only the drive letter is lowered; the rest keeps its case, as in "/d/c/Src/Prog.HV". A name
    // without a backslash after the colon still starts at the top of the drive, so "c:a\\b" equals
    // "c:\\a\\b". A digit is no drive letter: "1:\\x" just has its backslash turned.
    const NameCase cases[] = {
        {std::nullopt, "c:\\a\\b", "/home/tester/.halvern/drives/c/a/b"},
        {"", "C:\\a\\b", "/home/tester/.halvern/drives/c/a/b"},
        {"/d", "C:\\Src\\Prog.HV", "/d/c/Src/Prog.HV"},
        {"/d", "z:\\x", "/d/z/x"},
        {"/d", "c:", "/d/c"},
        {"/d", "c:\\", "/d/c/"},
        {"/d", "c:a\\b", "/d/c/a/b"},
        {"/d", "c:/a/b", "/d/c/a/b"},
        {"/d", "nul", "/dev/null"},
        {"/d", "NUL:", "/dev/null"},
        {"/d", "Nul", "/dev/null"},
        {"/d", "nul.txt", "nul.txt"},
        {"/d", "nulx", "nulx"},
        {"/d", "a\\b\\c.hv", "a/b/c.hv"},
        {"/d", "\\abs\\x", "/abs/x"},
        {"/d", "/host/path", "/host/path"},
        {"/d", "..\\up", "../up"},
        {"/d", "1:\\x", "1:/x"},
        {"/d", "", ""},
    };
    // Fixes the home directory, so that the fallback paths are the same on any machine.
    const scratch::Env home("HOME", "/home/tester");
    for (const NameCase& c : cases) {
        const scratch::Env drives("HVDRIVES", c.drives);
        EXPECT_EQ(dos::hostPath(c.dosName), c.expected)
            << "name '" << c.dosName << "' with HVDRIVES "
            << (c.drives ? "'" + *c.drives + "'" : "unset");
    }
}

TEST(Names, DriveTreeAndDirectory) {
    const scratch::Env home("HOME", "/home/tester");
    {
        const scratch::Env drives("HVDRIVES", std::nullopt);
        EXPECT_EQ(dos::driveTree(), "/home/tester/.halvern/drives");
    }
    const scratch::Env drives("HVDRIVES", "/tree");
    EXPECT_EQ(dos::driveTree(), "/tree");
    EXPECT_EQ(dos::driveDirectory('Q'), "/tree/q");
    EXPECT_EQ(dos::driveDirectory('q'), "/tree/q");
}

TEST(Names, NullDevice) {
    for (const char* name : {"nul", "NUL", "nUl:", "NUL:"})
        EXPECT_TRUE(dos::isNullDevice(name)) << name;
    // One colon after the bare name is allowed, but no second one, no dot and no drive in front.
    for (const char* name : {"nu", "nul::", "nul.", "c:nul", "anul", ""})
        EXPECT_FALSE(dos::isNullDevice(name)) << name;
}

}  // namespace
