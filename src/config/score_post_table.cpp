#include <cctype>

#include "config/config_tables.h"

namespace logvane::config {
namespace {

// "http://HOST..." or "https://HOST...", with nothing in it that a URL cannot hold.
bool webAddress(const std::string& url) {
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7f)
            return false;
    std::string lower;
    for (char c : url) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (std::string_view scheme : {"http://", "https://"})
        if (lower.starts_with(scheme) && lower.size() > scheme.size() &&
            lower[scheme.size()] != '/')
            return true;
    return false;
}

// A login written into the URL ("https://user:pw@host/") would keep the password in the file
// itself, in the clear.
bool loginInUrl(const std::string& url) {
    const std::size_t host = url.find("://") + 3;
    const std::size_t end = url.find_first_of("/?#", host);
    return url.substr(host, end == std::string::npos ? std::string::npos : end - host).find('@') !=
           std::string::npos;
}

}  // namespace

void readScorePostTable(TableReader& table, ConfigValues& values) {
    ScorePostTable& post = values.scorePost;
    post.present = true;
    if (std::optional<std::string> url = table.text("url")) {
        if (!webAddress(*url))
            table.refuse("url", "takes http://HOST/PATH or https://HOST/PATH");
        else if (loginInUrl(*url))
            table.refuse("url", "takes no login: give user, and the password in password_file");
        else
            post.url = *url;
    } else if (!table.failed()) {
        table.refuse("url", "is needed in [score_post]: where the scoreboard takes the score");
    }
    if (table.failed()) return;

    if (std::optional<std::string> user = table.text("user")) {
        if (user->empty())
            table.refuse("user", "needs the scoreboard's user name");
        else
            post.user = user;
    }
    // The file's name may be said; what is in it never is.
    if (std::optional<std::string> file = table.text("password_file")) {
        if (file->empty())
            table.refuse("password_file", "needs the name of the file that holds the password");
        else
            post.passwordFile = TextOnLine{*file, table.lineOf("password_file")};
    }
    if (table.failed()) return;
    if (post.user && !post.passwordFile)
        table.refuse("password_file",
                     "is needed with user (or give neither, and ~/.netrc holds the login)");
    else if (post.passwordFile && !post.user)
        table.refuse("user", "is needed with password_file");
    if (table.failed()) return;

    if (std::optional<std::string> mode = table.choice("mode", {"CW", "SSB"}, true)) {
        post.mode = *mode;
    } else if (!table.failed()) {
        // The keyer says which contest this is: Morse goes out on CW, recordings on phone.
        const std::string kind = values.keyer.kind.value_or("none");
        if (kind == "cwdaemon" || kind == "radio")
            post.mode = "CW";
        else if (kind == "voice")
            post.mode = "SSB";
        else
            table.refuse("mode",
                         "is needed in [score_post] (CW or SSB) when no [keyer] kind says it");
    }
}

}  // namespace logvane::config
