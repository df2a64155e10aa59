// Opens a link (a store page, a share link) with the desktop's own opener, started without a shell.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

class UrlOpener {
public:
    /// What `url` becomes on this machine: an `https:` link unchanged, a store app's link
    /// (`market:`, `itms-apps:`) as the same page on the store's web site; none, with `why`, for
    /// anything else.
    static std::optional<std::string> DesktopUrl(std::string_view url, std::string& why);

    /// Hands the link to the opener program as its one argument. False, with one line in the debug
    /// log, when the link is refused or the program cannot start; a program that starts and then
    /// fails is logged once it exits.
    static bool Open(std::string_view url);

    /// The program that opens links, looked up on PATH ("xdg-open"); returns the previous one.
    static std::string SetProgram(std::string program);
};

}  // namespace platform
