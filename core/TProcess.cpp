#include "TProcess.h"
#include <QMutex>
#include <QSet>

namespace {
QMutex g_lock;
QSet<TProcess*> g_running;
} // namespace

TProcess::TProcess(int* data, TCallback callback) : Data(data), Callback(std::move(callback))
{
    // finished is emitted on the worker; the handler runs on the thread this object
    // lives on, the main thread
    connect(this, &QThread::finished, this, &TProcess::Finished, Qt::QueuedConnection);
}

TProcess::~TProcess()
{
    wait();
    QMutexLocker lock(&g_lock);
    g_running.remove(this);
}

void TProcess::Resume()
{
    {
        QMutexLocker lock(&g_lock);
        g_running.insert(this);
    }
    start();
}

void TProcess::run()
{
    if (Callback)
        Callback(Data);
}

void TProcess::Finished()
{
    {
        QMutexLocker lock(&g_lock);
        g_running.remove(this);
    }
    if (OnTerminate)
        OnTerminate(this);
    if (FreeOnTerminate)
        deleteLater();
}

int TProcess::RunningCount()
{
    // a worker counts until its completion handler has run on the main thread: what it
    // did is said and stored only then
    QMutexLocker lock(&g_lock);
    return int(g_running.size());
}

void TProcess::WaitForAll()
{
    QList<QPointer<TProcess>> workers;
    {
        QMutexLocker lock(&g_lock);
        for (TProcess* p : g_running)
            workers << p;
    }
    for (const QPointer<TProcess>& p : workers)
        if (p)
            p->wait();
}
