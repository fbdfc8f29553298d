// Pipeline::contactSheet: every machine's symbols in a row under its title, then the
// application's buttons and words, on the game's own backdrop colours.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "tools/assetgen/Pipeline.h"

namespace fs = std::filesystem;

namespace assetgen {
namespace {

// Sets the order within a machine's row. A machine need not have all sixteen, as names it lacks
// are skipped.
const char* const kSymbolOrder[] = {"0.png", "1.png", "2.png",   "3.png",   "4.png",   "5.png",   "6.png",   "7.png",
                                    "8.png", "9.png", "100.png", "200.png", "300.png", "400.png", "500.png", "600.png"};
constexpr int kCell = 135;
constexpr int kMargin = 24;
// Room for sixteen cells with a gap of 8 after each, plus both margins: 48 + 16 * 143 = 2336.
constexpr int kWidth = kMargin * 2 + 16 * (kCell + 8);

// Draws text with its baseline at y. The outline is stroked first and the fill then covers its
// inner half, so at size 24 the line is 4 wide and 2 of it show around the letters.
void caption(cairo_t* cr, const std::string& text, double x, double y, double size) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    cairo_set_source_rgb(cr, 0.16, 0.05, 0.25);
    cairo_set_line_width(cr, size / 6);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 1.0, 0.86, 0.42);
    cairo_fill(cr);
}

}  // namespace

// Works in two passes, because the surface needs its height before anything can be drawn. A
// picture that cannot be made is left out and turns the result false, but the rest of the sheet is
// still drawn and written.
bool Pipeline::contactSheet(const fs::path& out) const {
    std::vector<const PictureEntry*> widgets;
    for (const auto& entry : appPictures_) {
        if (paramText(entry.params, "CONTACT") == "1") widgets.push_back(&entry);
    }
    // Lay the widgets out in shelves first, to know the sheet's height.
    struct Placed {
        const PictureEntry* entry;
        double x, y, scale;
    };
    std::vector<Placed> placed;
    double x = kMargin, y = 0, shelf = 0;
    for (const auto* entry : widgets) {
        double w = paramNumber(entry->params, "W", 100), h = paramNumber(entry->params, "H", 40);
        // Fits the widget into 360 by 150 without ever enlarging it: 720 by 200 gives the smaller
        // of 0.5 and 0.75, so 0.5.
        double scale = std::min(1.0, std::min(360.0 / w, 150.0 / h));
        // Starts a new shelf below the tallest widget of the current one. These y values count
        // from the top of the widget block, and the block's place is added when drawing.
        if (x + w * scale > kWidth - kMargin) {
            x = kMargin;
            y += shelf + 14;
            shelf = 0;
        }
        placed.push_back({entry, x, y, scale});
        x += w * scale + 14;
        shelf = std::max(shelf, h * scale);
    }
    // Each machine takes 205 in height, the same step by which top advances below. Change both
    // together or the rows and the sheet's height part ways.
    const double machinesHeight = machines_.size() * (kCell + 70.0) + 80;
    // The last shelf has not been added to y yet, so its height is counted here.
    const int height = static_cast<int>(machinesHeight + y + shelf + 80 + kMargin);
    Raster sheet(kWidth, height);
    cairo_t* cr = cairo_create(sheet.surface());
    cairo_pattern_t* bg = cairo_pattern_create_linear(0, 0, 0, height);
    cairo_pattern_add_color_stop_rgb(bg, 0, 0.17, 0.07, 0.33);
    cairo_pattern_add_color_stop_rgb(bg, 0.5, 0.08, 0.05, 0.22);
    cairo_pattern_add_color_stop_rgb(bg, 1, 0.04, 0.03, 0.13);
    cairo_set_source(cr, bg);
    cairo_paint(cr);
    cairo_pattern_destroy(bg);
    caption(cr, "Quill Reels - machines", kMargin, 52, 34);
    cairo_destroy(cr);

    bool ok = true;
    double top = 80;
    for (const auto& machine : machines_) {
        cr = cairo_create(sheet.surface());
        caption(cr, std::to_string(machine.number) + "  " + paramText(machine.params, "TITLE"), kMargin, top + 30, 24);
        cairo_destroy(cr);
        int column = 0;
        for (const char* name : kSymbolOrder) {
            auto it = std::find_if(machine.pictures.begin(), machine.pictures.end(),
                                   [&](const auto& e) { return e.name == name; });
            if (it == machine.pictures.end()) continue;
            auto picture = maker_->make(*it);
            if (!picture) {
                ok = false;
                continue;
            }
            // The longer side becomes 135, so a 270 by 135 picture is halved, and a small one is
            // enlarged.
            double scale = double(kCell) / std::max(picture->width(), picture->height());
            sheet.draw(*picture, kMargin + column * (kCell + 8), top + 44, scale);
            // Reached only after a drawn picture, so a missing or failed symbol leaves no hole in
            // the row.
            ++column;
        }
        top += kCell + 70;
    }
    cr = cairo_create(sheet.surface());
    caption(cr, "Buttons and words", kMargin, top + 30, 34);
    cairo_destroy(cr);
    top += 56;
    for (const auto& p : placed) {
        auto picture = maker_->make(*p.entry);
        if (!picture) {
            ok = false;
            continue;
        }
        sheet.draw(*picture, p.x, top + p.y, p.scale);
    }
    // The write comes first in the expression, so the sheet is saved even when a picture failed.
    return sheet.writePng(out) && ok;
}

}  // namespace assetgen
