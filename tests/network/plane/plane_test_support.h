#pragma once
// Small helpers of the plane page's tests: documents filled row by row, a
// recorder of the input-error window, text files written as the program
// writes them.

#include "network/plane/plane_document.h"

#include "common/input_error_window.h"
#include "platform/core/file_io.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace plane_testing {

// Fills row r of `g` from column 1.
inline void row(platform::GridModel& g, int r, const QStringList& cells)
{
    if (g.rowCount() <= r)
        g.setRowCount(r + 1);
    for (int c = 0; c < cells.size(); ++c)
        g.setCell(c + 1, r, cells[c]);
}

inline void writeUtf16(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xff\xfe", 2);
    f.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

inline QString readText(const QString& path)
{
    platform::DecodedText text;
    return platform::readTextFile(path, &text) ? text.text : QString();
}

struct ErrorWindowRecorder : platform::InputErrorWindow {
    ErrorWindowRecorder() { previous = installInputErrorWindow(this); }
    ~ErrorWindowRecorder() override { installInputErrorWindow(previous); }
    void showFileAtLine(const QString& f, int l, const QString&, bool) override
    {
        file = f;
        line = l;
    }
    void addMessages(const QStringList& m) override { messages << m; }
    void showMessages(const QStringList& m) override { messages << m; }
    QString file;
    int line = 0;
    QStringList messages;
    platform::InputErrorWindow* previous = nullptr;
};

} // namespace plane_testing
