#pragma once
// The words of an MTEXT without its format codes: what a TEXT shows for it
// where a DXF version has no MTEXT.

#include <QString>
#include <QStringList>

namespace platform::cad::dxf_detail {

// `text` as an MTEXT holds it ("{\C1;màu đỏ}\Pdòng hai"), one string per
// line: braces and format codes go, "\\", "\{" and "\}" give the sign,
// "\~" a blank, a stacked fraction "\S1/2;" its two parts with a slash.
QStringList mtextLines(const QString& text);

} // namespace platform::cad::dxf_detail
