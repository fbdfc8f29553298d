/*
 * Shows text as one texture, made when a property changes and not when drawing. request_ holds all
 * that the rasteriser is given; each of its setters compares, stores and calls render, which
 * replaces both the texture and the content size. draw then places that texture one or more times,
 * tinted and shifted for shadow, outline and text. Shadow and outline lie outside the request, so
 * changing them costs no new rasterising.
 */
#include "engine/scene/Label.h"

#include "engine/scene/Autorelease.h"
#include "engine/scene/QuadDrawing.h"
#include "engine/scene/TextureCache.h"

namespace engine {

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                     TextHAlignment hAlign, TextVAlignment vAlign) {
    return autoreleased(new Label(TextRequest{text, fontName, fontSize, dimensions, hAlign, vAlign}));
}

Label::Label(TextRequest request) : request_(std::move(request)) {
    setAnchorPoint({0.5f, 0.5f});
    render();
}

void Label::setString(const std::string& text) {
    // Setting the same text again, say on every frame, costs only this comparison; the other
    // setters do the same.
    if (text == request_.text) return;
    request_.text = text;
    render();
}

void Label::setFontName(const std::string& fontName) {
    if (fontName == request_.fontName) return;
    request_.fontName = fontName;
    render();
}

void Label::setFontSize(float size) {
    if (size == request_.fontSize) return;
    request_.fontSize = size;
    render();
}

void Label::setDimensions(const Size& dimensions) {
    if (dimensions == request_.box) return;
    request_.box = dimensions;
    render();
}

void Label::setHorizontalAlignment(TextHAlignment alignment) {
    if (alignment == request_.hAlign) return;
    request_.hAlign = alignment;
    render();
}

void Label::setVerticalAlignment(TextVAlignment alignment) {
    if (alignment == request_.vAlign) return;
    request_.vAlign = alignment;
    render();
}

void Label::render() {
    ++renders_;
    // Dropped before anything can fail, so a render that does not succeed leaves the label blank
    // instead of showing the old text.
    texture_ = nullptr;
    TextRasterizer* rasterizer = TextRasterizer::installed();
    TextImage image;
    // The tests run in order, so an empty text never reaches the rasteriser. The factory gets a
    // bare pointer with no length, so the buffer must hold four bytes per pixel: 100 x 20 needs
    // 8000. The factors are widened first so that the product is not computed in int.
    bool drawn = !request_.text.empty() && rasterizer && rasterizer->rasterize(request_, image) && image.width > 0 &&
                 image.height > 0 && image.rgba.size() >= size_t(image.width) * size_t(image.height) * 4;
    if (!drawn) {
        // No rasteriser (or no text): lay out from the estimate, draw nothing.
        setContentSize(request_.text.empty() ? Size{request_.box.width, request_.box.height}
                                             : TextRasterizer::estimateSize(request_));
        return;
    }
    // Without a factory the label takes the image's size all the same, so layout works though
    // nothing is drawn.
    if (TextureFactory* factory = TextureCache::shared().getFactory()) {
        texture_ = RefPtr<Texture>::adopt(factory->createTexture(image.width, image.height, image.rgba.data()));
    }
    setContentSize({static_cast<float>(image.width), static_cast<float>(image.height)});
}

void Label::enableShadow(const Color4B& color, const Vec2& offset) {
    shadow_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
}

void Label::enableOutline(const Color4B& color, float width) {
    outlineColor_ = color;
    // There is no separate switch: width 0 means no outline, and a negative width counts as 0.
    outlineWidth_ = width > 0 ? width : 0;
}

void Label::drawCopy(Renderer& renderer, const DrawState& state, const Vec2& offset, Color4B color) {
    const Size& size = getContentSize();
    const Vec2 corners[4] = {offset, offset + Vec2(size.width, 0), offset + Vec2(0, size.height),
                             offset + Vec2(size.width, size.height)};
    // The corners at the bottom (y 0) take v 1, so the first row of the image ends up at the top.
    const Vec2 uv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    quad::draw(renderer, texture_.get(), state, corners, uv, color);
}

void Label::draw(Renderer& renderer, const DrawState& state) {
    if (!texture_) return;
    // Shadow and outline keep their own colours; only the displayed opacity fades them.
    DrawState plain = state;
    plain.color = Color3B::white();
    // Shadow, outline and text are drawn in this order so that each covers the one before.
    if (shadow_) drawCopy(renderer, plain, shadowOffset_, quad::vertexColor(plain, shadowColor_));
    if (outlineWidth_ > 0) {
        // Eight directions of length 1: 0.7071 is about 1/√2, so with width 2 a diagonal copy
        // moves by (1.414, 1.414), as far as a straight one by 2. An outlined label costs eight
        // extra quads.
        static const Vec2 kRing[8] = {{1, 0},
                                      {-1, 0},
                                      {0, 1},
                                      {0, -1},
                                      {0.7071f, 0.7071f},
                                      {-0.7071f, 0.7071f},
                                      {0.7071f, -0.7071f},
                                      {-0.7071f, -0.7071f}};
        Color4B color = quad::vertexColor(plain, outlineColor_);
        for (const Vec2& direction : kRing) drawCopy(renderer, plain, direction * outlineWidth_, color);
    }
    // The text itself uses the unchanged state and so takes the node's own colour.
    drawCopy(renderer, state, {}, quad::vertexColor(state));
}

}  // namespace engine
