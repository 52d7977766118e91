#pragma once
// Widgets of the screen chart: the view that shows the chart image (Image1) and the two eye
// buttons "OD" (Button2) and "OS" (Button1).
#include <QPushButton>
#include <QWidget>

namespace lv {

class ScreenChart;

class ChartView : public QWidget {
    Q_OBJECT
public:
    // Shows the chart's image at its own size and repaints what the chart reports as changed.
    explicit ChartView(ScreenChart& chart, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ScreenChart& chart_;
};

class EyeButtons : public QWidget {
    Q_OBJECT
public:
    explicit EyeButtons(ScreenChart& chart, QWidget* parent = nullptr);
    QPushButton* button1() const { return button1_; }  // "OS"
    QPushButton* button2() const { return button2_; }  // "OD"

signals:
    // After the chart has been redrawn for the eye (1 OD, 0 OS).
    void eyeChanged(int eye);

private:
    QPushButton* button1_;
    QPushButton* button2_;
};

}  // namespace lv
