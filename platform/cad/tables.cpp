/*
 * Fills the layer, line type and text style tables with their default records and parses line type
 * definitions. Each reset clears its table before appending, so the default record has index 0.
 * fromDefinition only returns a record and leaves storing it to the caller; it splits the text
 * into elements and hands the bracketed ones to shapeElement.
 */
#include "tables.h"

#include <QStringList>

#include <algorithm>

namespace platform::cad {

// " Roads " and "ROADS" both become "roads". A key passed to NamedTable::put must be made by this
// function, or later look-ups by name miss the record.
QString tableKey(const QString& name) { return name.trimmed().toLower(); }

// Walks the vertices on every call, leaving out attribs and base; BlockTable can hold the result
// through setBox.
Box Block::extents() const
{
    Box b;
    for (const Entity& e : entities)
        for (const Vertex& p : e.v)
            b.add(p.x, p.y);
    return b;
}

void LayerTable::reset()
{
    clear();
    Layer zero;
    zero.name = QStringLiteral("0");
    append(std::move(zero));
}

// A locked layer still counts as visible.
bool LayerTable::visible(int i) const
{
    const Layer* l = at(i);
    return l && l->visible && !l->frozen;
}

// Layer::linetype defaults to 0, so a new layer refers to this record.
void LinetypeTable::reset()
{
    clear();
    Linetype lt;
    lt.name = QStringLiteral("Continuous");
    lt.description = QStringLiteral("Solid line");
    append(std::move(lt));
}

namespace {

// The shape element "[file, U=84, X=-0.2, S=0.2]" (without brackets).
LinetypeShape shapeElement(const QString& inner, int element)
{
    LinetypeShape sh;
    sh.element = element;
    const QStringList parts = inner.split(QLatin1Char(','));
    for (int i = 0; i < parts.size(); ++i) {
        const QString p = parts[i].trimmed();
        if (i == 0) {
            // A quoted first field is the text itself, with its quotes cut off; otherwise it names
            // the file, and a later T= can still make the element a text.
            if (p.startsWith(QLatin1Char('"'))) {
                sh.text = true;
                sh.textValue = p.mid(1, p.size() - 2);
            } else {
                sh.file = p;
            }
            continue;
        }
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        if (eq < 0) {
            if (i == 1 && sh.text) sh.file = p;   // ["text", style, ...]
            continue;
        }
        const QString key = p.left(eq).trimmed().toUpper();
        const QString value = p.mid(eq + 1).trimmed();
        bool ok = false;
        const double v = value.toDouble(&ok);
        // A bad number gives shape 0, the same as the default. The numeric keys below check `ok`,
        // since a failed S would otherwise set the scale to 0.
        if (key == QLatin1String("U")) sh.shape = int(v);
        else if (key == QLatin1String("T")) sh.text = true, sh.textValue = value;
        else if (key == QLatin1String("X") && ok) sh.x = v;
        else if (key == QLatin1String("Y") && ok) sh.y = v;
        else if (key == QLatin1String("S") && ok) sh.scale = v;
        else if (key == QLatin1String("R") && ok) sh.rotation = v;
        else if (key == QLatin1String("A") && ok) sh.rotation = v, sh.absolute = true;
    }
    return sh;
}

} // namespace

Linetype LinetypeTable::fromDefinition(const QString& name, const QString& definition, const QString& description)
{
    Linetype lt;
    lt.name = name.trimmed();
    lt.definition = definition;
    lt.description = description;
    // elements split at the commas outside brackets
    QStringList parts;
    QString cur;
    int depth = 0;
    for (const QChar c : definition) {
        if (c == QLatin1Char('[')) ++depth;
        // Held at 0 so that a stray closing bracket does not stop later commas from splitting.
        if (c == QLatin1Char(']')) depth = std::max(0, depth - 1);
        if (c == QLatin1Char(',') && depth == 0) {
            parts << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts << cur;
    for (int i = 0; i < parts.size(); ++i) {
        const QString p = parts[i].trimmed();
        if (i == 0 && (p.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0))
            continue;
        if (p.startsWith(QLatin1Char('['))) {
            const qsizetype close = p.lastIndexOf(QLatin1Char(']'));
            // A shape belongs to the last dash read: in "A,1.0,[ltypeshp.vcf, U=84],-0.5" it gets
            // element 0, the 1.0. One that comes before any dash also gets 0. Without a closing
            // bracket, the rest of the piece is taken.
            lt.shapes.push_back(shapeElement(p.mid(1, close < 0 ? -1 : close - 1), std::max(0, int(lt.dashes.size()) - 1)));
            continue;
        }
        bool ok = false;
        const double d = p.toDouble(&ok);
        if (ok)
            lt.dashes.push_back(d);
    }
    // A shape's element is an index into dashes, so shapes cannot stand without any.
    if (lt.dashes.empty())
        lt.shapes.clear();
    return lt;
}

void TextStyleTable::reset()
{
    clear();
    // The values follow the field order of TextStyle; height 0 leaves the height to each text.
    append(TextStyle{QStringLiteral("Standard"), QStringLiteral("arial.ttf"), QString(), 0, 1, 0});
}

} // namespace platform::cad
