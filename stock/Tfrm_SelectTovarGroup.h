#pragma once
// The goods groups as a tree (PARENT_ID names the group above; rows with keys of 0 or
// below are the goods catalogue's filter rows, always shown first). "Раздел" adds a
// group beside the current one, "Подраздел" one under it; a name is saved when the
// focus leaves its node. SelectedGroupId: the group focused on show, the group chosen;
// GroupsChanged: a group was written. No group is deleted here.
#include "TReferenceListWindow.h"
#include <memory>

class QAction;
namespace Ui { class Tfrm_SelectTovarGroup; }
namespace grid { class DBTreeList; }

class Tfrm_SelectTovarGroup : public TReferenceListWindow {
    Q_OBJECT
    Q_PROPERTY(int SelectedGroupId MEMBER SelectedGroupId)
    Q_PROPERTY(bool GroupsChanged MEMBER GroupsChanged)
public:
    explicit Tfrm_SelectTovarGroup(QWidget* Owner = nullptr);
    ~Tfrm_SelectTovarGroup() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_SelectTovarGroup> ui;

    int SelectedGroupId = 0;
    bool GroupsChanged = false;

    grid::DBTreeList* cxDBTreeListGroups = nullptr;
    QAction* dxBarButtonAddMainRow = nullptr;    // "Раздел"
    QAction* dxBarButtonAddChildRow = nullptr;   // "Подраздел"

    Q_INVOKABLE void dxBarButtonAddMainRowClick();
    Q_INVOKABLE void dxBarButtonAddChildRowClick();
    // reads the groups again, the given group focused
    void ReloadGroups(const QVariant& GroupId);
    // "Выбрать"
    Q_INVOKABLE void ChooseClick() override;
    // the tree sorted again: filter rows first, then the name in the user's order
    void cxDBTreeListGroupsSorted();
    // the calculated image index of a group key: 1 for a group, 0 for a filter row
    static int ImageIndex(const QVariant& Key) { return Key.toInt() > 0 ? 1 : 0; }

protected:
    void AfterOpen() override;
    void AfterRowPosted() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddGroup(const QVariant& Parent);
    bool SavePending();
    Qt::SortOrder m_nameOrder = Qt::AscendingOrder;
    bool m_nameSorted = false;
    bool m_resorting = false;
};

extern Tfrm_SelectTovarGroup* frm_SelectTovarGroup;
