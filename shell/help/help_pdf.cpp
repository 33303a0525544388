// Lays the user guide's HTML out on A4 pages and writes it as PDF:
//   brelko_help_pdf <source.html> <target.pdf>
// Qt's own text engine does the layout, so no outside tool is needed. The
// PDF is written to a temporary name first and renamed over the target.

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: brelko_help_pdf <source.html> <target.pdf>\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QString html = QString::fromUtf8(in.readAll());

    const QString temporary = target + QStringLiteral(".tmp");
    {
        QPdfWriter pdf(temporary);
        pdf.setTitle(QStringLiteral("Hướng dẫn sử dụng"));
        pdf.setCreator(QStringLiteral("BRELKO"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                      QPageLayout::Millimeter));
        pdf.setResolution(300);
        // QTextDocument::print lays the pages out with margins of its own (2 cm)
        QTextDocument doc;
        QFont font(QStringLiteral("Arial"));
        font.setPointSizeF(10.5);
        doc.setDefaultFont(font);
        doc.setHtml(html);
        doc.print(&pdf);
    }
    QFile::remove(target);
    if (!QFile::rename(temporary, target)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
