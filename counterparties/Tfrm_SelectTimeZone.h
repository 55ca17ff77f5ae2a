#pragma once
// The time zones: a name and an offset in whole hours. In the choosing mode (PickMode
// non-zero) the window hands back SelectedTimeZoneId and SelectedOffset, with modal
// result 1 when a zone was chosen and 2 when none was.
#include "TReferenceListWindow.h"
#include <memory>

namespace Ui { class Tfrm_SelectTimeZone; }

class Tfrm_SelectTimeZone : public TReferenceListWindow {
    Q_OBJECT
    Q_PROPERTY(int PickMode MEMBER PickMode)
    Q_PROPERTY(int SelectedTimeZoneId MEMBER SelectedTimeZoneId)
    Q_PROPERTY(int SelectedOffset MEMBER SelectedOffset)
public:
    explicit Tfrm_SelectTimeZone(QWidget* Owner = nullptr);
    ~Tfrm_SelectTimeZone() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_SelectTimeZone> ui;

    int PickMode = 0;
    int SelectedTimeZoneId = 0;
    int SelectedOffset = 0;

    // "Выбрать" in the choosing mode; otherwise the bottom button closes
    Q_INVOKABLE void ChooseClick() override;
    // the results from the current row, then closes
    Q_INVOKABLE void Choose();

protected:
    void OnNewRow(ado::DataSet& Data) override;
    void CheckRow(ado::DataSet& Data) override;
    void OnEnterOnRow() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern Tfrm_SelectTimeZone* frm_SelectTimeZone;
