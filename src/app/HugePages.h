#pragma once

namespace app {

// A month's receipt table is a million small texts. On machines where the kernel gives huge
// pages only on request (Debian's default), asking glibc's allocator for them makes loading
// and completing a big month several times faster. glibc reads this setting when the program
// starts, so the program starts itself once more with it; nothing else changes. Does nothing
// when the user has set GLIBC_TUNABLES, or when starting again fails.
void StartWithHugePages(char** argv);

}  // namespace app
