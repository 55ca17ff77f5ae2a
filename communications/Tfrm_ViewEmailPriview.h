#pragma once
// "Просмотр содержания e-mail отправки": the merged plain text of one recipient's message,
// read-only; the window's close box closes it.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_ViewEmailPriview; }

class Tfrm_ViewEmailPriview : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    explicit Tfrm_ViewEmailPriview(QWidget* Owner = nullptr);
    ~Tfrm_ViewEmailPriview() override;
    std::unique_ptr<Ui::Tfrm_ViewEmailPriview> ui;
    QString Text() const;
    void SetText(const QString& Value);
};

extern Tfrm_ViewEmailPriview* frm_ViewEmailPriview;
