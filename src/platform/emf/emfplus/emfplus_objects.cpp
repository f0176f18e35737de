/*
 * Turns the bytes of EMF+ object records into brushes, pens, paths, regions, fonts and images
 * built on Qt types, and stores objects in numbered slots. ParseObject picks the parser by object
 * type, and the parsers share one another: a pen ends with a brush, a path gradient may hold a
 * path, a texture holds an image. They walk the record by byte offset, and optional fields take up
 * space only when their flag is set, so reads must follow the stored order. Malformed counts and
 * unknown types throw EEmfBadRecord, while styles with no Qt counterpart are approximated.
 */
#include "platform/emf/emfplus/emfplus_objects.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

#include "platform/emf/emf_player.h"
#include "platform/emf/emfplus/emfplus_points.h"
#include "platform/emf/emfplus/emfplus_records.h"

namespace pelagon::emf::plus {

namespace {

enum : uint32_t {
    kBrushSolid = 0,
    kBrushHatch = 1,
    kBrushTexture = 2,
    kBrushPathGradient = 3,
    kBrushLinearGradient = 4,
};
enum : uint32_t {
    kBrushDataPath = 0x01,
    kBrushDataTransform = 0x02,
    kBrushDataPresetColors = 0x04,
};
// Each bit marks an optional field as present. The fields are stored in the order of the bits,
// which is the order ParsePen follows.
enum : uint32_t {
    kPenTransform = 0x0001,
    kPenStartCap = 0x0002,
    kPenEndCap = 0x0004,
    kPenJoin = 0x0008,
    kPenMiterLimit = 0x0010,
    kPenLineStyle = 0x0020,
    kPenDashedLineCap = 0x0040,
    kPenDashedLineOffset = 0x0080,
    kPenDashedLine = 0x0100,
    kPenNonCenter = 0x0200,
    kPenCompoundLine = 0x0400,
    kPenCustomStartCap = 0x0800,
    kPenCustomEndCap = 0x1000,
};
constexpr uint16_t kPathRle = 0x1000;
// Limits gradient stops and pen dash entries alike.
constexpr uint32_t kMaxStops = 4096;
constexpr int kMaxRegionDepth = 64;

// Wrap values 1, 2 and 3 share one spread, because a Qt gradient reflects along its own direction
// and has no separate setting for each axis.
QGradient::Spread SpreadFor(int32_t wrap) {
    switch (wrap) {
        case 0:
            return QGradient::RepeatSpread;
        case 1:
        case 2:
        case 3:
            return QGradient::ReflectSpread;
        default:
            return QGradient::PadSpread;
    }
}

Qt::BrushStyle HatchFor(uint32_t style) {
    switch (style) {
        case 0:
            return Qt::HorPattern;
        case 1:
            return Qt::VerPattern;
        case 2:
            return Qt::FDiagPattern;
        case 3:
            return Qt::BDiagPattern;
        case 4:
            return Qt::CrossPattern;
        case 5:
            return Qt::DiagCrossPattern;
        default:
            return Qt::Dense5Pattern;  // the many finer styles look like a light tint
    }
}

// Brush makers fill the same three members: the Qt brush, a background that FillWorldPath paints
// only if it is not transparent, and one plain colour to stand for the whole brush. Here that is
// the colour itself; a gradient or texture has to pick one.
TPlusBrush Solid(const QColor& c) {
    return TPlusBrush{QBrush(c), Qt::transparent, c};
}

TPlusBrush LinearGradient(const TEmfRecordReader& r, uint64_t at) {
    const uint32_t flags = r.U32(at);
    const int32_t wrap = r.I32(at + 4);
    const QRectF rect = ReadRectF(r, at + 8);
    const QColor start = ReadColor(r, at + 24);
    const QColor end = ReadColor(r, at + 28);
    uint64_t next = at + 40;
    QTransform transform;
    if ((flags & kBrushDataTransform) != 0) {
        transform = ReadMatrix(r, next);
        next += 24;
    }
    // The line runs along the rectangle's top edge, so colour changes only from left to right
    // until the brush transform turns or skews it.
    QLinearGradient gradient(rect.left(), rect.top(), rect.right(), rect.top());
    gradient.setSpread(SpreadFor(wrap));
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, end);
    if ((flags & kBrushDataPresetColors) != 0) {
        const uint32_t count = r.U32(next);
        if (count > kMaxStops) {
            throw EEmfBadRecord{};
        }
        // Eight bytes a stop: all the positions come first, then all the colours. With 3 stops the
        // positions start at next + 4 and the colours at next + 16.
        r.RequireArray(next + 4, count, 8);
        QGradientStops stops;
        for (uint32_t i = 0; i < count; ++i) {
            // Qt accepts gradient stops only between 0 and 1.
            const double position = std::clamp(ReadFinite(r, next + 4 + 4 * i), 0.0, 1.0);
            stops.push_back({position, ReadColor(r, next + 4 + 4 * uint64_t{count} + 4 * i)});
        }
        // An empty list keeps the start and end colours set above.
        if (!stops.isEmpty()) {
            gradient.setStops(stops);
        }
    }
    QBrush brush(gradient);
    brush.setTransform(transform);
    return TPlusBrush{brush, Qt::transparent, start};
}

// A path gradient drawn as a radial one from its centre colour to its first
// surrounding colour over the boundary's extent.
TPlusBrush PathGradient(const TEmfRecordReader& r, uint64_t at, const TEmfLimits& limits) {
    const uint32_t flags = r.U32(at);
    const int32_t wrap = r.I32(at + 4);
    const QColor centre = ReadColor(r, at + 8);
    const QPointF point = ReadPointF(r, at + 12);
    const uint32_t colours = r.U32(at + 20);
    r.RequireArray(at + 24, colours, 4);
    // With no surrounding colours the centre colour serves for both ends, which gives a flat fill.
    const QColor outer = colours > 0 ? ReadColor(r, at + 24) : centre;
    const uint64_t boundary = at + 24 + 4 * uint64_t{colours};
    QRectF extent;
    if ((flags & kBrushDataPath) != 0) {
        const uint32_t size = r.U32(boundary);
        // The nested path gets a reader over its own bytes, so its offsets start at 0 and its
        // reads stay within the stated size.
        const TEmfRecordReader path(r.Type(), r.Sub(boundary + 4, size));
        extent = ParsePath(path, 0, limits).boundingRect();
    } else {
        const uint32_t count = r.U32(boundary);
        const std::vector<QPointF> points =
            ReadPoints(r, boundary + 4, count, 0, limits.MaxPointsPerRecord);
        extent = QPolygonF(QList<QPointF>(points.begin(), points.end())).boundingRect();
    }
    // The radius reaches the corner farthest from the centre point, so the gradient covers the
    // whole extent. A box 40 by 30 with the point on one corner gives 50.
    double radius = 0;
    for (const QPointF& corner :
         {extent.topLeft(), extent.topRight(), extent.bottomLeft(), extent.bottomRight()}) {
        radius = std::max(radius, std::hypot(corner.x() - point.x(), corner.y() - point.y()));
    }
    // An extent with no size would give radius 0, so 1 stands in.
    QRadialGradient gradient(point, radius > 0 ? radius : 1);
    gradient.setSpread(SpreadFor(wrap));
    gradient.setColorAt(0, centre);
    gradient.setColorAt(1, outer);
    return TPlusBrush{QBrush(gradient), Qt::transparent, outer};
}

TPlusBrush Texture(const TEmfRecordReader& r, uint64_t at, const TEmfLimits& limits) {
    const uint32_t flags = r.U32(at);
    uint64_t next = at + 8;
    QTransform transform;
    if ((flags & kBrushDataTransform) != 0) {
        transform = ReadMatrix(r, next);
        next += 24;
    }
    const TPlusImage image = ParseImage(r, next, limits);
    // A picture that did not decode, or a metafile, leaves no bitmap to tile. The transparent
    // brush then fills with nothing and the rest of the drawing goes on.
    if (image.Image.isNull()) {
        return Solid(Qt::transparent);
    }
    QBrush brush(image.Image);
    brush.setTransform(transform);
    return TPlusBrush{brush, Qt::transparent, image.Image.pixelColor(0, 0)};
}

Qt::PenCapStyle CapFor(int32_t cap) {
    switch (cap) {
        case 1:
            return Qt::SquareCap;
        case 2:
            return Qt::RoundCap;
        default:
            return Qt::FlatCap;
    }
}

Qt::PenJoinStyle JoinFor(uint32_t join) {
    switch (join) {
        case 1:
            return Qt::BevelJoin;
        case 2:
            return Qt::RoundJoin;
        default:
            return Qt::MiterJoin;
    }
}

// A custom line cap of the default kind: a fill or line outline in pen widths.
// Adjustable arrows and the other kinds are drawn with a plain end.
QPainterPath ParseCustomCap(const TEmfRecordReader& r, const TEmfLimits& limits, bool& filled) {
    constexpr uint32_t kCapDefault = 0;
    constexpr uint32_t kCapFillPath = 0x1;
    constexpr uint32_t kCapLinePath = 0x2;
    constexpr uint64_t kOptionalData = 56;
    if (r.U32(4) != kCapDefault) {
        return QPainterPath();
    }
    const uint32_t flags = r.U32(8);
    const double widthScale = ReadFinite(r, 36);
    // With neither outline present the path stays empty, which DrawCaps takes as no cap to draw.
    if ((flags & (kCapFillPath | kCapLinePath)) == 0) {
        return QPainterPath();
    }
    // A fill outline wins when both flags are set, since it is the one read below.
    filled = (flags & kCapFillPath) != 0;
    const uint32_t size = r.U32(kOptionalData);
    const TEmfRecordReader path(r.Type(), r.Sub(kOptionalData + 4, size));
    const double scale = widthScale > 0 ? widthScale : 1;
    // This scale is relative to the pen; DrawCaps multiplies by the pen's width when it places the
    // outline.
    return QTransform::fromScale(scale, scale).map(ParsePath(path, 0, limits));
}

TPlusPen ParsePen(const TEmfRecordReader& r, const TEmfLimits& limits) {
    TPlusPen pen;
    const uint32_t flags = r.U32(8);
    pen.Unit = r.U32(12);
    pen.Width = std::fabs(ReadFinite(r, 16));
    uint64_t at = 20;
    // Steps over a field the pen does not use. Leaving one out would shift every later read, down
    // to the brush at the end.
    const auto skip = [&](uint32_t flag, uint64_t bytes) {
        if ((flags & flag) != 0) {
            r.Require(at, bytes);
            at += bytes;
        }
    };
    skip(kPenTransform, 24);
    // A QPen has one cap style for both ends, so the start cap decides and the end cap is skipped.
    if ((flags & kPenStartCap) != 0) {
        pen.Cap = CapFor(r.I32(at));
        at += 4;
    }
    skip(kPenEndCap, 4);
    if ((flags & kPenJoin) != 0) {
        pen.Join = JoinFor(r.U32(at));
        at += 4;
    }
    if ((flags & kPenMiterLimit) != 0) {
        pen.MiterLimit = std::clamp(ReadFinite(r, at), 1.0, 1000.0);
        at += 4;
    }
    if ((flags & kPenLineStyle) != 0) {
        static const Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                               Qt::DashDotLine, Qt::DashDotDotLine};
        const int32_t style = r.I32(at);
        // A style outside the table's 0 to 4 is drawn solid.
        pen.Style = style >= 0 && style < 5 ? kStyles[style] : Qt::SolidLine;
        at += 4;
    }
    skip(kPenDashedLineCap, 4);
    skip(kPenDashedLineOffset, 4);
    if ((flags & kPenDashedLine) != 0) {
        const uint32_t count = r.U32(at);
        if (count > kMaxStops) {
            throw EEmfBadRecord{};
        }
        r.RequireArray(at + 4, count, 4);
        for (uint32_t i = 0; i < count; ++i) {
            // A dash or gap of zero or less is raised to 0.01, so each entry keeps some length.
            pen.Dashes.push_back(std::max(0.01, ReadFinite(r, at + 4 + 4 * i)));
        }
        at += 4 + 4 * uint64_t{count};
        // Qt wants dashes and gaps in pairs. An odd or empty list leaves the line style read
        // earlier in place, though its bytes are still stepped over.
        if (pen.Dashes.size() % 2 == 0 && !pen.Dashes.isEmpty()) {
            pen.Style = Qt::CustomDashLine;
        }
    }
    skip(kPenNonCenter, 4);
    if ((flags & kPenCompoundLine) != 0) {
        const uint32_t count = r.U32(at);
        r.RequireArray(at + 4, count, 4);
        at += 4 + 4 * uint64_t{count};
    }
    for (uint32_t flag : {kPenCustomStartCap, kPenCustomEndCap}) {
        if ((flags & flag) != 0) {
            const uint32_t size = r.U32(at);
            const TEmfRecordReader cap(r.Type(), r.Sub(at + 4, size));
            bool filled = true;
            QPainterPath outline = ParseCustomCap(cap, limits, filled);
            if (flag == kPenCustomStartCap) {
                pen.StartCap = std::move(outline);
                pen.StartCapFilled = filled;
            } else {
                pen.EndCap = std::move(outline);
                pen.EndCapFilled = filled;
            }
            // Advances by the stored size, not by what ParseCustomCap read, because it returns
            // early for the kinds it does not draw.
            at += 4 + uint64_t{size};
        }
    }
    // The brush comes last, at whatever offset the optional fields above have left.
    pen.Brush = ParseBrush(r, at, limits);
    return pen;
}

// One region node and its children, in prefix order; at moves past it.
TPlusRegion ParseRegionNode(const TEmfRecordReader& r, uint64_t& at, const TEmfLimits& limits,
                            int depth, uint32_t& nodes) {
    // The depth limit protects the call stack. The node count is shared by the whole tree, so a
    // wide but shallow tree is limited too.
    if (depth > kMaxRegionDepth || ++nodes > limits.MaxRegionRects) {
        throw EEmfBadRecord{};
    }
    const uint32_t type = r.U32(at);
    at += 4;
    TPlusRegion region;
    switch (type) {
        case 0x10000000: {
            // Normalized because a stored rectangle may have a negative width or height.
            region.Path.addRect(ReadRectF(r, at).normalized());
            at += 16;
            return region;
        }
        case 0x10000001: {
            const uint32_t size = r.U32(at);
            const TEmfRecordReader path(r.Type(), r.Sub(at + 4, size));
            region.Path = ParsePath(path, 0, limits);
            at += 4 + uint64_t{size};
            return region;
        }
        case 0x10000002:
            return region;
        case 0x10000003:
            region.Infinite = true;
            return region;
        default:
            break;
    }
    if (type < kCombineIntersect || type > kCombineComplement) {
        throw EEmfBadRecord{};
    }
    // Two separate statements, because the right child starts where the left one leaves at; as
    // arguments of one call their order would not be fixed. The order also matters to exclude and
    // complement.
    const TPlusRegion left = ParseRegionNode(r, at, limits, depth + 1, nodes);
    const TPlusRegion right = ParseRegionNode(r, at, limits, depth + 1, nodes);
    return CombineRegions(left, right, type);
}

TPlusFont ParseFont(const TEmfRecordReader& r) {
    TPlusFont font;
    font.EmSize = ReadFinite(r, 4);
    font.Unit = r.U32(8);
    font.Style = r.I32(12);
    const uint32_t length = r.U32(20);
    // The length counts 16-bit units, so it is widened before doubling to avoid overflow. Each
    // pair is joined low byte first: 0x41, 0x00 gives 0x0041.
    const std::span<const uint8_t> name = r.Sub(24, uint64_t{length} * 2);
    for (size_t i = 0; i + 1 < name.size(); i += 2) {
        font.Family.append(QChar(static_cast<char16_t>(name[i] | (name[i + 1] << 8))));
    }
    // Written as a negation so that NaN would be refused along with zero and negative sizes.
    if (!(font.EmSize > 0)) {
        throw EEmfBadRecord{};
    }
    return font;
}

}  // namespace

TPlusRegion CombineRegions(const TPlusRegion& a, const TPlusRegion& b, uint32_t mode) {
    // The infinite region stands in as a square far larger than any page.
    const auto path = [](const TPlusRegion& r) {
        if (!r.Infinite) {
            return r.Path;
        }
        QPainterPath all;
        all.addRect(QRectF(-1e7, -1e7, 2e7, 2e7));
        return all;
    };
    // Combined outlines do not overlap; holes are figures of their own.
    const auto combined = [](QPainterPath p) {
        p.setFillRule(Qt::OddEvenFill);
        TPlusRegion r;
        r.Path = std::move(p);
        return r;
    };
    TPlusRegion out;
    switch (mode) {
        case kCombineReplace:
            return b;
        case kCombineIntersect:
            if (a.Infinite) {
                return b;
            }
            if (b.Infinite) {
                return a;
            }
            return combined(a.Path.intersected(b.Path));
        case kCombineUnion:
            out.Infinite = a.Infinite || b.Infinite;
            return out.Infinite ? out : combined(a.Path.united(b.Path));
        // Xor is the union less the overlap. It, exclude and complement return plain outlines even
        // for infinite input: the infinite region excluding a box becomes the large square with a
        // hole.
        case kCombineXor:
            return combined(path(a).united(path(b)).subtracted(path(a).intersected(path(b))));
        case kCombineExclude:
            return combined(path(a).subtracted(path(b)));
        case kCombineComplement:
            return combined(path(b).subtracted(path(a)));
        default:
            throw EEmfBadRecord{};
    }
}

TPlusBrush ParseBrush(const TEmfRecordReader& r, uint64_t at, const TEmfLimits& limits) {
    const uint32_t type = r.U32(at + 4);
    const uint64_t data = at + 8;
    switch (type) {
        case kBrushSolid:
            return Solid(ReadColor(r, data));
        case kBrushHatch: {
            const QColor fore = ReadColor(r, data + 4);
            // The style comes first, then the fore and back colours. The back colour becomes the
            // background that FillWorldPath lays under the hatch.
            TPlusBrush brush{QBrush(fore, HatchFor(r.U32(data))), ReadColor(r, data + 8), fore};
            return brush;
        }
        case kBrushTexture:
            return Texture(r, data, limits);
        case kBrushPathGradient:
            return PathGradient(r, data, limits);
        case kBrushLinearGradient:
            return LinearGradient(r, data);
        default:
            throw EEmfBadRecord{};
    }
}

QPainterPath ParsePath(const TEmfRecordReader& r, uint64_t at, const TEmfLimits& limits) {
    const uint32_t count = r.U32(at + 4);
    const uint32_t flags = r.U32(at + 8);
    // The length of the point data depends on its encoding, so ReadPoints reports through typesAt
    // where the type bytes begin.
    uint64_t typesAt = 0;
    const std::vector<QPointF> points = ReadPoints(
        r, at + 12, count, static_cast<uint16_t>(flags & (kFlagCompressed | kFlagRelative)),
        limits.MaxPointsPerRecord, &typesAt);
    std::vector<uint8_t> types;
    types.reserve(count);
    if ((flags & kPathRle) != 0) {
        for (uint64_t p = typesAt; types.size() < count; p += 2) {
            const uint8_t head = r.U8(p);
            // Bit 0x40 marks a run: the low six bits give its length and the next byte its type,
            // so 0x43, 0x01 stands for three points of type 1. A run is cut off at count.
            if ((head & 0x40) != 0) {
                const uint8_t type = r.U8(p + 1);
                for (int i = 0; i < (head & 0x3F) && types.size() < count; ++i) {
                    types.push_back(type);
                }
            } else {
                types.push_back(head);
                --p;  // a plain type takes one byte
            }
        }
    } else {
        const std::span<const uint8_t> bytes = r.Sub(typesAt, count);
        types.assign(bytes.begin(), bytes.end());
    }
    QPainterPath path;
    for (size_t i = 0; i < points.size(); ++i) {
        const uint8_t kind = types[i] & 0x07;
        // The first point starts a figure whatever its type says, since a line or curve needs a
        // point to start from.
        if (kind == 0 || path.elementCount() == 0) {
            path.moveTo(points[i]);
        } else if (kind == 3 && i + 2 < points.size()) {
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
            i += 2;
        } else {
            path.lineTo(points[i]);
        }
        if ((types[i] & 0x80) != 0) {
            path.closeSubpath();
        }
    }
    return path;
}

TPlusObject ParseObject(uint32_t type, const TEmfRecordReader& r, const TEmfLimits& limits) {
    switch (type) {
        case kObjectBrush:
            return ParseBrush(r, 0, limits);
        case kObjectPen:
            return ParsePen(r, limits);
        case kObjectPath:
            return TPlusPath{ParsePath(r, 0, limits)};
        case kObjectRegion: {
            // The node tree starts after eight bytes of header, and ParseRegionNode moves this
            // offset along as it reads.
            uint64_t at = 8;
            uint32_t nodes = 0;
            return ParseRegionNode(r, at, limits, 0, nodes);
        }
        case kObjectImage:
            return ParseImage(r, 0, limits);
        case kObjectFont:
            return ParseFont(r);
        case kObjectStringFormat:
            return TPlusStringFormat{r.U32(4), r.U32(12), r.U32(16)};
        case kObjectImageAttributes:
            return TPlusImageAttributes{};
        default:
            throw EEmfBadRecord{};
    }
}

// An id past the table is reported by the return value, not by a throw. Storing replaces what the
// slot held, so pointers or references to the old object must not be used afterwards.
bool TPlusObjectTable::Set(uint32_t id, TPlusObject object) {
    if (id >= slots_.size()) {
        return false;
    }
    slots_[id] = std::move(object);
    return true;
}

}  // namespace pelagon::emf::plus
