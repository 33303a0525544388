#pragma once
// The cell texts of the report's big tables, built in one reused buffer: a
// name that is plain ASCII (no RTF special, no control character) is its own
// escape and its own composed form, so it is copied as it stands; any other
// name goes through the one escape (and padCut) as before.

#include "network/plane_engine/accuracy_text.h"
#include "platform/report/rtf_document.h"
#include "platform/report/rtf_escape.h"

#include <QString>

#include <algorithm>

namespace plane_engine::reports {

// True when rtfEscape(text) and its composed form are `text` itself.
inline bool plainRtfText(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u > 0x7E || u == u'\\' || u == u'{' || u == u'}')
            return false;
    }
    return true;
}

// rtfEscape(name)
inline void addEscapedName(AccuracyText& t, const QString& name)
{
    if (plainRtfText(name))
        t.add(name);
    else
        t.add(platform::report::rtfEscape(name));
}

// rtfEscape(padCut(name, n, m))
inline void addEscapedPadCut(AccuracyText& t, const QString& name, int n, int m)
{
    if (n < 0 || m < 0 || !plainRtfText(name)) {
        t.add(platform::report::rtfEscape(platform::report::padCut(name, n, m)));
        return;
    }
    const int length = int(name.size());
    const int kept = std::min(length, m);
    t.add(QStringView(name).left(kept));
    t.add(u' ', std::min(length + n, m) - kept);
}

} // namespace plane_engine::reports
