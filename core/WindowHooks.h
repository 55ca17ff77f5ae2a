#pragma once
// Windows of other subsystems that the core and the main window open.
//
// Every window class that a later subsystem owns gets one creation hook in the
// neighbour-services table, installed by that subsystem at start-up (tests install
// fixture windows the same way). An opener creates the window through its hook,
// hands it the public fields it expects as Qt properties, reaches its controls and
// datasets by object name, shows it modally, reads the results back and deletes it:
//
//     TModalWindow card(QStringLiteral("Tfrm_DealCard"), true);  // into frm_DealCard
//     card.Set("DealId", dealId).SetObject("CallerDataSet", list);
//     card.ShowModal();
//
// What a window installed here provides:
// - it is a QDialog created with no owner; modal result 1 (QDialog::Accepted) means a
//   choice was made, any other result none;
// - each public field is a Qt property of that name: plain values as their Qt types,
//   datasets, data sources and grid views as QObject* (declared with Q_PROPERTY, or
//   read back as dynamic properties);
// - the controls and datasets an opener touches are descendants of the window with
//   that objectName: commands are QActions or buttons, datasets ado::DataSet objects;
//   the buttons of a button editor are the buttons of the grid::ButtonEditor it is or
//   holds, in order;
// - a handler that an opener runs itself (a card printed without being shown) is a
//   slot or a Q_INVOKABLE method of that name, without arguments.
//
// An opener whose window has no hook fails like any failure to open a window: its
// Part's message ("Ошибка вызова окна ...") followed by "<class>: окно не подключено к
// программе.".
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <stdexcept>

class QAbstractButton;
class QObject;
class QWidget;

// The creation hook of one window class.
struct TWindowHook {
    std::function<QDialog*()> Create;            // a new window with no owner
    std::function<void(QDialog*)> StoreGlobal;   // the class's global pointer := window (may be empty)
    std::function<QDialog*()> Global;            // the class's global pointer (may be empty)
};

// Installs (or replaces) the hook of a window class.
void InstallWindowHook(const QString& ClassName, TWindowHook Hook);
// T derives from QDialog and takes its owner as the constructor's argument; Global is
// the class's global pointer frm_<Name> (null: the class has none).
template <class T>
void InstallWindowHook(const QString& ClassName, T** Global = nullptr)
{
    TWindowHook hook;
    hook.Create = [] { return static_cast<QDialog*>(new T(nullptr)); };
    if (Global) {
        hook.StoreGlobal = [Global](QDialog* window) { *Global = static_cast<T*>(window); };
        hook.Global = [Global]() -> QDialog* { return *Global; };
    }
    InstallWindowHook(ClassName, std::move(hook));
}
void RemoveWindowHook(const QString& ClassName);
bool HasWindowHook(const QString& ClassName);
// The window the class's global pointer names, or none (no hook, no global pointer).
QDialog* WindowGlobal(const QString& ClassName);

// A failure to open or drive a window; what() holds the Russian text (UTF-8).
class TWindowError : public std::runtime_error {
public:
    explicit TWindowError(const QString& Text) : std::runtime_error(Text.toStdString()) {}
};

// Finds a descendant of Root by objectName: a command (QAction or QWidget) or any
// other object; null when there is none.
QObject* FindComponent(const QObject* Root, const QString& Name);
// Button Index of the button editor Editor (a grid::ButtonEditor, or a control holding
// one); null when there is no such button.
QAbstractButton* EditorButtonOf(QWidget* Editor, int Index);

// One window of a class, created through its hook and deleted with this object.
class TModalWindow {
public:
    // Creates the window; with StoreGlobal the class's global pointer names it. Throws
    // TWindowError when the class has no hook or the hook makes no window.
    TModalWindow(const QString& ClassName, bool StoreGlobal);
    ~TModalWindow();
    TModalWindow(const TModalWindow&) = delete;
    TModalWindow& operator=(const TModalWindow&) = delete;

    QDialog* Window() const { return m_window; }
    const QString& ClassName() const { return m_class; }

    // public fields as properties
    TModalWindow& Set(const char* Field, const QVariant& Value);
    TModalWindow& SetObject(const char* Field, QObject* Value);
    QVariant Get(const char* Field) const;

    // components by object name; each throws TWindowError when the window lacks it
    QObject* Component(const QString& Name) const;
    template <class T>
    T* Component(const QString& Name) const
    {
        if (T* typed = qobject_cast<T*>(Component(Name)))
            return typed;
        throw TWindowError(m_class + QStringLiteral(": компонент ") + Name + QStringLiteral(" другого вида."));
    }
    QAbstractButton* EditorButton(const QString& Editor, int Index) const;
    // a command (QAction or button) enabled or disabled
    void SetCommandEnabled(const QString& Name, bool Enabled) const;

    // the modal show; returns the modal result
    int ShowModal();
    // runs a published handler of the window without showing it
    void Invoke(const char* Handler);

private:
    QString m_class;
    QPointer<QDialog> m_window;
};
