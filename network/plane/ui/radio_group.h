#pragma once
// A radio group of a form: a group box whose radio buttons are named after
// it with the item index ("RadioGroup3_0", "RadioGroup3_1", ...). Setting the
// item from code runs the group's click handler, as a user's click does, but
// only when the item changes; -1 chooses none.

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>

#include <functional>

namespace plane_ui {

class RadioGroup {
public:
    RadioGroup() = default;
    RadioGroup(const RadioGroup&) = delete;
    RadioGroup& operator=(const RadioGroup&) = delete;
    // Binds the group to its box, once.
    void attach(QGroupBox* box, QObject* owner)
    {
        box_ = box;
        group_ = new QButtonGroup(owner);
        for (int i = 0;; ++i) {
            auto* b = box->findChild<QRadioButton*>(box->objectName() + QLatin1Char('_') + QString::number(i));
            if (!b)
                break;
            group_->addButton(b, i);
        }
        QObject::connect(group_, &QButtonGroup::idClicked, owner, [this](int) {
            if (onClick)
                onClick();
        });
    }

    QGroupBox* box() const { return box_; }
    int ItemIndex() const { return group_ ? group_->checkedId() : -1; }
    void SetItemIndex(int index)
    {
        if (!group_ || index == ItemIndex())
            return;
        if (QAbstractButton* b = group_->button(index))
            b->setChecked(true);
        else if (QAbstractButton* c = group_->checkedButton()) {
            group_->setExclusive(false);
            c->setChecked(false);
            group_->setExclusive(true);
        }
        if (onClick)
            onClick();
    }
    // Sets the item without running the click handler (a document shown).
    void showItemIndex(int index)
    {
        auto saved = std::move(onClick);
        onClick = nullptr;
        SetItemIndex(index);
        onClick = std::move(saved);
    }
    // A user's click on one of the buttons (tests drive it).
    void click(int index)
    {
        if (QAbstractButton* b = group_ ? group_->button(index) : nullptr)
            b->click();
    }
    void setEnabled(bool on) { box_->setEnabled(on); }
    bool isEnabled() const { return box_->isEnabled(); }

    std::function<void()> onClick;

private:
    QGroupBox* box_ = nullptr;
    QButtonGroup* group_ = nullptr;
};

} // namespace plane_ui
