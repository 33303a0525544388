/*
 * Holds dialog logic apart from the widgets: which ticks exclude each other, what hint a column
 * shows and how a list of layer names is put together. TextLayers takes names from the drawing in
 * a form that MergeLayerRows can append to existing rows. No state is kept between calls.
 */
#include "dialog_rules.h"

#include "platform/cad/document.h"

#include <set>

namespace route_setup {

// Columns 2, 5 and 6 exclude one another. Column 4 clears 5 and 6 in either case, but they clear
// it only with `sameTags`: ticking 2 gives 5, 6 and, with `sameTags`, 4.
std::vector<int> UntickedBy(int column, bool sameTags)
{
    std::vector<int> out;
    switch (column) {
    case 2: out = {5, 6}; if (sameTags) out.push_back(4); break;
    case 4: out = {5, 6}; if (sameTags) out.push_back(2); break;
    case 5: out = {2, 6}; if (sameTags) out.push_back(4); break;
    case 6: out = {2, 5}; if (sameTags) out.push_back(4); break;
    default: break;
    }
    return out;
}

// `sections` matters only for columns 3 and 4; a column outside 0 to 6 gets an empty text.
QString BlockGridHint(int column, bool sections)
{
    switch (column) {
    case 0: return QStringLiteral("Tên Block (khối) thuộc tính");
    case 1: return QStringLiteral("Tên thuộc tính độ cao cần lấy (nếu tích chọn vào cột 3[cột S])");
    case 2:
        return QStringLiteral("Nếu tích vào đây sẽ chọn thuộc tính đối tượng độ cao cột 2[cột Elev]; trường hợp độ cao tách "
                              "thành 2 phần [nếu phần nguyên tích vào ô cột 5, phần thập phân tích vào ô cột 6]");
    case 3:
        return sections ? QStringLiteral("Tên thuộc tính mô tả cần lấy (nếu tích chọn vào cột 5[cột S])")
                        : QStringLiteral("Tên thuộc tính tên cọc cần lấy (nếu tích chọn vào cột 5[cột S])");
    case 4:
        return sections ? QStringLiteral("Nếu tích vào đây sẽ chọn thuộc tính đối tượng mô tả cột 4[cột Desp]")
                        : QStringLiteral("Nếu tích vào đây sẽ chọn thuộc tính đối tượng tên cọc cột 4[cột Desp]");
    case 5: return QStringLiteral("Nếu tích vào đây sẽ chọn thuộc tính đối tượng độ cao phần nguyên cột 2[Elev]");
    case 6: return QStringLiteral("Nếu tích vào đây sẽ chọn thuộc tính đối tượng độ cao thập phân cột 2[Elev]");
    default: return {};
    }
}

QStringList TextLayers(const platform::cad::CadDocument& doc)
{
    // The set drops repeats and orders the layers by number, not by name.
    std::set<int> used;
    doc.forEachEntity([&](const platform::cad::Entity& e) {
        if (e.type == platform::cad::EntityType::Text || e.type == platform::cad::EntityType::MText)
            used.insert(e.layer);
    });
    QStringList out;
    for (int l : used)
        out << doc.LayerGetName(l);
    return out;
}

QStringList MergeLayerRows(const QStringList& rows, const QStringList& layers)
{
    QStringList out;
    // The first blank row ends the list and later rows are dropped: rows A, blank, X with layers
    // A, C give A, C.
    for (const QString& r : rows) {
        if (r.trimmed().isEmpty())
            break;
        out << r;
    }
    for (const QString& l : layers)
        if (!out.contains(l))
            out << l;
    return out;
}

} // namespace route_setup
