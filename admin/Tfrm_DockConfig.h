#pragma once
// "Конфигуратор форм": the small tool window with which a card opened in design mode
// from the forms master is rearranged (its layout control's customization form), its
// changes thrown away, or its layout written into the master's selected layout row.
// One instance lives for the whole run (frm_DockConfig); it is the core's form
// configurator from its construction on.
#include "NeighbourServices.h"
#include <QPointer>
#include <QWidget>
#include <memory>

namespace Ui { class Tfrm_DockConfig; }
namespace ado { class Query; }

class Tfrm_DockConfig : public QWidget, public TFormConfiguratorLink {
    Q_OBJECT
public:
    explicit Tfrm_DockConfig(QWidget* Owner = nullptr);
    ~Tfrm_DockConfig() override;

    std::unique_ptr<Ui::Tfrm_DockConfig> ui;
    // the card whose layout is edited
    QPointer<QWidget> EditedForm;
    // the card was opened in design mode from the forms master
    bool IsConfigMode = false;
    // nothing unsaved
    bool m_ChangesSaved = true;

    // the layout row a save writes (SELECT * FROM LIST_FORM_CONFIG by ID_CONFIG)
    ado::Query* ADOQuery_CONFIG = nullptr;

    // TFormConfiguratorLink
    QWidget* Window() override { return this; }
    void SetEditedForm(QWidget* Form) override { EditedForm = Form; }
    bool ChangesSaved() const override { return m_ChangesSaved; }
    void SetChangesSaved(bool Saved) override { m_ChangesSaved = Saved; }
    void SaveFormConfig() override;
    void SetCurrentConfigCaption(const QString& Caption) override;
    void SetAccessMarks(int IsEditableImage, int IsAdminImage) override;

public Q_SLOTS:
    void FormShow();
    void ConfigButton1Click();    // "Настроить"
    void SaveButtonClick();       // "Сохранить"
    void DefaultButtonClick();    // "Отменить"

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void AdjustCustomizationForm();
};

extern Tfrm_DockConfig* frm_DockConfig;
