#pragma once
// The softphone window as the main window's dialling uses it: whether the line is
// connected, connecting the user's line, whom the call concerns and the number to
// dial. Calls themselves are placed by the telephony of the softphone's own issue;
// until then the window registers the line as present and shows the parties.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_SoftPhone; }
namespace ado { class Query; }

class Tfrm_SoftPhone : public QDialog {
    Q_OBJECT
    Q_PROPERTY(bool PhoneOn READ IsPhoneConnected)
public:
    explicit Tfrm_SoftPhone(QWidget* Owner = nullptr);
    ~Tfrm_SoftPhone() override;

    Q_INVOKABLE bool IsPhoneConnected() const { return LineRegistered; }
    // the user's line registered (true when it already was); failures are said here
    Q_INVOKABLE bool CONECT_LINE(int UserId);
    Q_INVOKABLE void ChangePhoneState(bool On, bool Quiet);

    ado::Query* ADOQuery_SELECT_COMPANY_INSERT = nullptr;
    ado::Query* ADOQuery_CL_LIST_INSERT = nullptr;
    bool LineRegistered = false;

private:
    void ShowParties();
    std::unique_ptr<Ui::Tfrm_SoftPhone> ui;
};

extern Tfrm_SoftPhone* frm_SoftPhone;

namespace communications {
void InstallCommunicationWindows();
}
