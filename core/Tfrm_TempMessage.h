#pragma once
// The information window "[Информация]": a read-only memo and "Закрыть".
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_TempMessage; }

class Tfrm_TempMessage : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_TempMessage(QWidget* Owner = nullptr);
    ~Tfrm_TempMessage() override;
    void SetClientSize(int width, int height);
    // adds the text as one more line of the memo (its own line breaks make further lines)
    void AddLine(const QString& text);
    QString MemoText() const;
    void dxBarLargeButton1Click();
    std::unique_ptr<Ui::Tfrm_TempMessage> ui;
};

extern Tfrm_TempMessage* frm_TempMessage;
