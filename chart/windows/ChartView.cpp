/*
 * Shows the chart image in a widget and provides the two eye buttons. The chart reports a changed
 * rectangle, the view schedules a repaint of it, and the paint event copies that part of the image
 * to the same place.
 */
#include "chart/windows/ChartView.h"

#include "chart/ScreenChart.h"
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>

namespace lv {

ChartView::ChartView(ScreenChart& chart, QWidget* parent) : QWidget(parent), chart_(chart) {
    // With this attribute Qt does not clear the background, so paintEvent has to cover the exposed
    // area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(chart.width(), chart.height());
    chart_.setChangedHandler([this](const QRect& r) {
        // Resizing the chart also reports a change, which is how the view follows a new image
        // size.
        if (size() != chart_.image().size()) setFixedSize(chart_.image().size());
        update(r);
    });
}

QSize ChartView::sizeHint() const { return chart_.image().size(); }

void ChartView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.drawImage(event->rect(), chart_.image(), event->rect());
}

EyeButtons::EyeButtons(ScreenChart& chart, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    button2_ = new QPushButton(QStringLiteral("OD"), this);
    button2_->setObjectName(QStringLiteral("Button2"));
    button1_ = new QPushButton(QStringLiteral("OS"), this);
    button1_->setObjectName(QStringLiteral("Button1"));
    layout->addWidget(button2_);
    layout->addWidget(button1_);
    connect(button2_, &QPushButton::clicked, this, [this, &chart] {
        chart.Button2Click();
        emit eyeChanged(1);
    });
    connect(button1_, &QPushButton::clicked, this, [this, &chart] {
        chart.Button1Click();
        emit eyeChanged(0);
    });
}

}  // namespace lv
