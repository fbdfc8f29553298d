/*
 * Serves and copies a directory of packages whose service list is a template. open fixes the root
 * in canonical form, and the containment checks in resolve and exportTo rely on that. resolve
 * turns a request path into a file, and renderServiceList fills in the base address. exportTo
 * combines a plain copy of the tree with a rendered list. No file content is held between calls.
 */
#include "server/ContentTree.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/Log.h"
#include "server/PlistWriter.h"

namespace fs = std::filesystem;

namespace quillserver {
namespace {

// An empty file gives an empty string; nothing is returned only when opening or reading fails.
std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

// Compares whole path steps, not characters, so /srv/tree2 is not inside /srv/tree. The root
// counts as inside itself. Both paths must be canonical, since ".." and links are not resolved
// here.
bool isInside(const fs::path& root, const fs::path& candidate) {
    auto [rootEnd, candidateAt] = std::mismatch(root.begin(), root.end(), candidate.begin(), candidate.end());
    return rootEnd == root.end();
}

bool isSafeStep(std::string_view step) {
    // The test for a leading dot covers ".", ".." and hidden names at once.
    if (step.empty() || step.front() == '.') return false;
    return step.find('\\') == std::string_view::npos && step.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<ContentTree> ContentTree::open(const std::string& root) {
    std::error_code error;
    fs::path canonical = fs::canonical(root, error);
    if (error || !fs::is_regular_file(canonical / kServiceList, error)) {
        engine::log("ContentTree::open %s holds no %s", root.c_str(), std::string(kServiceList).c_str());
        return std::nullopt;
    }
    return ContentTree(canonical);
}

std::optional<std::string> ContentTree::renderServiceList(std::string_view baseUrl) const {
    std::optional<std::string> text = readFile(root_ / kServiceList);
    if (!text) {
        engine::log("ContentTree::renderServiceList cannot read %s", (root_ / kServiceList).c_str());
        return std::nullopt;
    }
    // The base address lands inside XML text, so it is escaped like any other text.
    std::string base = PlistWriter::escape(baseUrl);
    std::string out;
    out.reserve(text->size());
    size_t from = 0;
    // The search goes on behind the token in the template, never in the output, so a base address
    // that held the token itself would not be replaced again.
    for (size_t at = text->find(kBaseToken); at != std::string::npos; at = text->find(kBaseToken, from)) {
        out.append(*text, from, at - from);
        out.append(base);
        from = at + kBaseToken.size();
    }
    out.append(*text, from, std::string::npos);
    return out;
}

// The path is checked step by step before the file system is touched: "/Slot3/slot.zip" gives
// "Slot3" and "slot.zip". "/" alone or a trailing slash leaves an empty step and is refused.
// `file` is set only with Found.
ContentTree::Lookup ContentTree::resolve(std::string_view requestPath, fs::path& file) const {
    if (requestPath.empty() || requestPath.front() != '/') return Lookup::Refused;
    fs::path relative;
    std::string_view rest = requestPath.substr(1);
    while (true) {
        size_t slash = rest.find('/');
        std::string_view step = rest.substr(0, slash);
        if (!isSafeStep(step)) return Lookup::Refused;
        relative /= std::string(step);
        if (slash == std::string_view::npos) break;
        rest = rest.substr(slash + 1);
    }
    std::error_code error;
    // canonical follows links and fails when the path does not exist, so a missing file ends here
    // as NotFound.
    fs::path canonical = fs::canonical(root_ / relative, error);
    if (error) return Lookup::NotFound;
    // A link inside the tree must not lead out of it.
    if (!isInside(root_, canonical)) return Lookup::Refused;
    if (!fs::is_regular_file(canonical, error)) return Lookup::NotFound;
    file = canonical;
    return Lookup::Found;
}

bool ContentTree::isServiceList(const fs::path& file) const { return file == root_ / kServiceList; }

bool ContentTree::exportTo(const std::string& target, std::string_view baseUrl) const {
    std::error_code error;
    fs::path out(target);
    fs::create_directories(out, error);
    if (error) {
        engine::log("ContentTree::exportTo cannot create %s: %s", target.c_str(), error.message().c_str());
        return false;
    }
    // canonical needs an existing path, which is why the target is created before this check. A
    // target within the tree would have the walk below meet its own output.
    fs::path canonicalOut = fs::canonical(out, error);
    if (error || isInside(root_, canonicalOut)) {
        engine::log("ContentTree::exportTo %s lies inside the tree it copies", target.c_str());
        return false;
    }
    // The error_code forms report a failure without throwing; the loop stops on it and the check
    // after the loop logs it.
    for (auto it = fs::recursive_directory_iterator(root_, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        fs::path relative = fs::relative(it->path(), root_, error);
        if (error) break;
        fs::path destination = out / relative;
        // Links are tested first because is_directory and is_regular_file follow them and would
        // take a link for what it points to.
        if (it->is_symlink()) {
            engine::log("ContentTree::exportTo skips the link %s", it->path().c_str());
            if (it->is_directory()) it.disable_recursion_pending();
        } else if (it->is_directory()) {
            fs::create_directories(destination, error);
        } else if (it->is_regular_file() && relative != fs::path(kServiceList)) {
            fs::copy_file(it->path(), destination, fs::copy_options::overwrite_existing, error);
        }
        if (error) break;
    }
    if (error) {
        engine::log("ContentTree::exportTo failed copying into %s: %s", target.c_str(), error.message().c_str());
        return false;
    }
    std::optional<std::string> serviceList = renderServiceList(baseUrl);
    if (!serviceList) return false;
    std::ofstream file(out / kServiceList, std::ios::binary | std::ios::trunc);
    file << *serviceList;
    // Closing flushes the stream, so a write that fails only at that moment still shows in the
    // test below.
    file.close();
    if (!file) {
        engine::log("ContentTree::exportTo cannot write %s", (out / kServiceList).c_str());
        return false;
    }
    return true;
}

}  // namespace quillserver
