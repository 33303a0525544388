/*
 * Reads KML, KMZ and GPX into flat lists of features that carry their own points and resolved
 * look. The public readers wrap the bytes in an XmlInput and pass it to one walker for KML or one
 * for GPX, which first counts the features and then fills the list. KML is walked for styles,
 * style maps and links before its placemarks, so a placemark may name a style that stands after
 * it. Unreadable items reported on the way gather in the input and are taken once the walks are
 * over. The members of a KMZ are parsed separately and merged by append.
 */
#include "datum/exchange/features.h"

#include "datum/exchange/read_pages.h"
#include "datum/exchange/xml_support.h"
#include "platform/core/errors.h"
#include "platform/core/freed_room.h"

#include <QFileInfo>
#include <QSet>
#include <QUrl>
#include <cmath>
#include <map>
#include <optional>

namespace datum::exchange {

using namespace detail;

namespace {

// These four are the white space of XML itself; other Unicode blanks do not part tuples.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// "lon,lat[,h]" tuples separated by blanks; two values give height 0.
void readTuples(XmlInput& input, const pugi::xml_node& node, TFeature& f)
{
    // The one text of the element is read where the parser holds it; only
    // a text in pieces (comments, CDATA between) is joined first.
    std::string joined;
    // A view into the parser's text or into `joined`, so both must stay in place until the loop
    // below ends.
    std::string_view rest;
    const pugi::xml_node first = node.first_child();
    bool own = false;
    if (first && !first.next_sibling() && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata)) {
        rest = first.value();
        // Only text the input owns may be given back while it is read; for `joined` or borrowed
        // bytes `own` stays false and PagesBehind gets a null pointer.
        own = input.ownsTexts();
    } else {
        joined = rawTextOf(node);
        rest = joined;
    }
    // A text read once: what is read of a long line goes back as its points fill.
    PagesBehind behind(own ? rest.data() : nullptr);
    // The points are counted first, so a long line's lists are made once at
    // their size, not grown to twice it.
    size_t tuples = 0;
    // A tuple starts at each non-blank that is first or follows a blank: "1,2 3,4" counts 2. This
    // reads the whole text, so it has to run before the loop below reports any of it as passed.
    for (size_t i = 0; i < rest.size(); ++i)
        if (!isBlank(rest[i]) && (i == 0 || isBlank(rest[i - 1])))
            ++tuples;
    f.B.reserve(f.B.size() + tuples);
    f.L.reserve(f.L.size() + tuples);
    f.H.reserve(f.H.size() + tuples);
    while (!rest.empty()) {
        // Reported before a tuple is taken, so the tuple of this turn still lies ahead of the
        // mark. The problem message below reads that tuple again.
        behind.passed(rest.data());
        while (!rest.empty() && isBlank(rest.front()))
            rest.remove_prefix(1);
        size_t end = 0;
        while (end < rest.size() && !isBlank(rest[end]))
            ++end;
        // Only blanks were left, as after the last tuple; leaving here keeps them from being
        // reported as an empty point.
        if (end == 0)
            break;
        std::string_view tuple = rest.substr(0, end);
        rest.remove_prefix(end);
        std::string_view parts[4];
        int count = 0;
        // Room for a fourth part lets an overlong tuple be told from a good one: "1,2,3" ends with
        // count 3, while "1,2,3,4" gives 4 and is refused below.
        while (count < 4) {
            const size_t comma = tuple.find(',');
            parts[count++] = tuple.substr(0, comma);
            if (comma == std::string_view::npos)
                break;
            tuple.remove_prefix(comma + 1);
        }
        double lon = 0, lat = 0, h = 0;
        // KML writes longitude first, so parts[0] goes to L and parts[1] to B. The three lists are
        // pushed together or not at all, which keeps them the same length.
        if ((count == 2 || count == 3) && readNumber(parts[0], lon) && readNumber(parts[1], lat) &&
            (count == 2 || readNumber(parts[2], h)) && std::abs(lat) <= 90 && std::abs(lon) <= 180) {
            f.B.push_back(lat);
            f.L.push_back(lon);
            f.H.push_back(h);
        } else {
            // `rest` has already moved past the tuple, so its text begins `end` bytes back. Only
            // this point is lost; the loop goes on with the next.
            input.problem(node, QStringLiteral("bỏ qua điểm \"%1\" không đọc được.")
                                    .arg(QString::fromUtf8(rest.data() - end, qsizetype(end))));
        }
    }
}

QString colourOf(const pugi::xml_node& styleChild)
{
    return textOf(childNamed(styleChild, "color"));
}

// The alpha of "aabbggrr": 255 for a text of another length.
int alphaOf(const QString& colour)
{
    const QString t = colour.trimmed();
    if (t.size() != 8)
        return 255;
    // "7f0000ff" gives 127; eight characters that do not start with a hex number, such as
    // "zz0000ff", count as opaque.
    bool ok = false;
    const int a = t.left(2).toInt(&ok, 16);
    return ok ? a : 255;
}

// The order of the steps decides the colours: LineStyle comes first, LabelStyle only fills in for
// a missing line colour, and a PolyStyle colour replaces the result at the end.
TFeatureStyle readStyle(const pugi::xml_node& style)
{
    TFeatureStyle s;
    s.id = QString::fromUtf8(style.attribute("id").value()).trimmed();
    if (const auto ls = childNamed(style, "LineStyle")) {
        s.lineColor = colourOf(ls);
        s.width = textOf(childNamed(ls, "width"));
    }
    if (s.lineColor.isEmpty())
        if (const auto lb = childNamed(style, "LabelStyle"))
            s.lineColor = colourOf(lb);
    // Copied before PolyStyle can replace lineColor, so the outline's own colour is kept. With
    // line ff0000ff and polygon 7f00ff00, border is ff0000ff and lineColor becomes 7f00ff00.
    s.border = s.lineColor;
    if (const auto is = childNamed(style, "IconStyle"))
        s.icon = textOf(childNamed(childNamed(is, "Icon"), "href"));
    if (const auto ps = childNamed(style, "PolyStyle")) {
        s.fillColor = colourOf(ps);
        const QString fill = textOf(childNamed(ps, "fill"));
        // fill and noFill are not opposites. Colour "00ffffff" gives fill false and noFill true,
        // but a PolyStyle without a colour and without a fill of 0 leaves both false; finish()
        // relies on that difference for rings with an inline style.
        s.fill = !s.fillColor.isEmpty() && alphaOf(s.fillColor) != 0 && fill != QLatin1String("0");
        s.noFill = fill == QLatin1String("0") || (!s.fillColor.isEmpty() && alphaOf(s.fillColor) == 0);
        // A PolyStyle colour colours the figure too.
        if (!s.fillColor.isEmpty())
            s.lineColor = s.fillColor;
    }
    return s;
}

// Gives the bare id a style is stored under: "#road", "styles.kml#road" and "road" all give
// "road". The file part is dropped, so the lookup is made among the styles of the same document.
QString keyOf(const QString& url)
{
    QString k = url.trimmed();
    const int hash = k.lastIndexOf(u'#');
    return hash >= 0 ? k.mid(hash + 1) : k;
}

// What all geometries of one placemark share, read once before they are walked. inlineStyle says
// that a Style element was there, even one that gives no colour.
struct Placemark {
    QString name, description, key;
    bool inlineStyle = false;
    TFeatureStyle style;
};

// Needs f.kind set beforehand, because only rings get a fill. When no style is found, the look and
// the colours stay at their defaults.
void finish(TFeature& f, const Placemark& p, const std::map<QString, TFeatureStyle>& styles)
{
    f.name = p.name;
    f.description = p.description;
    f.styleKey = p.key;
    const TFeatureStyle* s = nullptr;
    // The inline style wins only when it yields a line colour; otherwise the shared style is used
    // whole. The two are never merged, so an inline style with just an icon gives way to the one
    // the key names.
    if (p.inlineStyle && !p.style.lineColor.isEmpty())
        s = &p.style;
    else if (auto it = styles.find(p.key); it != styles.end())
        s = &it->second;
    if (s) {
        f.look.found = true;
        f.look.border = s->border;
        f.look.fill = s->fillColor;
        // Has a value only when the key led to a StyleMap, since highlightBorder is set nowhere
        // but in the merging of maps.
        f.look.highlight = s->highlightBorder;
        f.look.icon = s->icon;
        f.look.width = s->width.trimmed();
        f.styled = !s->lineColor.isEmpty() || !s->fillColor.isEmpty();
        f.lineColor = s->lineColor;
        bool ok = false;
        const double w = s->width.trimmed().toDouble(&ok);
        // A width that is no number becomes 0 here, while look.width keeps the trimmed text.
        f.width = ok ? w : 0;
        if (f.kind == TFeatureKind::Ring) {
            f.fillColor = s->fillColor.isEmpty() ? s->lineColor : s->fillColor;
            // The pointer comparison asks whether the inline style was chosen. An inline style
            // with line colour ff0000ff alone fills the ring with that colour; the same content in
            // a shared style sets fillColor but leaves fill false.
            f.fill = s->fill || (s == &p.style && s->fillColor.isEmpty() && !s->lineColor.isEmpty() && !s->noFill);
        }
    }
}

} // namespace

namespace {

// How many features the placemarks can give at most: a geometry the walk
// below reads, counted only when it holds a coordinate text (or, for a
// track, a coord), so the list is made once at its size. A geometry whose
// text reads no point is counted but gives no feature.
size_t kmlFeatureBound(const pugi::xml_node& document)
{
    // The skips and element names here have to match the second walk of kmlFeaturesOf. A polygon
    // with an outer ring and two holes counts 3, as each ring becomes a feature. The result only
    // sizes the list, so a wrong count would cost memory or a regrowth, not features.
    size_t bound = 0;
    walkElements(document, [&](const pugi::xml_node& e) {
        if (localName(e) != "Placemark")
            return true;
        walkElements(e, [&](const pugi::xml_node& g) {
            const std::string_view n = localName(g);
            if (n == "Style" || n == "StyleMap" || n == "ExtendedData" || n == "description" || n == "name")
                return false;
            if (n == "Polygon") {
                for (pugi::xml_node b = g.first_child(); b; b = b.next_sibling()) {
                    const std::string_view part = localName(b);
                    if ((part == "outerBoundaryIs" || part == "innerBoundaryIs")
                        && childNamed(childNamed(b, "LinearRing"), "coordinates").first_child())
                        ++bound;
                }
                return false;
            }
            if (n == "Point" || n == "LineString" || n == "LinearRing") {
                // The bool adds 1 when the element has content and 0 when it is missing or empty.
                bound += bool(childNamed(g, "coordinates").first_child());
                return false;
            }
            if (n == "Track") {
                bound += bool(childNamed(g, "coord"));
                return false;
            }
            return true;
        });
        return false;
    });
    return bound;
}

TFeatureRead kmlFeaturesOf(XmlInput& input)
{
    TFeatureRead read;
    read.features.reserve(kmlFeatureBound(input.document()));
    std::map<QString, TFeatureStyle> styles;
    // Kept aside until the walk is done, because a StyleMap may stand before the styles it names.
    std::vector<std::pair<QString, std::pair<QString, QString>>> maps;  // id, normal, highlight
    // Styles and style maps first, wherever they stand.
    walkElements(input.document(), [&](const pugi::xml_node& e) {
        const std::string_view n = localName(e);
        if (n == "Style") {
            TFeatureStyle s = readStyle(e);
            // A style without an id cannot be named by a placemark, so it is dropped. When an id
            // occurs twice, the later style wins the lookup, but both stay in read.styles.
            if (!s.id.isEmpty()) {
                styles[s.id] = s;
                read.styles.push_back(s);
            }
            return false;
        }
        if (n == "StyleMap") {
            QString normal, high;
            for (pugi::xml_node pair = e.first_child(); pair; pair = pair.next_sibling()) {
                if (localName(pair) != "Pair")
                    continue;
                // Any key other than "highlight" counts as the normal state, and a later pair of
                // the same state replaces an earlier one.
                const QString key = textOf(childNamed(pair, "key"));
                QString url = keyOf(textOf(childNamed(pair, "styleUrl")));
                if (url.isEmpty())
                    if (const auto inlineStyle = childNamed(pair, "Style")) {
                        TFeatureStyle s = readStyle(inlineStyle);
                        // keyOf removes everything up to the last "#", so no styleUrl can lead to
                        // this key by accident. The map grows with each inline style, which keeps
                        // the numbers apart: with three styles stored the next is "#inline-3".
                        url = QStringLiteral("#inline-%1").arg(styles.size());
                        styles[url] = s;
                    }
                (key == QLatin1String("highlight") ? high : normal) = url;
            }
            maps.push_back({QString::fromUtf8(e.attribute("id").value()).trimmed(), {normal, high}});
            return false;
        }
        if (n == "NetworkLink") {
            auto link = childNamed(e, "Link");
            if (!link)
                link = childNamed(e, "Url");
            // The address is only collected here; following it or reporting it is left to the
            // caller.
            const QString href = textOf(childNamed(link, "href"));
            if (!href.isEmpty())
                read.links.push_back(href);
            return false;
        }
        // Placemarks are not entered, so a Style inside one stays out of the shared styles and is
        // read with its placemark below.
        return n != "Placemark";
    });
    // A map becomes one style: a copy of its normal style with the line colour and border of its
    // highlight style added. If the normal style is not found, the entry is still made, with an
    // empty look.
    for (const auto& [id, pair] : maps) {
        TFeatureStyle s;
        if (auto it = styles.find(pair.first); it != styles.end())
            s = it->second;
        if (auto it = styles.find(pair.second); it != styles.end()) {
            s.highlightLineColor = it->second.lineColor;
            s.highlightBorder = it->second.border;
        }
        // Set after the copy, which brought the normal style's id along. Storing it under the
        // map's id lets placemarks find maps and plain styles in the same way.
        s.id = id;
        styles[id] = s;
        read.styles.push_back(s);
    }

    // Numbers the Polygon elements of this document from 0. The rings of one polygon share its
    // number, which ties holes to their outer ring; a polygon whose rings give no points still
    // uses one up, so gaps can occur.
    int polygons = 0;
    walkElements(input.document(), [&](const pugi::xml_node& e) {
        if (localName(e) != "Placemark")
            return true;
        Placemark p;
        p.name = textOf(childNamed(e, "name"));
        p.description = textOf(childNamed(e, "description"));
        p.key = keyOf(textOf(childNamed(e, "styleUrl")));
        if (const auto st = childNamed(e, "Style")) {
            p.inlineStyle = true;
            p.style = readStyle(st);
        }
        // Geometries are looked for at any depth, which reaches those inside a MultiGeometry.
        // Elements that may hold foreign content, such as ExtendedData, are not entered.
        walkElements(e, [&](const pugi::xml_node& g) {
            const std::string_view n = localName(g);
            if (n == "Style" || n == "StyleMap" || n == "ExtendedData" || n == "description" || n == "name")
                return false;
            if (n == "Polygon") {
                const int id = polygons++;
                // The children are gone through twice so that the outer ring precedes its holes in
                // the list, whatever their order in the file.
                for (const char* part : {"outerBoundaryIs", "innerBoundaryIs"}) {
                    const bool outer = part[0] == 'o';
                    for (pugi::xml_node b = g.first_child(); b; b = b.next_sibling()) {
                        if (localName(b) != part)
                            continue;
                        const auto ring = childNamed(b, "LinearRing");
                        const auto coords = childNamed(ring, "coordinates");
                        TFeature f;
                        f.kind = TFeatureKind::Ring;
                        f.outer = outer;
                        f.inner = !outer;
                        f.polygon = id;
                        readTuples(input, coords, f);
                        finish(f, p, styles);
                        // The test comes after the read, because a coordinates text can be present
                        // and still give no valid point.
                        if (!f.B.empty())
                            read.features.push_back(std::move(f));
                    }
                }
                return false;
            }
            if (n == "Point" || n == "LineString" || n == "LinearRing") {
                TFeature f;
                f.kind = n == "Point" ? TFeatureKind::Point : n == "LineString" ? TFeatureKind::Line : TFeatureKind::Ring;
                readTuples(input, childNamed(g, "coordinates"), f);
                // A Point has a single position; further tuples are cut from all three lists
                // alike.
                if (f.kind == TFeatureKind::Point && f.B.size() > 1) {
                    f.B.resize(1);
                    f.L.resize(1);
                    f.H.resize(1);
                }
                finish(f, p, styles);
                if (!f.B.empty())
                    read.features.push_back(std::move(f));
                return false;
            }
            if (n == "Track") {
                TFeature f;
                f.kind = TFeatureKind::Line;
                // A long track's lists made once at its size, as a line's are.
                size_t coords = 0;
                // Counts every coord, readable or not, so the reserved size is an upper bound.
                for (pugi::xml_node c = g.first_child(); c; c = c.next_sibling())
                    coords += localName(c) == "coord";
                f.B.reserve(coords);
                f.L.reserve(coords);
                f.H.reserve(coords);
                for (pugi::xml_node c = g.first_child(); c; c = c.next_sibling()) {
                    if (localName(c) != "coord")
                        continue;
                    // In the order of the text: longitude, latitude, height, parted by blanks and
                    // not by commas as in a coordinates element.
                    double v[3] = {0, 0, 0};
                    const std::string t = rawTextOf(c);
                    std::string_view rest(t);
                    int k = 0;
                    while (k < 3 && !rest.empty()) {
                        while (!rest.empty() && isBlank(rest.front()))
                            rest.remove_prefix(1);
                        size_t end = 0;
                        while (end < rest.size() && !isBlank(rest[end]))
                            ++end;
                        if (end == 0 || !readNumber(rest.substr(0, end), v[k]))
                            break;
                        rest.remove_prefix(end);
                        ++k;
                    }
                    // k is the count of leading numbers read. "105.8 21.0" stops at 2 and gets
                    // height 0, as does "105.8 21.0 x"; testing k rather than v[2] keeps a failed
                    // read out of H.
                    if (k >= 2 && std::abs(v[1]) <= 90 && std::abs(v[0]) <= 180) {
                        f.L.push_back(v[0]);
                        f.B.push_back(v[1]);
                        f.H.push_back(k == 3 ? v[2] : 0);
                    }
                }
                finish(f, p, styles);
                if (!f.B.empty())
                    read.features.push_back(std::move(f));
                return false;
            }
            return true;
        });
        return false;
    });
    // Taken after the second walk, since readTuples adds its problems during it.
    read.problems = input.takeProblems();
    return read;
}

// The bytes given over, parsed by `parse` where they lie: a long line's
// text goes as its points are read, the rest once the whole is.
TFeatureRead featuresOfBytesGivenOver(TFeatureRead (*parse)(XmlInput&), QByteArray&& bytes, const QString& fileName,
                                      const TReadLimits& limits)
{
    // Noted before the move below, after which `bytes` can no longer be relied on for its size.
    const qsizetype size = bytes.size();
    TFeatureRead read;
    {
        // The block ends the input's life before the last giveBackFreedRoom call, as the parsed
        // document is released only there. `read` stands outside the block and must hold no view
        // into the input.
        XmlInput input(std::move(bytes), fileName, limits);
        platform::giveBackFreedRoom(size_t(size));
        read = parse(input);
    }
    platform::giveBackFreedRoom(size_t(size));
    return read;
}

TFeatureRead kmlFeaturesOf(QByteArray&& bytes, const QString& fileName, const TReadLimits& limits)
{
    // kmlFeaturesOf is overloaded; the type of the `parse` parameter picks the one that takes an
    // XmlInput.
    return featuresOfBytesGivenOver(&kmlFeaturesOf, std::move(bytes), fileName, limits);
}

} // namespace

TFeatureRead readKmlFeatures(QByteArrayView bytes, const QString& fileName, const TReadLimits& limits)
{
    // The bytes remain the caller's. Network links are returned in `links`, neither followed nor
    // named as problems.
    XmlInput input(bytes, fileName, limits);
    return kmlFeaturesOf(input);
}

namespace {

// False means the position cannot be used, and lat and lon may then hold a partial result. A
// missing or unreadable elevation does not reject the point; it gives 0.
bool gpxPoint(const pugi::xml_node& node, double& lat, double& lon, double& ele)
{
    if (!readNumber(node.attribute("lat").value(), lat) || !readNumber(node.attribute("lon").value(), lon) ||
        std::abs(lat) > 90 || std::abs(lon) > 180)
        return false;
    // The GPX walker passes the same variable for point after point, so without this reset a point
    // lacking an ele would take the height of the one before.
    ele = 0;
    if (const auto e = childNamed(node, "ele"))
        if (!readNumber(rawTextOf(e), ele))
            ele = 0;
    return true;
}

QString displayColor(const pugi::xml_node& node)
{
    QString colour;
    // Searched at any depth, because the colour stands inside a maker's own element within
    // extensions.
    if (const auto ext = childNamed(node, "extensions"))
        walkElements(ext, [&](const pugi::xml_node& e) {
            if (localName(e) == "DisplayColor") {
                colour = textOf(e);
                return false;
            }
            // Once a colour is known, other elements are no longer entered, though a further
            // DisplayColor that the walk reaches still replaces it.
            return colour.isEmpty();
        });
    return colour;
}

// The features the walk below gives: every route and track, and every
// waypoint whose latitude and longitude read.
size_t gpxFeatureCount(const pugi::xml_node& document)
{
    size_t count = 0;
    walkElements(document, [&](const pugi::xml_node& e) {
        const std::string_view n = localName(e);
        if (n == "wpt") {
            double lat = 0, lon = 0;
            // The same limits as in gpxPoint, so the count agrees with the waypoints the walk
            // accepts.
            count += readNumber(e.attribute("lat").value(), lat) && readNumber(e.attribute("lon").value(), lon)
                  && std::abs(lat) <= 90 && std::abs(lon) <= 180;
            return false;
        }
        if (n == "rte" || n == "trk") {
            ++count;
            return false;
        }
        return true;
    });
    return count;
}

TFeatureRead gpxFeaturesOf(XmlInput& input)
{
    TFeatureRead read;
    read.features.reserve(gpxFeatureCount(input.document()));
    walkElements(input.document(), [&](const pugi::xml_node& e) {
        const std::string_view n = localName(e);
        // Shared by all points of the walk and valid only right after gpxPoint has returned true.
        double lat = 0, lon = 0, ele = 0;
        if (n == "wpt") {
            if (gpxPoint(e, lat, lon, ele)) {
                TFeature f;
                f.kind = TFeatureKind::Point;
                f.gpxLayer = QStringLiteral("Text");
                f.name = textOf(childNamed(e, "name"));
                f.garminColor = displayColor(e);
                // A waypoint is stored as lists of one value, so users of a feature treat points
                // and lines alike.
                f.B = {lat};
                f.L = {lon};
                f.H = {ele};
                read.features.push_back(std::move(f));
            } else {
                input.problem(e, QStringLiteral("bỏ qua điểm có vĩ độ hoặc kinh độ không đọc được."));
            }
            return false;
        }
        if (n == "rte" || n == "trk") {
            TFeature f;
            f.kind = TFeatureKind::Line;
            f.gpxLayer = n == "rte" ? QStringLiteral("Route") : QStringLiteral("Track");
            f.name = textOf(childNamed(e, "name"));
            f.garminColor = displayColor(e);
            const std::string_view pt = n == "rte" ? "rtept" : "trkpt";
            // A long route's or track's lists made once at its size.
            size_t points = 0;
            // Only trkseg is entered, so points are counted directly under the route or track and
            // inside its segments, but not within extensions.
            walkElements(e, [&](const pugi::xml_node& c) {
                if (localName(c) == "trkseg")
                    return true;
                points += localName(c) == pt;
                return false;
            });
            f.B.reserve(points);
            f.L.reserve(points);
            f.H.reserve(points);
            // The points of all segments run into one line: segments of 3 and 2 points give one
            // feature of 5, with no mark of the break.
            walkElements(e, [&](const pugi::xml_node& c) {
                if (localName(c) == "trkseg")
                    return true;
                if (localName(c) == pt && gpxPoint(c, lat, lon, ele)) {
                    f.B.push_back(lat);
                    f.L.push_back(lon);
                    f.H.push_back(ele);
                }
                return false;
            });
            // Added even when no point was read, unlike the geometries of a KML, so B, L and H may
            // be empty here.
            read.features.push_back(std::move(f));
            return false;
        }
        return true;
    });
    read.problems = input.takeProblems();
    return read;
}

TFeatureRead gpxFeaturesOf(QByteArray&& bytes, const QString& fileName, const TReadLimits& limits)
{
    return featuresOfBytesGivenOver(&gpxFeaturesOf, std::move(bytes), fileName, limits);
}

} // namespace

TFeatureRead readGpxFeatures(QByteArrayView bytes, const QString& fileName, const TReadLimits& limits)
{
    XmlInput input(bytes, fileName, limits);
    return gpxFeaturesOf(input);
}

TFeatureRead LoadGpxFeatures(const QString& path, const TReadLimits& limits)
{
    // The temporary selects the overload that takes the bytes over, which lets their memory go
    // during the read. Messages name the file without its folder.
    return gpxFeaturesOf(readInputFile(path, limits), QFileInfo(path).fileName(), limits);
}

namespace {

// Appends one document's features to the whole; polygons keep their own numbers.
void append(TFeatureRead& all, TFeatureRead&& part)
{
    // Also true when earlier documents gave no features; either way there are no polygon numbers
    // to clash with.
    if (all.features.empty()) {
        // the first document's list taken whole, made at its count
        all.features = std::move(part.features);
        // A moved-from vector has no promised content, so it is emptied to make sure the loop
        // below adds nothing twice.
        part.features.clear();
    }
    // One above the highest number in use: if the list holds polygons 0 to 4, next is 5 and the
    // part's polygon 0 becomes 5. Features with a negative number belong to no polygon and keep
    // it.
    int next = 0;
    for (const TFeature& f : all.features)
        next = std::max(next, f.polygon + 1);
    for (TFeature& f : part.features) {
        if (f.polygon >= 0)
            f.polygon += next;
        all.features.push_back(std::move(f));
    }
    // Ids from different documents may repeat in this list. That does not touch the features,
    // whose look was resolved within their own document.
    for (TFeatureStyle& s : part.styles)
        all.styles.push_back(std::move(s));
    all.problems += part.problems;
}

// A plain KML: its links are not followed.
TFeatureRead plainKml(QByteArray&& bytes, const QString& label, const TReadLimits& limits)
{
    TFeatureRead read = kmlFeaturesOf(std::move(bytes), label, limits);
    // The links are reported but also stay in read.links.
    for (const QString& href : read.links)
        read.problems.push_back(
            QStringLiteral("%1: bỏ qua liên kết \"%2\": chỉ liên kết trong tệp KMZ được đọc.").arg(label, href.trimmed()));
    return read;
}

} // namespace

TFeatureRead readKmzFeatures(const platform::ArchiveReader& archive, const QString& bareName, const QString& label,
                             const TReadLimits& limits)
{
    TFeatureRead all;
    detail::readKmzMembers(archive, bareName, label, limits, all.problems,
                           [&](QByteArray&& bytes, const QString& member, bool root) {
                               // Messages then tell the members apart: the root is named as
                               // "pts.kmz", a linked one as "pts.kmz/layers/roads.kml".
                               TFeatureRead part =
                                   kmlFeaturesOf(std::move(bytes), root ? label : label + u'/' + member, limits);
                               // Handed back to readKmzMembers, which decides on the members to
                               // read next. append does not carry links over, so `all.links` stays
                               // empty.
                               QStringList links = std::move(part.links);
                               append(all, std::move(part));
                               return links;
                           });
    return all;
}

TFeatureRead LoadFeatures(const QString& path, const TReadLimits& limits)
{
    const QFileInfo fi(path);
    // Lower-cased so that "A.KMZ" and "a.kmz" take the same way.
    const QString ext = fi.suffix().toLower();
    if (ext == QLatin1String("gpx"))
        return gpxFeaturesOf(readInputFile(path, limits), fi.fileName(), limits);
    if (ext == QLatin1String("kmz")) {
        // A plain KML named ".kmz" is read as what it is; a package is told
        // by its first bytes and read from the file, never held whole.
        if (!readInputStart(path, limits, 2).startsWith("PK"))
            return plainKml(readInputFile(path, limits), fi.fileName(), limits);
        const platform::ZipArchive archive(path);
        // completeBaseName cuts only the last extension: "pts.v2.kmz" gives "pts.v2", so the root
        // member looked for besides "doc.kml" is "pts.v2.kml".
        return readKmzFeatures(archive, fi.completeBaseName(), fi.fileName(), limits);
    }
    // Any other extension, or none, is taken as KML, and text that is not XML is then refused by
    // the parser.
    return plainKml(readInputFile(path, limits), fi.fileName(), limits);
}

} // namespace datum::exchange
