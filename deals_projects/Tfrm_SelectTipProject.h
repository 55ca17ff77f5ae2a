#pragma once
// The project templates: named, made strict about the order of their steps, copied,
// deleted while no project uses them, and opened in the template editor.
#include "TReferenceListWindow.h"
#include <memory>

namespace Ui { class Tfrm_SelectTipProject; }
namespace ado { class StoredProc; }

class Tfrm_SelectTipProject : public TReferenceListWindow {
    Q_OBJECT
public:
    explicit Tfrm_SelectTipProject(QWidget* Owner = nullptr);
    ~Tfrm_SelectTipProject() override;
    static TReferenceListShape ListShape();

    QAbstractButton* dxBarButtonDetails = nullptr;   // "Подробнее"
    QAbstractButton* dxBarButtonCopy = nullptr;      // "Сделать копию"
    ado::Query* ADOQueryCheckRemove = nullptr;
    ado::StoredProc* ADOStoredProc_copy = nullptr;

    Q_INVOKABLE void DetailsClick();   // the current template in the template editor
    Q_INVOKABLE void CopyClick();      // a copy of the current template
    Q_INVOKABLE void AddAndOpenClick();   // "Добавить": a new template, opened in the editor

    std::unique_ptr<Ui::Tfrm_SelectTipProject> ui;

protected:
    void ApplyGate(bool UseSpr) override;
    void OnNewRow(ado::DataSet& Data) override;
    bool BeforeDelete() override;
    void OnDoubleClick() override;

private:
    void StrictOrderPosting(bool& post);
};

extern Tfrm_SelectTipProject* frm_SelectTipProject;
