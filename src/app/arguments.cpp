/*
 * Collects the command-line arguments that name files: it skips options, and it also skips the
 * separate value that follows any option listed in withValue, while everything after "--" counts
 * as a file.
 */
#include "app/arguments.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace app {

std::vector<std::string> fileArgumentsOf(int argc, const char *const *argv)
{
    // Options that take a value: the program's own, and the toolkit's (it reads them later).
    static constexpr std::array<std::string_view, 18> withValue = {
        "collection", "platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger",
        "style", "stylesheet", "session", "display", "geometry", "title", "name", "qwindowgeometry",
        "qwindowtitle", "qwindowicon", "dialogs", "fontengine"};
    std::vector<std::string> paths;
    bool optionsOver = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument.empty())
            continue;
        // A lone "-" is kept as a file name rather than read as an option.
        if (optionsOver || argument == "-" || argument.front() != '-') {
            paths.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsOver = true;
            continue;
        }
        const std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
        // A value given inline, as in "--style=fusion", takes no following argument.
        if (name.find('=') != std::string_view::npos)
            continue;
        // For example, "-style fusion a.swf" skips "fusion" and keeps only "a.swf".
        if (std::find(withValue.begin(), withValue.end(), name) != withValue.end())
            ++i;
    }
    return paths;
}

} // namespace app
