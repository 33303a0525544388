#pragma once
// The profile page's document for a fuzz run: a new one per input, made like
// the page's own but with one data row. The readers grow the profile grid to
// the file, so the fifteen empty stakes of a fresh page would only be built
// and thrown away again on every input.

#include "profile/editor/profile_document.h"

#include <memory>

namespace profile_fuzz {

inline std::unique_ptr<profile::ProfileDocument> newDocument()
{
    static const profile::ProfileDocument* start = [] {
        auto* d = new profile::ProfileDocument;
        d->GridTracdoc.setRowCount(2);
        d->ListTDTN.resize(2);
        return d;
    }();
    return profile::NewDocumentLike(*start);
}

} // namespace profile_fuzz
