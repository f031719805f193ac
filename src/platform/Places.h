#pragma once

#include <QString>

// Where the program is installed.
namespace platform {

// True when the program in this folder is installed for every user of the machine, in a folder
// no user writes to: on Linux a program in <prefix>/bin with its files in <prefix>/share/tremoa
// (the Debian package); on Windows a program under Program Files. Such a program keeps each
// user's files in the user's own data folder.
bool IsInstalledForAllUsers(const QString& programFolder);

}  // namespace platform
