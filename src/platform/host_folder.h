// The entries of a folder on the host's file system, and finding one whose
// name differs only in case: what the DOS file layer and the filling of
// the player's folder both look up. Stands on POSIX directories.
#pragma once

#include <string>
#include <vector>

// The names in `folder` ("" for the current one), without "." and "..", in
// the order the host gives them, into `names`; false (and none) when the
// folder cannot be read.
bool hostFolderEntries(const std::string& folder, std::vector<std::string>& names);

// The entry of `folder` ("" for the current one) named `name`: that exact
// name when an entry of it exists (even a dangling link), else the first
// whose name differs only in case, else empty.
std::string hostEntryAnyCase(const std::string& folder, const std::string& name);
