#pragma once
// The stake spacing dialog "Đặt thông số" of the stakes added along the
// profile: the spacing on straights and in curves above 500 m (`EditKcdt`)
// and in curves of 500 m or less (`EditKcCN`). It lives for the whole run;
// however it is closed it stores both texts, read by SpacingOf (20 and 10
// when unreadable), into profile::FOptionAdTDocValues().

#include <QDialog>

#include <memory>

class QLineEdit;

namespace Ui {
class TFOptionAdTDoc;
}

class TFOptionAdTDoc : public QDialog {
    Q_OBJECT
public:
    explicit TFOptionAdTDoc(QWidget* parent = nullptr);
    ~TFOptionAdTDoc() override;

    QLineEdit* EditKcdt = nullptr;
    QLineEdit* EditKcCN = nullptr;

    // Stores the values, then closes as asked.
    void done(int result) override;

private:
    std::unique_ptr<Ui::TFOptionAdTDoc> ui_;
};

// The form, set while it exists.
extern TFOptionAdTDoc* FOptionAdTDoc;

namespace profile {

// Makes the form of the run (owned by the main window).
void CreateFOptionAdTDoc(QWidget* mainWindow);
// Shows the form modally (a form of its own when the run has none) and
// leaves its values in FOptionAdTDocValues().
void ShowFOptionAdTDoc(QWidget* parent);

} // namespace profile
