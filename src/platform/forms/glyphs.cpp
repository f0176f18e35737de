/*
 * Draws the tool bar's SVG resources into icons and fills an image list with them. GlyphIcon loads
 * the resources on first use and renders each drawing at two sizes.
 */
#include "platform/forms/glyphs.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "platform/forms/image_list.h"

// The resources live in a static library: nothing would pull them in otherwise.
static void InitGlyphResources() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this function stays outside.
    Q_INIT_RESOURCE(glyphs);
}

namespace pelagon {
namespace {

// Indexed by TGlyph's values, so the order must match the enum.
const char* const kGlyphFiles[kGlyphCount] = {
    "zoom_fit",  "zoom_100",    "zoom_width", "first_page", "previous_page", "next_page",
    "last_page", "print_setup", "print",      "load",       "save",
};

QPixmap Render(QSvgRenderer& svg, int scale) {
    QImage image(16 * scale, 16 * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter);
    painter.end();
    // At scale 2 the 32 pixels count as 16 logical ones.
    image.setDevicePixelRatio(scale);
    return QPixmap::fromImage(image);
}

}  // namespace

QIcon GlyphIcon(TGlyph glyph) {
    static const bool loaded = (InitGlyphResources(), true);
    (void)loaded;
    const auto index = static_cast<size_t>(glyph);
    QSvgRenderer svg(QStringLiteral(":/pelagon/glyphs/%1.svg").arg(kGlyphFiles[index]));
    QIcon icon;
    if (!svg.isValid()) {
        return icon;
    }
    icon.addPixmap(Render(svg, 1));
    icon.addPixmap(Render(svg, 2));
    return icon;
}

void AddPreviewGlyphs(TImageList& images) {
    for (int32_t i = 0; i < kGlyphCount; ++i) {
        // A drawing that fails to load still adds an empty icon, which keeps later indexes in
        // step.
        images.Add(GlyphIcon(static_cast<TGlyph>(i)));
    }
}

}  // namespace pelagon
