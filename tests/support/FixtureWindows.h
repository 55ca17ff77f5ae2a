#pragma once
// Fixture windows installed through the window hooks (WindowHooks.h) in place of the
// windows of later subsystems. A fixture window has the controls a test names, keeps
// a record of what the opener did with it (the fields it was given, which of its
// controls were hidden or disabled, whether the class's global pointer named it while
// it was shown, the handlers run on it, its deletion) and closes itself with the
// modal result and the result fields the test chose.
#include "WindowHooks.h"
#include <QDialog>
#include <QMap>
#include <QRect>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace testwin {

class FixtureWindow;

struct Spec {
    QStringList buttonEditors;      // grid::ButtonEditor children with two buttons, "<name>Button0/1"
    QStringList commands;           // QAction children
    QStringList widgets;            // plain QWidget children (panels)
    QStringList labels;             // QLabel children
    QMap<QString, QString> queries; // ado::Query children (name, SQL) on the data module's connection
    int result = QDialog::Accepted; // modal result
    QVariantMap resultFields;       // set on the window just before it closes
    // runs inside the modal loop, before the record is taken (properties it sets are recorded)
    std::function<void(FixtureWindow*)> whileShown;
    // adds the test's own children when the window is made (views, lists, editors)
    std::function<void(FixtureWindow*)> build;
};

// What happened to one fixture window, kept after it is gone.
struct Record {
    QString className;
    bool shown = false;
    bool globalNamedIt = false;     // the class's global pointer named the window while shown
    QVariantMap fields;             // dynamic properties when it was shown (or last invoked)
    QSet<QString> hidden;           // names of controls explicitly hidden when shown
    QSet<QString> disabled;         // names of controls and commands disabled when shown
    QStringList invoked;            // handlers run on it, in order
    QRect geometry;                 // when shown
    bool closed = false;            // close() called on it without a modal show
    bool deleted = false;
};

class FixtureWindow : public QDialog {
    Q_OBJECT
public:
    FixtureWindow(const QString& className, const Spec& spec, int record);
    ~FixtureWindow() override;
    Record& record() const;
    // published handlers that openers run by name
    Q_INVOKABLE void FormShow();
    Q_INVOKABLE void ButtonPrintDocClick();
    Q_INVOKABLE void ChangePhoneState(bool On, bool ShowErrors);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void snapshot();
    QString m_class;
    Spec m_spec;
    int m_record;
};

// Whether a test may replace the class by a fixture: a window still pending
// (PendingWindows.h) or a class the program never names.
bool mayStandIn(const QString& className);
// Installs a fixture for the class; with a global pointer the fixture keeps one. A
// built window (one the program hooks) is refused: throws std::logic_error.
void install(const QString& className, const Spec& spec = {}, bool withGlobal = true);
// Watches the real window of a built class: when its caller shows it modally it is
// recorded as a fixture records itself (its fields are its dynamic and declared
// properties), WhileShown runs on it once it is the top modal window (a picker it asks
// from its own show is answered first), and it is closed unused (rejected) unless
// WhileShown closed it through its controls (a row chosen with "Выбрать").
void watch(const QString& className, std::function<void(QDialog*)> whileShown = {});
// Watches the real reference list of the class (a TReferenceListWindow) and picks in it
// as a user does: the row whose name is Name made current and "Выбрать" clicked.
void pickInList(const QString& className, const QString& Name);
// a fixture where one may stand in, else the real window watched
void standInOrWatch(const QString& className, const Spec& spec = {});
// the fixture's global pointer of the class (null when none or gone)
QDialog* global(const QString& className);
// sets the fixture's global pointer (a long-lived window made by a test)
void setGlobal(const QString& className, QDialog* window);
// every fixture window made since the last reset, in creation order
QList<Record>& records();
// the records of one class
QList<Record> recordsOf(const QString& className);
// removes every installed fixture hook and forgets the records
void reset();

// A built window's hook taken away for a while, as when the window is missing from the
// program (its failure said by the caller); put back on leaving.
class WithoutWindow {
public:
    explicit WithoutWindow(const QString& className);
    ~WithoutWindow();
    WithoutWindow(const WithoutWindow&) = delete;
    WithoutWindow& operator=(const WithoutWindow&) = delete;
private:
    QString m_class;
    TWindowHook m_hook;
};

} // namespace testwin
