/*
 * Wraps one cairo image surface per object and moves pictures between SVG text, PNG files, JPEG
 * files and other rasters. Loading yields either a finished picture or nullptr after a log line,
 * so callers need to test the pointer. Drawing and composing go through a short-lived cairo
 * context, followed by a flush before the pixels are used elsewhere. PNG is written straight from
 * the surface, while JPEG goes through an opaque copy and a GdkPixbuf with a different pixel
 * layout.
 */
#include "tools/assetgen/Raster.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <librsvg/rsvg.h>

#include <cstdint>

#include "engine/core/Log.h"

namespace assetgen {

Raster::Raster(int width, int height) : Raster(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)) {}

// Takes over the caller's reference to the surface, which the destructor gives back. The size is
// read from the surface itself, so it also fits pictures loaded from a file.
Raster::Raster(cairo_surface_t* surface)
    : surface_(surface),
      width_(cairo_image_surface_get_width(surface)),
      height_(cairo_image_surface_get_height(surface)) {}

Raster::~Raster() {
    cairo_surface_destroy(surface_);
}

std::unique_ptr<Raster> Raster::fromSvg(const std::string& svg, int width, int height, const std::string& name) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    if (!handle) {
        engine::log("Raster::fromSvg %s does not parse: %s", name.c_str(), error ? error->message : "?");
        if (error) g_error_free(error);
        return nullptr;
    }
    auto raster = std::make_unique<Raster>(width, height);
    cairo_t* cr = cairo_create(raster->surface_);
    // The viewport covers the whole surface, so the document is fitted to the requested size
    // whatever size it states itself.
    RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!drawn) {
        engine::log("Raster::fromSvg %s cannot be drawn: %s", name.c_str(), error ? error->message : "?");
        if (error) g_error_free(error);
        return nullptr;
    }
    cairo_surface_flush(raster->surface_);
    return raster;
}

std::unique_ptr<Raster> Raster::fromPng(const std::filesystem::path& path) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    // Cairo reports a failed load through the status of a non-null surface, so a null test would
    // not catch it, and the error surface still has to be destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        engine::log("Raster::fromPng cannot read %s", path.c_str());
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // The constructor taking a surface is private, so std::make_unique cannot reach it.
    return std::unique_ptr<Raster>(new Raster(surface));
}

bool Raster::writePng(const std::filesystem::path& path) const {
    if (cairo_surface_write_to_png(surface_, path.c_str()) != CAIRO_STATUS_SUCCESS) {
        engine::log("Raster::writePng cannot write %s", path.c_str());
        return false;
    }
    return true;
}

bool Raster::writeJpeg(const std::filesystem::path& path, int quality) const {
    Raster flat(width_, height_);
    cairo_t* cr = cairo_create(flat.surface_);
    // Painting black first makes each pixel opaque, so the premultiplied colours can be used as
    // they are. Half-transparent white, 0x80808080, becomes 0xFF808080 and is saved as grey
    // 128,128,128.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_source_surface(cr, surface_, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(flat.surface_);
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width_, height_);
    if (!pixbuf) {
        engine::log("Raster::writeJpeg cannot convert %s", path.c_str());
        return false;
    }
    // Cairo keeps native-endian 0xAARRGGBB words; over black every pixel is opaque.
    const unsigned char* from = cairo_image_surface_get_data(flat.surface_);
    // Rows may be padded in both buffers, and by different amounts, so each side steps by its own
    // stride instead of by width times pixel size.
    const int fromStride = cairo_image_surface_get_stride(flat.surface_);
    unsigned char* to = gdk_pixbuf_get_pixels(pixbuf);
    const int toStride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < height_; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(from + y * fromStride);
        unsigned char* out = to + y * toStride;
        for (int x = 0; x < width_; ++x) {
            // Shifting the whole word picks out red, green and blue on either byte order; reading
            // single bytes would not.
            out[3 * x] = static_cast<unsigned char>(row[x] >> 16);
            out[3 * x + 1] = static_cast<unsigned char>(row[x] >> 8);
            out[3 * x + 2] = static_cast<unsigned char>(row[x]);
        }
    }
    GError* error = nullptr;
    std::string qualityText = std::to_string(quality);
    bool saved = gdk_pixbuf_save(pixbuf, path.c_str(), "jpeg", &error, "quality", qualityText.c_str(), nullptr);
    g_object_unref(pixbuf);
    if (!saved) {
        engine::log("Raster::writeJpeg cannot write %s: %s", path.c_str(), error ? error->message : "?");
        if (error) g_error_free(error);
    }
    return saved;
}

bool Raster::write(const std::filesystem::path& path) const {
    auto ext = path.extension().string();
    // Only these exact lowercase extensions select JPEG; any other one, or none, gives PNG.
    return (ext == ".jpg" || ext == ".jpeg") ? writeJpeg(path) : writePng(path);
}

void Raster::draw(const Raster& other, double x, double y, double scale) {
    cairo_t* cr = cairo_create(surface_);
    // Translating before scaling keeps x and y in target pixels. With x 10, y 20 and scale 0.5,
    // the source point (4, 6) lands at (12, 23).
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, other.surface_, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
}

}  // namespace assetgen
