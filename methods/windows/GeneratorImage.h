#pragma once
// The generator's grid image: shows its QImage and passes the pointer's moves and double clicks
// to the generator window.
#include <QImage>
#include <QWidget>

namespace lv {

class TFormCreateMeasurment;

class GeneratorImage : public QWidget {
public:
    GeneratorImage(TFormCreateMeasurment* owner, QWidget* parent);
    void setImageSize(int w, int h);
    QImage image;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    TFormCreateMeasurment* owner_;
};

}  // namespace lv
