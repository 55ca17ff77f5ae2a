#include "FixtureWindows.h"
#include "NeighbourServices.h"
#include "TDataModule1.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QTimer>

namespace testwin {

namespace {

QList<Record> g_records;
QMap<QString, QPointer<QDialog>> g_globals;
QStringList g_installed;

} // namespace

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

Record& FixtureWindow::record() const { return g_records[m_record]; }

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
    QTimer::singleShot(0, this, [this] {
        if (m_spec.whileShown)
            m_spec.whileShown(this);
        snapshot();
        Record& r = record();
        r.shown = true;
        r.geometry = geometry();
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
    record().invoked << QStringLiteral("ChangePhoneState(%1,%2)").arg(On).arg(ShowErrors);
}

void install(const QString& className, const Spec& spec, bool withGlobal)
{
    TWindowHook hook;
    hook.Create = [className, spec]() -> QDialog* {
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
    g_records.clear();
    g_globals.clear();
}

} // namespace testwin
