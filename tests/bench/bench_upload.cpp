// A 20 MB file attached from the main window (the worker thread with its own
// connection, the completion on the main thread) against a bare INSERT of the same
// file's bytes on an open connection, in the same run: the upload may take at most
// 1.5 times the INSERT.
#include "BenchMainWindow.h"
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_MainWindow.h"
#include "ado/Query.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const ado::ConnectionSettings db = testdb::freshDatabase();
    TMessageScript script;
    InstallMessageScript(&script);
    Tfrm_MainWindow* mw = bench::openMainWindow(db, 10);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("twenty.bin"));
    {
        // 20,971,520 bytes, filled as 5,242,880 four-byte words; the size must stay a multiple of
        // 4 or the tail would be left uninitialized. Random content does not compress, and the
        // fixed seed gives the same bytes on each run. The block frees the buffer and closes the
        // file before timing begins.
        QByteArray bytes(20 * 1024 * 1024, Qt::Uninitialized);
        QRandomGenerator gen(7);
        gen.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write the file");
    }
    // Opened once outside the timing: the upload's own connection is part of what is measured,
    // while the INSERT is the floor it is held against.
    ado::Connection bare;
    bare.setSettings(db);
    bare.open();
    ado::Command insert(&bare);
    insert.setCommandText(QStringLiteral(
        "INSERT INTO LIST_ATACH_DOCUMENTS (DATA_ATACH_DOC, DIR_DOC, FILE_NAME_ATACH, DOC_STREAM, ID_COMPANY) "
        "VALUES (:DATA_ATACH_DOC, :DIR_DOC, :FILE_NAME_ATACH, :DOC_STREAM, 0)"));

    const auto [uploadMs, insertMs] = benchtiming::medianMsInTurns(
        [&] {
            // The call starts the worker and the loop waits for it. The completion arrives on this
            // thread, so events must be processed until Running() turns false; merely sleeping
            // here would hold the completion up.
            mw->AttachFileInBackground(path, 0, 0, 0);
            while (mw->MainWindowUpload.Running())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        },
        [&] {
            // The file is read inside the timed part, since the upload starts from a path as well.
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                qFatal("cannot read the file");
            insert.paramByName(QStringLiteral("DATA_ATACH_DOC")).setValue(QDateTime::currentDateTime());
            insert.paramByName(QStringLiteral("DIR_DOC")).setValue(path);
            insert.paramByName(QStringLiteral("FILE_NAME_ATACH")).setValue(QStringLiteral("twenty.bin"));
            insert.paramByName(QStringLiteral("DOC_STREAM")).setValue(f.readAll());
            // Both sides add a 20 MB row, and the third function truncates the table so that it
            // does not grow from round to round.
            insert.execute();
        },
        [&] { testdb::execAsOwner(db.database, QStringLiteral("TRUNCATE LIST_ATACH_DOCUMENTS")); });
    // A failed upload could be quick and look like a good result, so any message ends the program
    // before the verdict.
    if (!script.said.empty())
        qFatal("the upload said: %s", qPrintable(script.texts().join(QLatin1Char('\n'))));
    std::printf("20 MB upload %.0f ms, bare INSERT %.0f ms\n", uploadMs, insertMs);
    const bool ok = bench::verdict("upload on the worker against a bare INSERT", uploadMs / insertMs, 1.5);
    bench::closeMainWindow(mw);
    return ok ? 0 : 1;
}
