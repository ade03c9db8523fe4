// Prints the type Qt's MIME database (what Dolphin and PCManFM-Qt ask) gives each file named on
// the command line, one per line. A program of its own because QMimeDatabase reads the user's
// MIME folders only every few seconds within one process.
#include <QCoreApplication>
#include <QMimeDatabase>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    const QStringList files = QCoreApplication::arguments().mid(1);
    for (const QString& file : files) out << QMimeDatabase().mimeTypeForFile(file).name() << '\n';
    return files.isEmpty() ? 2 : 0;
}
