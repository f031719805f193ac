#pragma once

#include <QUrl>

// The desktop the program runs on: whether it can show windows, and which programs it has.
namespace platform {

// False when there is plainly no screen to show windows on (Linux: neither an X nor a Wayland
// display, nor a Qt platform asked for); Windows always has one.
bool HasDisplay();

// Whether the desktop has a program for the address (a file by its type, a web address by its
// scheme): Yes, No, or Unknown when the system cannot say. On Linux xdg-mime tells (the
// desktop opener itself reports success as soon as it starts, even when it then finds no
// program); on Windows the shell's association.
enum class Handler { Yes, No, Unknown };
Handler HandlerFor(const QUrl& url);

}  // namespace platform
