#pragma once
// The icon picker of the KML and GPX export: fifteen icons of the public map
// icon collection, one of them pressed; a click chooses it and closes.

#include <QDialog>
#include <memory>

namespace Ui {
class FormSymbol;
}

class TFormSymbol : public QDialog {
    Q_OBJECT
public:
    explicit TFormSymbol(QWidget* parent = nullptr);
    ~TFormSymbol() override;

    // The address of the icon chosen last; "shapes/placemark_circle.png" at start.
    static QString& CurrentIconUrl();
    // The address of an icon path of the collection (the host is a setting).
    static QString iconAddress(const QString& path);

private:
    std::unique_ptr<Ui::FormSymbol> ui_;
};
