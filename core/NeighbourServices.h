#pragma once
// Entry points of later subsystems that the application core calls. Each one is
// installed at start-up by the subsystem that owns it; until then it does nothing.
// The windows of later subsystems are installed here too, one creation hook per
// window class (see WindowHooks.h).
#include "WindowHooks.h"
#include "ado/DataSet.h"
#include <QHash>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// The form configurator of the administration subsystem (frm_DockConfig): the
// long-lived tool window that edits the layout of a card opened in design mode.
class TFormConfiguratorLink {
public:
    virtual ~TFormConfiguratorLink() = default;
    // the window itself (shown, hidden and lent to the card it edits)
    virtual QWidget* Window() = 0;
    // EditedForm: the card whose layout it edits
    virtual void SetEditedForm(QWidget* Form) = 0;
    // ChangesSaved: nothing unsaved
    virtual bool ChangesSaved() const = 0;
    virtual void SetChangesSaved(bool Saved) = 0;
    // stores the edited card's layout into the configuration (errors reach the caller)
    virtual void SaveFormConfig() = 0;
    // the caption of LabelCurrentConfig
    virtual void SetCurrentConfigCaption(const QString& Caption) = 0;
    // the image indexes of the marks IsEditable and IsAdmin
    virtual void SetAccessMarks(int IsEditableImage, int IsAdminImage) = 0;
};

struct TNeighbourServices {
    // the daily exchange-rate import of the finance subsystem, run after a log-in
    // (on its long-lived window frm_ImportExchange)
    std::function<void()> ImportTodayRates;

    // The reference-list window of the administration subsystem (frm_ShowSpr):
    // created, shown modally on the rows of SqlText and deleted. Its choose button is
    // enabled exactly when Selectable is true; a chosen row's NAME goes into the two
    // controls' text and into the field (the dataset is put into edit state first,
    // never posted). Any target may be absent.
    std::function<void(const QString& SqlText, bool Selectable, ado::DataSet* TargetDataSet,
                       QWidget* TargetControl, std::optional<ado::Field> TargetField,
                       QWidget* TargetControl2)>
        ShowReferenceListWindow;

    // The goods catalogue of the goods subsystem (pick mode, target query, target id,
    // caller card, target line id); pick mode 0 with no target only browses it. Its
    // failures are said by the catalogue itself.
    std::function<void(int PickMode, ado::DataSet* TargetQuery, int TargetId, QWidget* CallerCard,
                       int TargetLineId)>
        PickGoodsFromCatalogue;

    // The mailings of the communications subsystem: a mailing sent to its recipients, with
    // the progress and the result windows (the template and the settings checked first,
    // their failures said); and the merged plain text of one recipient shown.
    std::function<void(int MailingId, bool SubjectWithName)> SendMailing;
    std::function<void(int MailingId, int DetailId)> PreviewMailing;
    // a message of the user's message store shown by its id in the message window
    std::function<void(const QString& ItemId)> ShowStoredMessage;

    // the creation hooks of the windows of later subsystems, by class name
    QHash<QString, TWindowHook> WindowHooks;
    // the form configurator (none until the administration subsystem installs it)
    TFormConfiguratorLink* FormConfigurator = nullptr;

    // the forms master's "refresh" of its configuration list, keeping its row
    // (Tfrm_FormConfigMaster::RefreshConfigButtonClick on frm_FormConfigMaster, while
    // the master is open)
    std::function<void()> RefreshFormConfigMaster;
};

TNeighbourServices& NeighbourServices();
