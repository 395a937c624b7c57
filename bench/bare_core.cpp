// The yardstick of the ptpcfg measurement: a bare Qt Core program that reads a settings file
// and prints a line.
//   bare_core INI_FILE
#include <QSettings>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    QSettings settings(QString::fromLocal8Bit(argv[1]), QSettings::IniFormat);
    std::printf("%d\n", int(settings.allKeys().size()));
    return 0;
}
