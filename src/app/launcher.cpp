// `zandari`: the command the user starts. Files for a program of this user that runs already are
// handed to it at once, before any library of the program is loaded (a start of the program
// itself spends 50-90 ms on loading its libraries); otherwise the program starts in this process.
#include "app/arguments.h"
#include "files/handoffclient.h"

#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// The program: beside this command in the build, in libexec/zandari when installed.
std::string programPath()
{
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return {};
    std::string dir(self, size_t(n));
    dir.resize(dir.rfind('/'));
    for (const std::string candidate : {dir + "/zandari-main", dir + "/../libexec/zandari/zandari-main"})
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> paths = app::fileArgumentsOf(argc, argv);
    if (!paths.empty() && files::handOffPaths(paths, files::handoffSocket(), 10000))
        return 0;
    const std::string program = programPath();
    if (!program.empty())
        ::execv(program.c_str(), argv);
    std::fprintf(stderr, "初中数学Zandari: 找不到程序文件 zandari-main（应在 %s 旁边或 libexec/zandari 中）。\n",
                 argv[0]);
    return 127;
}
