/*
 * Turns a text script into a list of commands and plays them against a ScriptHost. parse() checks
 * the whole text first and leaves the list empty on a mistake, so run() has nothing to play from a
 * script that was only partly understood; load() reads a file and hands its text to parse(). run()
 * takes the commands in order, acting through the host and, for typing and keys, through the
 * focused EditBox. Nodes are looked up by name when a command runs, not when it is parsed, because
 * the scene changes as the game advances.
 */
#include "host/ScriptRunner.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>

#include "engine/render/Letterbox.h"
#include "engine/scene/Director.h"
#include "engine/scene/EditBox.h"
#include "engine/scene/GlyphLabel.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"

namespace host {
namespace {

// Splits on runs of white space, so "  tap  640 320" gives "tap", "640", "320" and a blank line
// gives an empty list.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The whole text must be one finite number: "1.5" passes, while "1.5s" fails because strtod stops
// at the "s", and "inf" and "nan" fail the last test. Empty text needs its own check, since strtod
// then stops at the terminator as if all had been read. `out` is overwritten even on failure.
bool toNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && std::isfinite(out);
}

std::string jsonText(const std::string& s) {
    std::string out = "\"";
    // Read as unsigned so that bytes of 0x80 and up, as in UTF-8 text, pass through unchanged; as
    // negative chars they would fall under the control-character test below.
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

// JSON has no NaN or infinity, so those become 0.00; 12.5 is written as 12.50.
std::string jsonNumber(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", std::isfinite(v) ? v : 0.0f);
    return buf;
}

// The text a player reads on a node, if it is a kind that shows text.
const std::string* textOf(engine::Node* node) {
    if (auto* label = dynamic_cast<engine::Label*>(node)) return &label->getString();
    if (auto* glyphs = dynamic_cast<engine::GlyphLabel*>(node)) return &glyphs->getString();
    if (auto* box = dynamic_cast<engine::EditBox*>(node)) return &box->getText();
    return nullptr;
}

// A parent's line comes before those of its children, and depth grows by one per level, so a
// reader can rebuild the tree from the order and depth alone.
void dumpNode(engine::Node* node, int depth, std::ostream& out) {
    // The printed x and y are the anchor's position, while width and height come from the bounding
    // box; the point is therefore not necessarily a corner of that box.
    engine::Vec2 at = node->getNodeToWorldTransform().apply(node->getAnchorPointInPoints());
    engine::Rect box = node->getWorldBoundingBox();
    out << "{\"depth\":" << depth << ",\"name\":" << jsonText(node->getName())
        << ",\"class\":" << jsonText(node->getTypeName()) << ",\"x\":" << jsonNumber(at.x)
        << ",\"y\":" << jsonNumber(at.y) << ",\"width\":" << jsonNumber(box.size.width)
        << ",\"height\":" << jsonNumber(box.size.height)
        << ",\"visible\":" << (node->isVisibleOnScreen() ? "true" : "false")
        << ",\"opacity\":" << int(node->getDisplayedOpacity());
    // The key is left out for nodes that show no text, while a label with an empty string still
    // prints an empty one.
    if (const std::string* text = textOf(node)) out << ",\"text\":" << jsonText(*text);
    out << "}\n";
    // A copy: the children vector may be re-sorted by the walk below it.
    std::vector<engine::RefPtr<engine::Node>> children = node->getChildren();
    for (const auto& child : children) dumpNode(child.get(), depth + 1, out);
}

// Depth first, a node before its children. `anyNamed` is only ever set to true here, so the caller
// must clear it beforehand.
engine::Node* findNamed(engine::Node* node, const std::string& name, bool& anyNamed) {
    if (node->getName() == name) {
        anyNamed = true;
        // A hidden match does not end the search: another node of the same name further on may be
        // visible.
        if (node->isVisibleOnScreen()) return node;
    }
    std::vector<engine::RefPtr<engine::Node>> children = node->getChildren();
    for (const auto& child : children)
        if (engine::Node* found = findNamed(child.get(), name, anyNamed)) return found;
    return nullptr;
}

}  // namespace

// Replaces any commands from an earlier parse. A script of only blanks and comments succeeds with
// an empty list.
bool ScriptRunner::parse(const std::string& script, std::string& error) {
    commands_.clear();
    std::istringstream in(script);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Counted before blank and comment lines are skipped, so error messages match the line
        // numbers of the script file.
        ++number;
        // The cut comes before the command is looked at, so it applies to typed text too: "type
        // a#1" types just "a".
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::vector<std::string> w = words(line);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            error = "script line " + std::to_string(number) + ": " + why;
            commands_.clear();
            return false;
        };
        Command c;
        c.kind = Kind::Dump;
        c.line = number;
        const std::string& verb = w[0];
        if (verb == "wait") {
            if (w.size() != 2 || !toNumber(w[1], c.seconds) || c.seconds < 0)
                return fail("wait takes one number of seconds, not \"" + line + "\"");
            c.kind = Kind::Wait;
        } else if (verb == "waitfor") {
            // Set first, then overwritten by toNumber when a third word is given.
            c.seconds = kDefaultWaitForSeconds;
            if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && (!toNumber(w[2], c.seconds) || c.seconds < 0)))
                return fail("waitfor takes a node name and at most a number of seconds, not \"" + line + "\"");
            c.kind = Kind::WaitFor;
            c.text = w[1];
        } else if (verb == "tap" || verb == "tapshot") {
            double x = 0, y = 0;
            // Two numbers make a point and a single word is a name, even when it looks numeric:
            // "tap 12" looks for a node named "12", while "tap a b" is refused.
            if (w.size() == 3 && toNumber(w[1], x) && toNumber(w[2], y)) {
                c.kind = verb == "tap" ? Kind::TapPoint : Kind::TapPicture;
                c.point = {static_cast<float>(x), static_cast<float>(y)};
            } else if (w.size() == 2 && verb == "tap") {
                c.kind = Kind::TapName;
                c.text = w[1];
            } else if (verb == "tap") {
                return fail("tap takes a node name or an X Y point (y from the bottom), not \"" + line + "\"");
            } else {
                return fail("tapshot takes the X Y pixel of a screenshot (y from the top), not \"" + line + "\"");
            }
        } else if (verb == "type") {
            // The text is the rest of the line after one space, spaces kept.
            const size_t start = line.find("type") + 4;
            // For "type hi  you" `start` is 4, the space there is the separator, and the text is
            // taken from 5 on with both inner spaces kept. A tab in place of the separator is
            // refused.
            if (start >= line.size() || line[start] != ' ' || line.size() == start + 1)
                return fail("type takes the text to type, not \"" + line + "\"");
            c.kind = Kind::Type;
            c.text = line.substr(start + 1);
        } else if (verb == "key") {
            if (w.size() == 2 && (w[1] == "back" || w[1] == "escape")) {
                c.kind = Kind::KeyBack;
            } else if (w.size() == 2 && engine::keyFromName(w[1], c.key)) {
                c.kind = Kind::Key;
            } else {
                return fail("key takes back, escape, enter, space, left or right, not \"" + line + "\"");
            }
        } else if (verb == "background" && w.size() == 1) {
            c.kind = Kind::Background;
        } else if (verb == "foreground" && w.size() == 1) {
            c.kind = Kind::Foreground;
        } else if (verb == "shot") {
            if (w.size() != 2) return fail("shot takes one file name");
            c.kind = Kind::Shot;
            c.text = w[1];
        } else if (verb == "dump" && w.size() == 1) {
            c.kind = Kind::Dump;
        } else {
            // Also reached by a known command that takes no arguments but was given some, such as
            // "dump now".
            return fail("unknown command \"" + line + "\"");
        }
        commands_.push_back(c);
    }
    return true;
}

// When the file cannot be opened, commands loaded earlier stay as they were; once it is read,
// parse() replaces them.
bool ScriptRunner::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the script " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), error);
}

bool ScriptRunner::run(ScriptHost& host, std::ostream& out, std::string& error) const {
    for (const Command& c : commands_) {
        // A game that has ended is not a failure: the remaining commands are skipped and the run
        // still succeeds.
        if (host.quitRequested()) return true;
        auto fail = [&](const std::string& why) {
            error = "script line " + std::to_string(c.line) + ": " + why;
            return false;
        };
        switch (c.kind) {
            case Kind::Wait:
                host.advance(c.seconds);
                break;
            case Kind::WaitFor: {
                bool anyNamed = false;
                // Asks for the root on every check, since a frame may replace the running scene
                // and leave an earlier pointer stale.
                auto visible = [&] { return host.sceneRoot() && findVisible(host.sceneRoot(), c.text, anyNamed); };
                double waited = 0;
                // Checks before advancing, so a node already on screen costs no game time and a
                // limit of 0 means a single look.
                while (!visible() && waited < c.seconds && !host.quitRequested()) {
                    host.advance(engine::Director::kFixedStep);
                    waited += engine::Director::kFixedStep;
                }
                // Looks once more after the loop, which may have ended by time running out or by a
                // quit; in both cases only a visible node lets the command pass.
                if (!visible()) {
                    char limit[32];
                    std::snprintf(limit, sizeof limit, "%g", c.seconds);
                    return fail("no node named \"" + c.text + "\" became visible within " + limit + " s");
                }
                break;
            }
            case Kind::TapPoint:
                host.tapAt(c.point);
                break;
            case Kind::TapPicture:
                host.tapAt(pictureToDesign(c.point));
                break;
            case Kind::Type: {
                engine::EditBox* box = engine::EditBox::getFocused();
                if (!box) return fail("type: no field has the keyboard (tap one first)");
                box->insertText(c.text);
                // One step of game time lets the game take in the new text before the next command
                // runs.
                host.advance(engine::Director::kFixedStep);
                break;
            }
            case Kind::TapName: {
                engine::Node* root = host.sceneRoot();
                bool anyNamed = false;
                engine::Node* node = root ? findVisible(root, c.text, anyNamed) : nullptr;
                if (!node)
                    return fail(anyNamed ? "node \"" + c.text + "\" is not visible"
                                         : "no node named \"" + c.text + "\" on screen");
                // The centre of the box is used because a node's position follows its anchor,
                // which may lie on an edge or corner.
                engine::Rect box = node->getWorldBoundingBox();
                host.tapAt({box.midX(), box.midY()});
                break;
            }
            // A field with the keyboard hears the keys first, as the window's keyboard does.
            case Kind::KeyBack:
                if (engine::EditBox* box = engine::EditBox::getFocused()) {
                    box->close();
                } else {
                    host.backKey();
                }
                break;
            case Kind::Key:
                // `box` stays in scope through the else branches, so a focused field takes only
                // Enter and Space; the arrows still go to the game.
                if (engine::EditBox* box = engine::EditBox::getFocused(); box && c.key == engine::Key::Enter) {
                    box->done();
                } else if (box && c.key == engine::Key::Space) {
                    box->insertText(" ");
                } else {
                    host.pressKey(c.key);
                }
                break;
            case Kind::Background:
                host.background();
                break;
            case Kind::Foreground:
                host.foreground();
                break;
            case Kind::Shot:
                if (!host.screenshot(c.text)) return fail("cannot write the picture " + c.text);
                break;
            case Kind::Dump:
                // With no running scene nothing is written and the command still succeeds.
                if (engine::Node* root = host.sceneRoot()) dumpTree(root, out);
                // Flushed at once so that a program reading the output gets the whole dump before
                // the script goes on.
                out.flush();
                break;
        }
    }
    return true;
}

void ScriptRunner::dumpTree(engine::Node* root, std::ostream& out) {
    if (root) dumpNode(root, 0, out);
}

// Uses the director's sizes at the time of the call, so a tap follows the current window. With a
// frame of the same size as a 1136 by 640 design there are no bars, and a pixel 40 from the top
// lies 600 from the bottom.
engine::Vec2 ScriptRunner::pictureToDesign(const engine::Vec2& pixel) {
    engine::Director& director = engine::Director::shared();
    return engine::Letterbox(director.getWinSize(), director.getFrameSize()).pixelToDesign(pixel);
}

// Clears `anyNamed` before the search, so a value left from an earlier call cannot leak into the
// error message.
engine::Node* ScriptRunner::findVisible(engine::Node* root, const std::string& name, bool& anyNamed) {
    anyNamed = false;
    return root ? findNamed(root, name, anyNamed) : nullptr;
}

}  // namespace host
