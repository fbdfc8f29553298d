#pragma once
// Drives the game like a player from a text script, one command a line ('#' starts a
// comment, blank lines are skipped):
//   wait SECONDS     run the game that long
//   waitfor NAME [SECONDS]  run the game frame by frame until a node of that name is
//                    visible (at most SECONDS of game time, 30 if not given; longer
//                    fails the run where it stands), so a script can follow the game's
//                    own pace: a banner, a dialog, a screen that comes when it comes
//   tap NAME         tap the centre of the visible node of that name
//   tap X Y          tap a point in design units: x from the left, y from the BOTTOM
//                    (the game's own coordinates, as `dump` prints them)
//   tapshot X Y      tap a pixel of a screenshot: x from the left, y from the TOP, in
//                    the pixels of the frame `shot` writes (headless: the design size)
//   type TEXT        type the rest of the line into the field that has the keyboard
//   key NAME         a key: back (or escape), enter, space, left, right; while a field
//                    has the keyboard, enter ends the entry (Done), escape puts the
//                    keyboard away and space types a space, as at the keyboard
//   background       the application goes to the background
//   foreground       and comes back
//   shot FILE.png    the current frame as a picture
//   dump             every node of the running scene as one JSON line each
// A malformed or unknown command fails the whole script before anything runs; a tap
// on a name that no visible node has fails the run where it stands.
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "host/ScriptHost.h"

namespace host {

class ScriptRunner {
public:
    enum class Kind {
        Wait,
        WaitFor,
        TapName,
        TapPoint,
        TapPicture,
        Type,
        KeyBack,
        Key,
        Background,
        Foreground,
        Shot,
        Dump
    };
    static constexpr double kDefaultWaitForSeconds = 30;
    struct Command {
        Kind kind = Kind::Dump;
        int line = 0;
        double seconds = 0;
        std::string text;  // node name, file or typed text
        engine::Vec2 point;
        engine::Key key = engine::Key::Enter;
    };

    // False with `error` naming the line for a command that is not understood.
    [[nodiscard]] bool parse(const std::string& script, std::string& error);
    [[nodiscard]] bool load(const std::string& path, std::string& error);
    const std::vector<Command>& commands() const { return commands_; }

    // Runs every command in order; `dump` writes to `out`. False with `error` at the
    // first command that fails.
    [[nodiscard]] bool run(ScriptHost& host, std::ostream& out, std::string& error) const;

    // The scene tree as JSON lines: name, class, world position of the anchor, world
    // size, visibility on screen, displayed opacity and the text of labels and fields.
    static void dumpTree(engine::Node* root, std::ostream& out);
    // The first node of that name that a player can see (it and every ancestor
    // visible), depth first in drawing order; `anyNamed` tells whether one exists at all.
    static engine::Node* findVisible(engine::Node* root, const std::string& name, bool& anyNamed);
    // A screenshot pixel (from the top left) in design units, through the letterbox of
    // the frame in the design.
    static engine::Vec2 pictureToDesign(const engine::Vec2& pixel);

private:
    std::vector<Command> commands_;
};

}  // namespace host
