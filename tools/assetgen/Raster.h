#pragma once
// A premultiplied ARGB picture in memory (a cairo image surface), drawn from SVG
// text and saved as PNG or JPEG.
#include <cairo.h>

#include <filesystem>
#include <memory>
#include <string>

namespace assetgen {

class Raster {
public:
    // A transparent picture of w x h pixels.
    Raster(int width, int height);
    ~Raster();
    Raster(const Raster&) = delete;
    Raster& operator=(const Raster&) = delete;

    // The SVG document rendered into a w x h picture (its viewBox fitted to it), or
    // nullptr with a log line when the text does not parse.
    static std::unique_ptr<Raster> fromSvg(const std::string& svg, int width, int height, const std::string& name);
    // A picture read from a PNG file, or nullptr.
    static std::unique_ptr<Raster> fromPng(const std::filesystem::path& path);

    int width() const { return width_; }
    int height() const { return height_; }
    cairo_surface_t* surface() const { return surface_; }

    // Both replace the file; false with a log line on failure.
    bool writePng(const std::filesystem::path& path) const;
    // JPEG has no alpha: the picture is laid over black first.
    bool writeJpeg(const std::filesystem::path& path, int quality = 90) const;
    // PNG or JPEG by the file's extension.
    bool write(const std::filesystem::path& path) const;

    // Draws `other` with its top left corner at (x, y), scaled by `scale`.
    void draw(const Raster& other, double x, double y, double scale = 1.0);

private:
    explicit Raster(cairo_surface_t* surface);
    cairo_surface_t* surface_;
    int width_;
    int height_;
};

}  // namespace assetgen
