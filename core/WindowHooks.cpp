/*
 * Opens windows by class name through a table of hooks held in the neighbour services, so a hook
 * has to be installed before its window is opened. TModalWindow creates the window, passes values
 * in and out as properties, finds its parts by object name and deletes it at the end. The free
 * lookup functions answer a miss with null, whereas TModalWindow throws TWindowError for a missing
 * hook, component or handler.
 */
#include "WindowHooks.h"
#include "NeighbourServices.h"
#include "grid/Editors.h"
#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QMetaObject>
#include <QMetaProperty>

void InstallWindowHook(const QString& ClassName, TWindowHook Hook)
{
    NeighbourServices().WindowHooks.insert(ClassName, std::move(Hook));
}

void RemoveWindowHook(const QString& ClassName) { NeighbourServices().WindowHooks.remove(ClassName); }

bool HasWindowHook(const QString& ClassName)
{
    const auto it = NeighbourServices().WindowHooks.constFind(ClassName);
    // An entry without Create counts as no hook, the same test the TModalWindow constructor makes
    // before it throws.
    return it != NeighbourServices().WindowHooks.constEnd() && it->Create;
}

QDialog* WindowGlobal(const QString& ClassName)
{
    const auto it = NeighbourServices().WindowHooks.constFind(ClassName);
    // Global may be empty, and calling an empty std::function throws, so it is tested before the
    // call.
    if (it == NeighbourServices().WindowHooks.constEnd() || !it->Global)
        return nullptr;
    return it->Global();
}

QObject* FindComponent(const QObject* Root, const QString& Name)
{
    // findChild with a null name returns the first child whatever it is called, so an empty name
    // is turned away here.
    if (!Root || Name.isEmpty())
        return nullptr;
    return Root->findChild<QObject*>(Name);
}

QAbstractButton* EditorButtonOf(QWidget* Editor, int Index)
{
    if (!Editor || Index < 0)
        return nullptr;
    // The editor itself is tried first because findChild looks only at descendants.
    auto* buttons = qobject_cast<grid::ButtonEditor*>(Editor);
    if (!buttons)
        buttons = Editor->findChild<grid::ButtonEditor*>();
    if (!buttons)
        return nullptr;
    const QList<QAbstractButton*> list = buttons->buttons();
    // Index counts from 0: with two buttons, 1 gives the second and 2 gives null.
    return Index < list.size() ? list[Index] : nullptr;
}

TModalWindow::TModalWindow(const QString& ClassName, bool StoreGlobal) : m_class(ClassName)
{
    const auto it = NeighbourServices().WindowHooks.constFind(ClassName);
    if (it == NeighbourServices().WindowHooks.constEnd() || !it->Create)
        throw TWindowError(ClassName + QStringLiteral(": окно не подключено к программе."));
    m_window = it->Create();
    if (!m_window)
        throw TWindowError(ClassName + QStringLiteral(": окно не создано."));
    if (StoreGlobal && it->StoreGlobal)
        it->StoreGlobal(m_window);
}

// The QPointer becomes null if something else has deleted the window already, and deleting null
// does nothing.
TModalWindow::~TModalWindow()
{
    // the window clears its global pointer itself when it names this instance
    delete m_window.data();
}

TModalWindow& TModalWindow::Set(const char* Field, const QVariant& Value)
{
    const QMetaObject* meta = m_window->metaObject();
    // setProperty also returns false when it adds a dynamic property, so false means a refused
    // value only for a declared one. Setting "DealId" on a window that does not declare it returns
    // false, yet Get("DealId") then finds the value.
    const bool declared = meta->indexOfProperty(Field) >= 0;
    // an undeclared field becomes a dynamic property the window reads by its name
    if (!m_window->setProperty(Field, Value) && declared)
        throw TWindowError(m_class + QStringLiteral(": поле ") + QLatin1String(Field)
                           + QStringLiteral(" не принимает это значение."));
    return *this;
}

TModalWindow& TModalWindow::SetObject(const char* Field, QObject* Value)
{
    // Wrapped as a plain QObject* whatever the real class, so the window must read it as QObject*
    // and cast it itself.
    return Set(Field, QVariant::fromValue<QObject*>(Value));
}

QVariant TModalWindow::Get(const char* Field) const { return m_window->property(Field); }

QObject* TModalWindow::Component(const QString& Name) const
{
    if (QObject* found = FindComponent(m_window, Name))
        return found;
    throw TWindowError(m_class + QStringLiteral(": нет компонента ") + Name + QLatin1Char('.'));
}

QAbstractButton* TModalWindow::EditorButton(const QString& Editor, int Index) const
{
    // A missing or non-widget editor already throws inside Component, so null here means the
    // editor has no such button.
    if (QAbstractButton* button = EditorButtonOf(Component<QWidget>(Editor), Index))
        return button;
    throw TWindowError(m_class + QStringLiteral(": у редактора ") + Editor + QStringLiteral(" нет кнопки ")
                       + QString::number(Index) + QLatin1Char('.'));
}

void TModalWindow::SetCommandEnabled(const QString& Name, bool Enabled) const
{
    // QAction and QWidget each have their own setEnabled and QObject has none, hence the two
    // casts.
    QObject* command = Component(Name);
    if (auto* action = qobject_cast<QAction*>(command))
        action->setEnabled(Enabled);
    else if (auto* widget = qobject_cast<QWidget*>(command))
        widget->setEnabled(Enabled);
    else
        throw TWindowError(m_class + QStringLiteral(": ") + Name + QStringLiteral(" не команда."));
}

int TModalWindow::ShowModal() { return m_window->exec(); }

void TModalWindow::Invoke(const char* Handler)
{
    // The direct connection runs the handler before this call returns, so its results can be read
    // at once; false means no invokable method of that name without arguments.
    if (!QMetaObject::invokeMethod(m_window, Handler, Qt::DirectConnection))
        throw TWindowError(m_class + QStringLiteral(": нет обработчика ") + QLatin1String(Handler)
                           + QLatin1Char('.'));
}
