/*
 * Runs a query in a worker thread while a local event loop keeps the progress window alive, then
 * hands back rows, an error or nothing. The two threads meet only in one Shared block guarded by
 * its mutex: the worker publishes a canceller and later the result or error, the window sets the
 * cancelled flag. The caller is held until the worker has ended, so the result is read after all
 * the work is over. TResultDataSet then serves such a result as a dataset without a connection.
 */
#include "ReportCalculation.h"
#include "ado/Query.h"
#include <QApplication>
#include <QAtomicInt>
#include <QEventLoop>
#include <QMutex>
#include <QProgressDialog>
#include <QThread>
#include <QUuid>
#include <functional>

namespace reports {

void TResultDataSet::doOpen()
{
    // The result is passed without being moved out, so the dataset can be closed and opened again
    // on the same rows.
    setRows(m_result.Fields, std::make_unique<ado::MemoryRowSource>(m_result.Rows));
}

std::optional<TCalculationResult> RunCancellable(QWidget* Parent, const QString& Caption,
                                                 const ado::ConnectionSettings& Settings, const QString& Sql,
                                                 const TCalculationParams& Params)
{
    struct Shared {
        QMutex lock;
        std::function<bool()> cancel;     // set once the worker's connection is open
        bool cancelled = false;
        TCalculationResult result;
        std::optional<ado::Error> error;
    };
    // Shared ownership: the worker's function and the cancel handler each hold the block, so it
    // outlives whichever ends first.
    auto shared = std::make_shared<Shared>();

    QThread* worker = QThread::create([shared, Settings, Sql, Params] {
        try {
            // A random suffix gives each run its own connection name, so two calculations do not
            // collide.
            ado::Connection connection(QStringLiteral("calculation-") + QUuid::createUuid().toString(QUuid::Id128));
            connection.setSettings(Settings);
            connection.open();
            {
                QMutexLocker hold(&shared->lock);
                // The flag is tested and the canceller published under one lock. A cancel pressed
                // while the connection was opening finds no canceller and only sets the flag,
                // which is seen here before the statement starts.
                if (shared->cancelled)
                    return;
                shared->cancel = connection.canceller();
            }
            ado::Query query(&connection);
            query.setSql(Sql);
            for (const auto& [name, value] : Params)
                query.paramByName(name).setValue(value);
            query.open();
            TCalculationResult result;
            result.Fields = query.fieldDefs();
            const int columns = int(result.Fields.size());
            const int count = query.recordCount();
            result.Rows.reserve(size_t(count));
            // The values are copied out because the query and its connection end with this
            // function.
            for (int r = 0; r < count; ++r) {
                QVariantList row;
                row.reserve(columns);
                for (int c = 0; c < columns; ++c)
                    row << query.value(r, c);
                result.Rows.push_back(std::move(row));
            }
            query.close();
            QMutexLocker hold(&shared->lock);
            // Cleared under the lock while the connection still exists, so a late press of the
            // button finds nothing to call.
            shared->cancel = nullptr;
            shared->result = std::move(result);
        } catch (const ado::Error& e) {
            QMutexLocker hold(&shared->lock);
            shared->cancel = nullptr;
            shared->error = e;
        }
    });

    // The range 0..0 shows a busy bar, as the number of steps is unknown.
    QProgressDialog progress(Caption, QStringLiteral("Отмена"), 0, 0, Parent);
    progress.setObjectName(QStringLiteral("CalculationProgress"));
    progress.setWindowTitle(QStringLiteral("Расчёт"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    // With a maximum of 0, the setValue(0) below already reaches the end; automatic reset would
    // end the window's display at once.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    // The button only raises the flag and asks the statement to stop. The loop goes on until the
    // worker really finishes.
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [shared] {
        QMutexLocker hold(&shared->lock);
        shared->cancelled = true;
        if (shared->cancel)
            shared->cancel();
    });
    worker->start();
    progress.setValue(0);
    if (worker->isRunning())
        loop.exec();
    // finished is emitted from the thread before it has fully ended, and a QThread must not be
    // deleted while it runs.
    worker->wait();
    delete worker;
    // closing the progress window says "cancelled" too: it no longer counts
    QObject::disconnect(&progress, nullptr, &loop, nullptr);
    progress.close();

    QMutexLocker hold(&shared->lock);
    // The flag is looked at before the error, because a stopped statement may also have ended with
    // one; a cancel also discards rows that had already arrived.
    if (shared->cancelled)
        return std::nullopt;
    if (shared->error)
        throw *shared->error;
    // A member is not moved by a plain return; std::move avoids copying all the rows.
    return std::move(shared->result);
}

} // namespace reports
