#pragma once
// The program's one worker-thread class: runs a callback of the window that made it
// away from the main thread, then that window's completion handler on the main
// thread. The callback touches no window and no connection of the main thread.
#include <QPointer>
#include <QThread>
#include <functional>

class TProcess : public QThread {
    Q_OBJECT
public:
    using TCallback = std::function<void(int* Data)>;
    // created suspended: nothing runs until Resume()
    TProcess(int* Data, TCallback Callback);
    ~TProcess() override;

    int* Data = nullptr;
    TCallback Callback;
    // deletes itself once the completion handler has run
    bool FreeOnTerminate = false;
    // main thread, after the callback has returned (whether it succeeded or not)
    std::function<void(TProcess* Sender)> OnTerminate;

    void Resume();

    // the workers whose completion handler has not run yet, and a wait for all their
    // threads (the program waits at its close so that no upload is cut off)
    static int RunningCount();
    static void WaitForAll();

protected:
    void run() override;

private:
    void Finished();
};
