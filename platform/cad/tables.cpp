#include "tables.h"

#include <QStringList>

namespace platform::cad {

QString tableKey(const QString& name) { return name.trimmed().toLower(); }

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
    append(Layer{QStringLiteral("0"), 7, 0, -3, true, false, false, {}});
}

bool LayerTable::visible(int i) const
{
    const Layer* l = at(i);
    return l && l->visible && !l->frozen;
}

void LinetypeTable::reset()
{
    clear();
    append(Linetype{QStringLiteral("Continuous"), QStringLiteral("Solid line"), QString(), {}, {}});
}

Linetype LinetypeTable::fromDefinition(const QString& name, const QString& definition, const QString& description)
{
    Linetype lt;
    lt.name = name.trimmed();
    lt.definition = definition;
    lt.description = description;
    const QStringList parts = definition.split(QLatin1Char(','));
    for (int i = 0; i < parts.size(); ++i) {
        const QString p = parts[i].trimmed();
        if (i == 0 && (p.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0))
            continue;
        if (p.startsWith(QLatin1Char('[')) || p.endsWith(QLatin1Char(']')) || p.isEmpty())
            continue;
        bool ok = false;
        const double d = p.toDouble(&ok);
        if (ok)
            lt.dashes.push_back(d);
    }
    return lt;
}

void TextStyleTable::reset()
{
    clear();
    append(TextStyle{QStringLiteral("Standard"), QStringLiteral("arial.ttf"), QString(), 0, 1, 0});
}

} // namespace platform::cad
