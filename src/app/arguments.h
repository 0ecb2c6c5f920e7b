// The command line's file arguments, read without the toolkit (the launcher reads them before
// any library of the program is loaded).
#pragma once

#include <string>
#include <vector>

namespace app {

// The files and folders named on the command line, as their bytes (names in any encoding kept
// as they are): the arguments that are no option nor an option's value.
std::vector<std::string> fileArgumentsOf(int argc, const char *const *argv);

} // namespace app
