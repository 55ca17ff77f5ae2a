#pragma once
// The about windows: "Версия" with the running client's version and build date, and
// the maker's window with its logo and web address. Both are created with no owner,
// shown modally and deleted by their openers.
#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class Tfrm_About;
class Tfrm_AboutDevel;
}

class Tfrm_About : public QDialog {
    Q_OBJECT
public:
    // the memo's version line comes from the main window, which must exist
    explicit Tfrm_About(QWidget* Owner = nullptr);
    ~Tfrm_About() override;
    QStringList MemoLines() const;
    std::unique_ptr<Ui::Tfrm_About> ui;
};

class Tfrm_AboutDevel : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_AboutDevel(QWidget* Owner = nullptr);
    ~Tfrm_AboutDevel() override;
    // the maker's web site
    static const QString MakerAddress;
    std::unique_ptr<Ui::Tfrm_AboutDevel> ui;
};

extern Tfrm_About* frm_About;
extern Tfrm_AboutDevel* frm_AboutDevel;
