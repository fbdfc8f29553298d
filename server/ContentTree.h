#pragma once
// The content tree the asset build writes: the machines' packages as plain files
// and a "service.plist" template whose package addresses begin with "@BASE_URL@".
//
// The slot list is the template with every "@BASE_URL@" replaced by the server's
// base address, read afresh for each request so a rebuilt tree is served at once.
// Files are served only from inside the tree: a request path is refused when any
// step is empty, "." or "..", hidden, or holds a backslash or NUL, and when the
// file it names (after following links) lies outside the tree.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillserver {

class ContentTree {
public:
    static constexpr std::string_view kBaseToken = "@BASE_URL@";
    static constexpr std::string_view kServiceList = "service.plist";

    // The tree at `root`; nothing when it has no "service.plist" (a log line says so).
    static std::optional<ContentTree> open(const std::string& root);

    // The slot list for `baseUrl` (no trailing '/'), or nothing when the template
    // cannot be read.
    std::optional<std::string> renderServiceList(std::string_view baseUrl) const;

    enum class Lookup { Found, NotFound, Refused };
    // The file for a decoded request path such as "/Slot3/slot.zip".
    Lookup resolve(std::string_view requestPath, std::filesystem::path& file) const;
    bool isServiceList(const std::filesystem::path& file) const;

    // Copies the tree into `target` with the slot list rendered for `baseUrl`.
    [[nodiscard]] bool exportTo(const std::string& target, std::string_view baseUrl) const;

private:
    explicit ContentTree(std::filesystem::path root) : root_(std::move(root)) {}

    std::filesystem::path root_;
};

}  // namespace quillserver
