#pragma once
// "Генератор исследования": builds a method on the point grid of both eyes, stores it, and opens
// and deletes stored ones through its child windows.
#include <QDialog>
#include <array>
#include <functional>

#include "methods/GeneratorGrid.h"
#include "methods/MethodTables.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace plat {
class RadioGroup;
}

namespace lv {

class GeneratorImage;

class TFormCreateMeasurment : public QDialog {
public:
    explicit TFormCreateMeasurment(QWidget* parent = nullptr);
    void FormActivate();
    void FormDeactivate();

    void CheckBox1Click();
    void RadioGroup1Click();
    void RadioGroup2Click();
    void SpeedButton4Click();  // "Новый"
    void SpeedButton5Click();  // "OD"
    void SpeedButton6Click();  // "OS"
    void SpeedButton3Click();  // "Открыть"
    void SpeedButton7Click();  // "Удалить"
    void SpeedButton8Click();  // "Выбор меню"
    // "Сохранить"; true when the method was stored.
    bool SpeedButton2Click();
    void ImageMeasurmentMouseMove(int x, int y);
    void ImageMeasurmentDblClick();

    void RedrawGenerator();
    void DrawSelection();
    void DrawPoint(int index, plat::Color brush);

    // 0 full, 1 short (RadioGroup2); 0 plain, 1..5 sub-method layers.
    int EditedType() const;
    int EditedLayer() const;
    // Stores one flag of the layers (the open window loads through it).
    void SetSelectionFlag(bool fullType, bool rightEye, uint8_t value, int index, int layer);
    uint8_t SelectionFlag(int type, int eye, int layer, int index) const;

    QLineEdit* Edit1;
    std::array<QLineEdit*, 5> SubEdit{};  // Edit2..Edit6
    plat::RadioGroup* RadioGroup2;
    QCheckBox* CheckBox1;  // "Наличие меню"
    QWidget* Panel1;
    QWidget* Panel2;
    QWidget* Panel3;
    QCheckBox* CheckBox2;  // "Наличие фиксатора"
    plat::RadioGroup* RadioGroup1;
    GeneratorImage* ImageMeasurment;
    QPushButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4, *SpeedButton5, *SpeedButton6,
        *SpeedButton7, *SpeedButton8;

    // The grid as drawn, the selection layers [type][eye][layer], the edited eye (0 OD, 1 OS).
    GeneratorGrid Grid;
    std::array<std::array<std::array<PointFlags, 6>, 2>, 2> Layers{};
    int GeneratorEye = kGenOS;
    PixelPoint LastHitPoint{};
    bool HandCursor = false;
    qint64 PointSetCounter = 0;
    QString DataSource = QStringLiteral("Lorvane");
    // The image's side before the window grows around it.
    static constexpr int kDesignedWidth = 560;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void build();
    void redrawImage(const std::function<void(plat::Canvas&)>& draw);
    bool active_ = false;
    bool settingUp_ = false;
    int rememberedWidth_ = kDesignedWidth;
    bool hitSeen_ = false;
};

extern TFormCreateMeasurment* FormCreateMeasurment;

}  // namespace lv
