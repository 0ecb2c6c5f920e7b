// The sending end of the hand-over from a second start to the running program, without the
// toolkit: the launcher hands files over before any library of the program is loaded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace files {

// Where the running program listens: in $XDG_RUNTIME_DIR when it is the user's own folder, else
// in a folder of the user's own in the temporary folder (made if missing). Empty when no such
// folder can be had (one that someone else owns, or that others can reach, is not used).
std::string handoffSocket();

// The message that carries the paths: a greeting, then each path's length (4 bytes, big-endian)
// and bytes, then a length of 0. The program answers "ok\n" once it has them.
std::string handoffMessage(const std::vector<std::string> &paths);
inline constexpr std::string_view HandoffGreeting = "zandari-open 1\n";
inline constexpr std::string_view HandoffTaken = "ok\n";

// Hands the paths (made absolute from the working folder) to the program listening at socket,
// if one of this user's runs there, and waits up to timeoutMs for it to take them.
bool handOffPaths(const std::vector<std::string> &paths, const std::string &socket, int timeoutMs);

// Whether the other end of a connected local socket runs as this process's user.
bool peerIsThisUser(int fd);

// An absolute, cleaned path (".", ".." and doubled slashes taken out by their names, no byte of
// a name decoded); relative paths are taken from `base`, by default the working folder.
std::string absoluteFrom(const std::string &path, const std::string &base = {});

} // namespace files
