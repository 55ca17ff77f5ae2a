#pragma once
// "Выбрать поля": the columns of a caller's grid view or tree list, each with a tick
// for whether it is shown. A toggle changes the caller's column at once; nothing is
// stored here and nothing is undone on closing (the caller keeps its own layout).
#include <QDialog>
#include <QPointer>
#include <memory>

class QLabel;
class QListWidgetItem;
namespace Ui { class Tfrm_SelectVisibleFieldGrid; }
namespace grid { class TableView; class DBTreeList; }

class Tfrm_SelectVisibleFieldGrid : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* GridView READ gridView WRITE setGridView)
    Q_PROPERTY(QObject* TreeList READ treeList WRITE setTreeList)
public:
    explicit Tfrm_SelectVisibleFieldGrid(QWidget* Owner = nullptr);
    ~Tfrm_SelectVisibleFieldGrid() override;

    // --- set by the caller before the window is shown ---
    QPointer<grid::TableView> GridView;    // wins over TreeList when set
    QPointer<grid::DBTreeList> TreeList;
    QLabel* Label1 = nullptr;              // the list's name on the header strip

    std::unique_ptr<Ui::Tfrm_SelectVisibleFieldGrid> ui;

    // --- handlers ---
    Q_INVOKABLE void FormShow();                              // fills the list
    void CheckListBox_fieldsClickCheck(QListWidgetItem* Item);  // applies one toggle

protected:
    void showEvent(QShowEvent* event) override;

private:
    QObject* gridView() const;
    void setGridView(QObject* View);
    QObject* treeList() const;
    void setTreeList(QObject* Tree);
    void AddItem(const QString& Text, const QVariant& Column, bool Visible, bool Locked);

    bool m_shown = false;
    bool m_filling = false;
};

extern Tfrm_SelectVisibleFieldGrid* frm_SelectVisibleFieldGrid;

namespace admin {
// installs the column chooser's window hook
void InstallColumnChooser();
}
