// The command-line options the benchmark programs share: how big a drawing
// to make and where to put its files.
#pragma once

#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace bench {

struct Options {
    int layers = 0;
    long long objects = 0; // unused by the programs that make layers only
    QString dir;           // empty: a temporary folder of the program's own
};

// Reads --layers N, --objects N and --dir FOLDER over the defaults. A word it
// does not know, or one without its value, prints the usage and ends the
// program with exit code 2.
inline Options parseOptions(const QStringList &args, Options defaults, const char *program)
{
    Options o = std::move(defaults);
    for (int i = 1; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (hasValue && args[i] == QLatin1String("--layers")) {
            o.layers = args[++i].toInt();
        } else if (hasValue && args[i] == QLatin1String("--objects")) {
            o.objects = args[++i].toLongLong();
        } else if (hasValue && args[i] == QLatin1String("--dir")) {
            o.dir = args[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--layers N] [--objects N] [--dir FOLDER]\n", program);
            std::exit(2);
        }
    }
    return o;
}

} // namespace bench
