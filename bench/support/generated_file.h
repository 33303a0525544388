#pragma once
// An input file the scaling benches write before they read it: a head, the
// text of each of n items, a tail, in a temporary folder that lives as long
// as the bench. size() is its length in bytes, as the tables want it.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>

namespace bench_scaling {

struct GeneratedFile {
    QString path;
    long long items = 0, bytes = 0;
    size_t size() const { return size_t(bytes); }
};

template <typename Item>
GeneratedFile writeGeneratedFile(const QString& name, long long n, const QByteArray& head, Item item,
                                 const QByteArray& tail = QByteArray())
{
    static QTemporaryDir dir;
    GeneratedFile g{dir.filePath(name), n};
    QFile f(g.path);
    f.open(QIODevice::WriteOnly);
    QByteArray chunk = head;
    for (long long i = 0; i < n; ++i) {
        chunk += item(i);
        if (chunk.size() > (1 << 20))
            f.write(chunk), chunk.clear();
    }
    chunk += tail;
    f.write(chunk);
    g.bytes = f.size();
    return g;
}

} // namespace bench_scaling
