#!/usr/bin/env python3
"""Resource folders for the gallery's visits to the rarer moments of a machine.

    gallery_machine.py RESOURCES OUT RECIPE

makes OUT a resource folder the game can start from (`quillreels --resources OUT`):
every file of RESOURCES/iPhone linked, except the machine data (Slot1Data.plist) and the
special symbols' chances (SpecialWinData.plist), which are written for the recipe so the
moment a player meets once in a long while comes on the first spins of a seeded visit.
The game itself is not changed: it reads these files as it reads the shipped ones, and
every press of a visit does what it does in play.

Recipes:
  wins    scarabs, wilds and one other symbol on every reel: nearly every grid has five
          in a row, so a spin brings the five-in-a-row banner and a big win, and the win
          may be doubled up
  quiet   reels that never win and no special symbols: spins that only cost the bet and
          bring experience, for autoplay up to the next level
  bonus   bonus symbols filling the first three reels: the risk bonus game
  chest   reels that never win, and every spin's special symbol a chest
  map     reels that never win, every spin a treasure-map piece: nine spins fill the map
"""
import os
import plistlib
import sys

# Symbol numbers of the machine data: 0 wild, 1-5 the royals, 6-9 the pictures (9 pays
# most), 100 bonus, 200 scatter.
WILD, SCARAB, BONUS = "0", "9", "100"

# Reels 1 and 2 hold only royals and reel 3 only pictures, so no line ever has three of
# a kind (and no wild or scarab stands where two of a kind pay): a grid never wins, the
# condition for a special symbol.
QUIET = [
    ["1", "2", "3", "4", "5", "3", "1", "4", "2", "5", "1", "3"],
    ["2", "4", "1", "5", "3", "2", "5", "1", "4", "3", "2", "4"],
    ["6", "7", "8", "6", "8", "7", "6", "7", "8", "7", "6", "8"],
    ["5", "9", "3", "7", "1", "8", "2", "6", "4", "9", "3", "7"],
    ["8", "2", "6", "4", "9", "1", "7", "3", "5", "6", "2", "8"],
]


def reels(strips):
    return {"reel%d" % (r + 1): list(strip) for r, strip in enumerate(strips)}


def only_special(specials, kind):
    for each in ("Chest", "Puzzle", "Exp", "BONUS"):
        specials[each]["OpenProbability"] = "100" if each == kind else "0"


def apply(recipe, machine, specials):
    level = machine["LEVEL"]
    if recipe == "wins":
        # Each reel shows a scarab, a wild and one symbol of its own: few lines miss.
        level["REELS"] = reels([[SCARAB, WILD, other] for other in ("1", "2", "3", "4", "5")])
        # Wins this large would give the machine its stars on the first spin, with their
        # dialog over the banners: the stars wait.
        level["SlotUpgrade"] = ["900000000000000"] * 5
        only_special(specials, None)
    elif recipe == "quiet":
        level["REELS"] = reels(QUIET)
        only_special(specials, None)
    elif recipe == "bonus":
        level["REELS"] = reels([[BONUS] * 3, [BONUS] * 3, [BONUS] * 3, QUIET[3], QUIET[4]])
        only_special(specials, None)
    elif recipe == "chest":
        level["REELS"] = reels(QUIET)
        only_special(specials, "Chest")
    elif recipe == "map":
        level["REELS"] = reels(QUIET)
        only_special(specials, "Puzzle")
        specials["Puzzle"]["PatchProbability"] = ["100"] * 9
    else:
        raise SystemExit("gallery_machine.py: no recipe %r (wins, quiet, bonus, chest, map)" % recipe)


def main(argv):
    if len(argv) != 4:
        raise SystemExit(__doc__)
    source, out, recipe = os.path.join(argv[1], "iPhone"), os.path.join(argv[2], "iPhone"), argv[3]
    with open(os.path.join(source, "Slot1Data.plist"), "rb") as f:
        machine = plistlib.load(f)
    with open(os.path.join(source, "SpecialWinData.plist"), "rb") as f:
        specials = plistlib.load(f)
    apply(recipe, machine, specials)
    os.makedirs(out, exist_ok=True)
    for name in os.listdir(source):
        if name not in ("Slot1Data.plist", "SpecialWinData.plist"):
            os.symlink(os.path.join(os.path.abspath(source), name), os.path.join(out, name))
    with open(os.path.join(out, "Slot1Data.plist"), "wb") as f:
        plistlib.dump(machine, f)
    with open(os.path.join(out, "SpecialWinData.plist"), "wb") as f:
        plistlib.dump(specials, f)


if __name__ == "__main__":
    main(sys.argv)
