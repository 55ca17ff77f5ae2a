#pragma once
// An event filter that hands every event of the objects it watches to a function and
// lets the event go on to its target.
#include <QEvent>
#include <QObject>
#include <functional>

class TEventHook : public QObject {
public:
    using Handler = std::function<void(QObject* Watched, QEvent* Event)>;
    TEventHook(QObject* Parent, Handler OnEvent) : QObject(Parent), m_onEvent(std::move(OnEvent)) {}
    void Watch(QObject* Target) { Target->installEventFilter(this); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        m_onEvent(Watched, Event);
        return false;
    }

private:
    Handler m_onEvent;
};
