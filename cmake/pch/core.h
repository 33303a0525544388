// The headers nearly every library of the suite includes, compiled once and
// shared by the libraries that link QtCore. Kept to the few most used: a
// larger header costs every file that loads it more than it saves.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QStringList>
