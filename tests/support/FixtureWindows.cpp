#include "FixtureWindows.h"
#include "NeighbourServices.h"
#include "PendingWindows.h"
#include "ProductWindows.h"
#include "TDataModule1.h"
#include "TReferenceListWindow.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QMetaProperty>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace testwin {

namespace {

QList<Record> g_records;
// QPointer turns null when the dialog is deleted, so global() gives null afterwards and not a
// dangling pointer.
QMap<QString, QPointer<QDialog>> g_globals;
QStringList g_installed;
QMap<QString, std::function<void(QDialog*)>> g_watched;

// runs WhileShown on the window once it is the top modal window (a window it opens
// from its own show, such as a picker asked first, is answered before), then closes it
// unused unless WhileShown closed it through its controls
void actWhenOnTop(QDialog* dialog, const std::function<void(QDialog*)>& whileShown, int delayMs = 0)
{
    // The dialog is the timer's context, so a dialog deleted before the delay ends cancels the
    // call. While another modal window covers it, the check repeats every 10 ms.
    QTimer::singleShot(delayMs, dialog, [dialog, whileShown] {
        if (dialog->isVisible() && QApplication::activeModalWidget() != dialog) {
            actWhenOnTop(dialog, whileShown, 10);
            return;
        }
        if (whileShown)
            whileShown(dialog);
        // A callback that clicked an accepting button has already hidden the dialog; rejecting
        // only a visible one keeps that result.
        if (dialog->isVisible())
            dialog->reject();
    });
}

// records the real windows of the watched classes as they are shown modally
class Watcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sees the events of the whole application, so the cheap tests come first. It
        // returns false on each path, so the dialog still gets its show event.
        if (event->type() != QEvent::Show || g_watched.isEmpty())
            return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isModal() || dialog->property("testwinWatched").toBool())
            return false;
        const QString className = QLatin1String(dialog->metaObject()->className());
        if (!g_watched.contains(className))
            return false;
        // One record per dialog object: showing the same one again is ignored. The mark is set
        // before the dynamic properties are copied, so it also appears among the record's fields.
        dialog->setProperty("testwinWatched", true);
        Record r;
        r.className = className;
        r.shown = true;
        r.geometry = dialog->geometry();
        r.globalNamedIt = WindowGlobal(className) == dialog;
        const QMetaObject* meta = dialog->metaObject();
        // Property indexes run from base class to derived, so starting at QDialog's count skips
        // the inherited ones and reads just those the window's own classes declare.
        for (int i = QDialog::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
            r.fields.insert(QLatin1String(meta->property(i).name()), meta->property(i).read(dialog));
        for (const QByteArray& name : dialog->dynamicPropertyNames())
            r.fields.insert(QString::fromLatin1(name), dialog->property(name.constData()));
        for (QWidget* w : dialog->findChildren<QWidget*>())
            if (!w->objectName().isEmpty()) {
                // A child not yet shown also reports isHidden(); the attribute restricts the list
                // to widgets on which show or hide was called explicitly.
                if (w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->isHidden())
                    r.hidden << w->objectName();
                if (!w->isEnabled())
                    r.disabled << w->objectName();
            }
        for (QAction* a : dialog->findChildren<QAction*>())
            if (!a->isEnabled())
                r.disabled << a->objectName();
        g_records << r;
        const int index = int(g_records.size()) - 1;
        // The record is found by index and checked by class, because reset() may have emptied the
        // list before the dialog dies. With index 2 and one record left, nothing is written.
        QObject::connect(dialog, &QObject::destroyed, [index, className] {
            if (index < g_records.size() && g_records[index].className == className)
                g_records[index].deleted = true;
        });
        // The callback is copied now, so a later watch() for the same class does not change what
        // this dialog gets.
        actWhenOnTop(dialog, g_watched.value(className));
        return false;
    }
};

} // namespace

bool mayStandIn(const QString& className)
{
    // a name the program never opens is the test's own
    return IsPendingWindow(className) || !productWindowNames().contains(className);
}

// Children carry the names given in the spec, so callers can find them as in a real window. The
// queries get their SQL but are not opened here, and spec.build comes last so that it can use
// everything made before it.
FixtureWindow::FixtureWindow(const QString& className, const Spec& spec, int record)
    : QDialog(nullptr), m_class(className), m_spec(spec), m_record(record)
{
    setObjectName(className);
    auto* layout = new QHBoxLayout(this);
    for (const QString& name : spec.buttonEditors) {
        grid::EditorProperties props = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
        props.buttons = {grid::EditorButton{}, grid::EditorButton{}};
        auto* editor = new grid::ButtonEditor(props, this);
        editor->setObjectName(name);
        const QList<QAbstractButton*> buttons = editor->buttons();
        // Two buttons per editor, numbered from 0: an editor "Edit1" gets "Edit1Button0" and
        // "Edit1Button1".
        for (int i = 0; i < buttons.size(); ++i)
            buttons[i]->setObjectName(name + QStringLiteral("Button") + QString::number(i));
        layout->addWidget(editor);
    }
    for (const QString& name : spec.commands) {
        auto* action = new QAction(name, this);
        action->setObjectName(name);
    }
    for (const QString& name : spec.widgets) {
        auto* widget = new QWidget(this);
        widget->setObjectName(name);
        layout->addWidget(widget);
    }
    for (const QString& name : spec.labels) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        layout->addWidget(label);
    }
    for (auto it = spec.queries.cbegin(); it != spec.queries.cend(); ++it) {
        auto* query = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
        query->setObjectName(it.key());
        query->setSql(it.value());
    }
    if (spec.build)
        spec.build(this);
}

FixtureWindow::~FixtureWindow()
{
    record().deleted = true;
}

// Looked up afresh on each call: a record appended for another window can move the list's
// elements, so don't hold the reference across code that may open one.
Record& FixtureWindow::record() const { return g_records[m_record]; }

// Can run more than once for a window: fields are merged over earlier values, while the hidden and
// disabled lists are rebuilt.
void FixtureWindow::snapshot()
{
    Record& r = record();
    for (const QByteArray& name : dynamicPropertyNames())
        r.fields.insert(QString::fromLatin1(name), property(name.constData()));
    r.hidden.clear();
    r.disabled.clear();
    for (QWidget* w : findChildren<QWidget*>())
        if (!w->objectName().isEmpty()) {
            if (w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->isHidden())
                r.hidden << w->objectName();
            if (!w->isEnabled())
                r.disabled << w->objectName();
        }
    for (QAction* a : findChildren<QAction*>())
        if (!a->isEnabled())
            r.disabled << a->objectName();
    r.globalNamedIt = g_globals.value(m_class) == this;
}

void FixtureWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!isModal())
        return;
    // Deferred to the event loop, so that the show finishes and exec() is running before done()
    // ends it. A non-modal window stays open.
    QTimer::singleShot(0, this, [this] {
        if (m_spec.whileShown)
            m_spec.whileShown(this);
        snapshot();
        // Fetched after whileShown, which may have opened windows and so grown the list.
        Record& r = record();
        r.shown = true;
        r.geometry = geometry();
        // Set after the snapshot, so the record keeps what the caller passed in, while the caller
        // reads the results from the window's properties.
        for (auto it = m_spec.resultFields.cbegin(); it != m_spec.resultFields.cend(); ++it)
            setProperty(it.key().toLatin1().constData(), it.value());
        done(m_spec.result);
    });
}

void FixtureWindow::closeEvent(QCloseEvent* event)
{
    if (!isModal())
        record().closed = true;
    QDialog::closeEvent(event);
}

void FixtureWindow::FormShow()
{
    snapshot();
    record().invoked << QStringLiteral("FormShow");
}

void FixtureWindow::ButtonPrintDocClick()
{
    snapshot();
    record().invoked << QStringLiteral("ButtonPrintDocClick");
}

void FixtureWindow::ChangePhoneState(bool On, bool ShowErrors)
{
    // The flags are written as numbers: true and false give "ChangePhoneState(1,0)".
    record().invoked << QStringLiteral("ChangePhoneState(%1,%2)").arg(On).arg(ShowErrors);
}

// Throws std::logic_error for a class that mayStandIn() refuses, before any hook is changed.
void install(const QString& className, const Spec& spec, bool withGlobal)
{
    if (!mayStandIn(className))
        throw std::logic_error((className + QStringLiteral(": the program has this window; drive the real one "
                                                           "through its controls")).toStdString());
    TWindowHook hook;
    hook.Create = [className, spec]() -> QDialog* {
        // The record is added at creation, so a window made but never shown still has one, and two
        // creations give two records.
        Record r;
        r.className = className;
        g_records << r;
        return new FixtureWindow(className, spec, int(g_records.size()) - 1);
    };
    if (withGlobal) {
        hook.StoreGlobal = [className](QDialog* w) { g_globals[className] = w; };
        hook.Global = [className]() -> QDialog* { return g_globals.value(className); };
    }
    InstallWindowHook(className, hook);
    g_installed << className;
}

void watch(const QString& className, std::function<void(QDialog*)> whileShown)
{
    // One filter serves all watched classes and stays installed after reset(), idle while
    // g_watched is empty. The application object must exist by the first call; watching a class
    // again replaces its callback.
    static Watcher* watcher = nullptr;
    if (!watcher) {
        watcher = new Watcher;
        QCoreApplication::instance()->installEventFilter(watcher);
    }
    g_watched.insert(className, std::move(whileShown));
}

// A failed check returns from the callback alone; the list is then still visible, so
// actWhenOnTop() rejects it and the caller's exec() does not hang.
void pickInList(const QString& className, const QString& Name)
{
    watch(className, [className, Name](QDialog* w) {
        auto* list = qobject_cast<TReferenceListWindow*>(w);
        QVERIFY2(list, qPrintable(className));
        QVERIFY2(list->ADOQuery_SELECT->locate(list->Shape().NameField, Name), qPrintable(Name));
        QVERIFY(list->ChoiceButton && list->ChoiceButton->isEnabled());
        list->ChoiceButton->click();
    });
}

void standInOrWatch(const QString& className, const Spec& spec)
{
    if (mayStandIn(className))
        install(className, spec);
    else
        watch(className);
}

QDialog* global(const QString& className) { return g_globals.value(className); }

void setGlobal(const QString& className, QDialog* window) { g_globals[className] = window; }

QList<Record>& records() { return g_records; }

QList<Record> recordsOf(const QString& className)
{
    QList<Record> out;
    for (const Record& r : g_records)
        if (r.className == className)
            out << r;
    return out;
}

void reset()
{
    for (const QString& name : g_installed)
        RemoveWindowHook(name);
    g_installed.clear();
    g_watched.clear();
    g_records.clear();
    g_globals.clear();
}

// The hook is copied before it is removed, so the destructor can put it back.
WithoutWindow::WithoutWindow(const QString& className)
    : m_class(className), m_hook(NeighbourServices().WindowHooks.value(className))
{
    RemoveWindowHook(m_class);
}

WithoutWindow::~WithoutWindow()
{
    // Without a hook at construction the copy has no Create, and nothing is installed.
    if (m_hook.Create)
        InstallWindowHook(m_class, m_hook);
}

} // namespace testwin
