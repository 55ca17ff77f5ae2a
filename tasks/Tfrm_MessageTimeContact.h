#pragma once
// The due-task reminder " Напоминание о времени выполнения задач": lists the
// user's open tasks of today whose time has come, from the main window's due-task
// query, and sets the interval of the main window's reminder timer. Created once
// at start and only shown and hidden afterwards.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>

namespace Ui { class Tfrm_MessageTimeContact; }
namespace grid { class Grid; class BandedTableView; }
class QLabel;

class Tfrm_MessageTimeContact : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_MessageTimeContact(QWidget* Owner = nullptr);
    ~Tfrm_MessageTimeContact() override;

    // the entries of the interval box, in their order
    static QStringList IntervalEntries();
    // the interval of an entry in milliseconds; 60000 for "1 минута" and for no entry
    static int IntervalOf(const QString& Entry);

    // Shows the window in front of other programs for a moment, then back in the
    // normal order of windows, where the window system lets a program do so; elsewhere
    // it is raised and the taskbar asks for the user's attention.
    void ShowInFront();
    // the moment the window stays above other programs' windows
    static constexpr int InFrontMs = 1500;
    // the window system lets the program put its window above other programs'
    static bool CanStayOnTopBriefly();

    // --- handlers ---
    void FormShow();                    // binds the grid to the main window's due tasks
    void cxComboBox1PropertiesChange(); // the chosen interval to the reminder timer
    void cxButton1Click();              // "Закрыть": hidden until a later reminder
    void dxDBGrid2DblClick();           // the task of the current row on the main window

    std::unique_ptr<Ui::Tfrm_MessageTimeContact> ui;
    grid::Grid* dxDBGrid2 = nullptr;
    grid::BandedTableView* dxDBGrid2DBBandedTableView1 = nullptr;
    QLabel* Label_empty = nullptr;     // "<Нет контактов>" over an empty list

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateEmptyText();
};

extern Tfrm_MessageTimeContact* frm_MessageTimeContact;
